// A run of the header generator after its banner and self-check.
#ifndef MORVEX_HDRGEN_RUN_H
#define MORVEX_HDRGEN_RUN_H

namespace hdrgen {

// Prints the program's banner.
void print_banner();

// Reports a self-check status other than 0; returns the exit code of a run
// that ends normally: 0 for an unchanged executable, else 3.
int self_check_latch(int status);

// Reads the command line, validates it and writes the header.  erlatch is the
// exit code of a run that succeeds; returns the run's exit code.
int run_hdrgen(int argc, char **argv, int erlatch);

}  // namespace hdrgen

#endif
