// A first word "--help" or "--version" asks for the help or the version,
// unless a file of that name exists: then it names that file, as any other
// first word does.
#ifndef MORVEX_COMMON_INFO_REQUEST_H
#define MORVEX_COMMON_INFO_REQUEST_H

namespace morvex_common {

enum class InfoRequest { kNone, kHelp, kVersion };

// What the first word asks for.  names_file tells whether a word names an
// existing file, resolved as the tool resolves its file names.
InfoRequest info_request(int argc, const char *const *argv, bool (*names_file)(const char *));

}  // namespace morvex_common

#endif
