// Names of the target file on the host.  The target is named the DOS way
// (upper-cased, ".EXE" added); on hosts whose executables carry no extension
// "PROG.EXE" also finds the file "prog".
#ifndef MORVEX_DAVOD_TARGET_NAMES_H
#define MORVEX_DAVOD_TARGET_NAMES_H

#include <cstdio>
#include <string>

#include "dos_names.h"

inline constexpr dos_names::Options kTargetNameOptions{.exe_fallback = true};

// Opens the target; nullptr when the name is ambiguous or the open fails.
FILE *open_target(const char *name, const char *mode);

// The host file name of the target, for the library's file check; the name
// as given when it cannot be resolved.
std::string target_host_name(const char *name);

// True when the target names an existing file (not a folder).
bool target_is_file(const char *name);

#endif
