// DOS-style file names for the tools.
//
// The tools were made for a file system where names ignore letter case and
// '\' separates folders.  On a case-sensitive host a name is resolved one
// path component at a time: an exact match wins; otherwise the one existing
// entry whose name differs only in letter case is taken; where several differ
// only in case and none matches exactly, none is chosen and the name cannot be
// opened.  A component that matches nothing keeps the name as given, so a new
// file takes the name as typed.  On Windows names are used as they are, except
// that a name beginning with '/' (a switch there, as on DOS) names no file.
#ifndef MORVEX_HOST_DOS_NAMES_H
#define MORVEX_HOST_DOS_NAMES_H

#include <cstdio>
#include <optional>
#include <string>

namespace dos_names {

struct Options {
    // A name ending in ".EXE" that matches no file also matches the same name
    // without ".EXE" (host executables carry no extension).
    bool exe_fallback = false;
};

// The host name for a DOS-style name, or nothing when the name is ambiguous.
std::optional<std::string> resolve(const char *name, Options options = {});

// fopen through resolve(); nullptr when the name is ambiguous, names a
// folder, or the open fails.
FILE *open(const char *name, const char *mode, Options options = {});

// fopen of a host name that resolve() returned; nullptr when it names a
// folder or the open fails.
FILE *open_resolved(const std::string &path, const char *mode);

// True when the name, resolved, is an existing file or folder.
bool exists(const char *name, Options options = {});

}  // namespace dos_names

#endif
