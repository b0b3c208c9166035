// The command line: the target's name first, then switches /name or
// /name=value matched without regard to case.
#ifndef MORVEX_DAVOD_ARGS_H
#define MORVEX_DAVOD_ARGS_H

#include "davod/run_state.h"

// Fills the run's settings from the command line (after set_defaults) and
// resolves the target's name.  Returns 0 to go on, or the exit code of a
// command line that is refused before any file is opened (2).
int do_args(RunState &run, int argc, char **argv);

// Prints the help text.
void do_help();

// A first word "--help" or "--version" asks for the help or the version (the
// banner), unless a target of that name exists: then it is the target.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest info_request(RunState &run, int argc, char **argv);

#endif
