// Exit codes of a run.
#ifndef MORVEX_BLKCHECK_EXIT_CODES_H
#define MORVEX_BLKCHECK_EXIT_CODES_H

#include "common/self_check.h"

namespace blkcheck {

constexpr int kExitUnchanged = 0;  // the file verified (also: help, version, all files marked)
constexpr int kExitChanged = 1;    // the file changed (with --mark: a file carries no mark)
constexpr int kExitNoRecord = 2;   // the file carries no check record
constexpr int kExitError = 2;      // bad usage, or a file that cannot be found or read
// the verdict was reached, but blkcheck's own file has changed
constexpr int kExitSelfChanged = morvex_common::kExitSelfChanged;

}  // namespace blkcheck

#endif
