// The check each tool makes of its own file at start, the way it lets others
// check theirs.  A changed file is reported and the run goes on; a run that
// reaches its normal end then exits with kExitSelfChanged.
#ifndef MORVEX_COMMON_SELF_CHECK_H
#define MORVEX_COMMON_SELF_CHECK_H

#include <cstdint>

namespace morvex_common {

// Stream buffer of the check.
constexpr uint16_t kSelfCheckBuffer = 8000;
// Exit code of a run whose own check failed.
constexpr int kExitSelfChanged = 3;

// Checks the running program's own file (argv[0] where the host cannot tell
// its path).  On a nonzero status prints before, the status message and
// after, and returns the status.
int check_self(int argc, char **argv, const char *before, const char *after);

// The same with the warning of hdrgen and blkcheck:
// "Warning, changes detected to myself (<message>).\n".
int check_self(int argc, char **argv);

// The exit code of a run that reached its normal end with result, after its
// own check gave own_check.
constexpr int after_self_check(int own_check, int result) {
    return own_check != 0 ? kExitSelfChanged : result;
}

}  // namespace morvex_common

#endif
