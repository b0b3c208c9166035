// A run of the header generator after its banner and self-check.
#ifndef MORVEX_HDRGEN_RUN_H
#define MORVEX_HDRGEN_RUN_H

namespace hdrgen {

// Prints the program's banner.
void print_banner();

// Reads the command line, validates it and writes the header.  erlatch is the
// exit code of a run that succeeds; returns the run's exit code.
int run_hdrgen(int argc, char **argv, int erlatch);

}  // namespace hdrgen

#endif
