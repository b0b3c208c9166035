// The command line: the target's name first, then switches /name or
// /name=value matched without regard to case.
#ifndef MORVEX_DAVOD_ARGS_H
#define MORVEX_DAVOD_ARGS_H

#include "davod/settings.h"

// Fills the run's settings from the command line (after set_defaults) and
// resolves the target's name.  Returns 0 to go on, or the exit code of a
// command line that is refused before any file is opened (2).
int do_args(Settings &run, int argc, char **argv);

// Prints the help text.
void do_help();

// Whether word, taken as the target's name, names an existing file: a first
// word "--help" or "--version" is then the target, not a request.
bool names_target_file(const char *word);

#endif
