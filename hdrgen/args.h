// The command line: the signature word and the switches.
#ifndef MORVEX_HDRGEN_ARGS_H
#define MORVEX_HDRGEN_ARGS_H

#include "hdrgen/settings.h"

namespace hdrgen {

// Takes the first word after the program name, as typed, as the signature.
// A word that begins with '/' is a switch and leaves the signature empty.
void take_signature(Settings &s, const char *word);

// Reads the switches /o=, /c=, /uf=, /us= and /? from every word after the
// program name, without regard to case; other words are ignored.
void do_args(Settings &s, int argc, char **argv);

// The answer to /?.
void do_help();

// The usage text shown when the command line is empty.
void print_usage();

}  // namespace hdrgen

#endif
