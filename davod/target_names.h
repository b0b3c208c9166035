// Names of the target file on the host.  The target is named the DOS way
// (upper-cased, ".EXE" added); on hosts whose executables carry no extension
// "PROG.EXE" also finds the file "prog".
#ifndef MORVEX_DAVOD_TARGET_NAMES_H
#define MORVEX_DAVOD_TARGET_NAMES_H

#include <cstdio>
#include <optional>
#include <string>

// The host name of the target; nothing when the name is ambiguous.
std::optional<std::string> resolve_target(const char *name);

// Opens the resolved target; nullptr when there is none or the open fails.
FILE *open_target(const std::optional<std::string> &path, const char *mode);

// True when the resolved target is an existing file (not a folder).
bool target_is_file(const std::optional<std::string> &path);

#endif
