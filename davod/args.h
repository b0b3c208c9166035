// The command line: the target's name first, then switches /name or
// /name=value matched without regard to case.
#ifndef MORVEX_DAVOD_ARGS_H
#define MORVEX_DAVOD_ARGS_H

// Fills the settings from the command line (after set_defaults).  Returns 0
// to go on, or the exit code of a command line that is refused before any
// file is opened (2).
int do_args(int argc, char **argv);

// Prints the help text.
void do_help();

// A first word "--help" or "--version" asks for the help or the version (the
// banner), unless a target of that name exists: then it is the target.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest info_request(int argc, char **argv);

#endif
