// The command line: blkcheck FILE [/c=crc32|chksum8|chksum32]
//               or blkcheck --recursive FILE|FOLDER... [/c=...]
//               or blkcheck --mark FILE...
#ifndef MORVEX_BLKCHECK_ARGS_H
#define MORVEX_BLKCHECK_ARGS_H

#include "blkcheck/settings.h"

namespace blkcheck {

// Go on with the check.
constexpr int kGoOn = -1;

// Fills settings from the words after the program name.  Returns kGoOn, or
// the exit code after printing the usage or a one-line error (kExitError),
// or the help or the version asked for with --help or --version
// (kExitUnchanged).
int parse_args(int argc, const char *const *argv, Settings &settings);

}  // namespace blkcheck

#endif
