/*
 * Runs the library check on the program's own file and prints the library's message for a nonzero
 * status, framed by text the caller gives.
 */
#include "common/self_check.h"

#include <cstdio>

#include "morvex.h"

namespace morvex_common {

int check_self(int argc, char **argv, const char *before, const char *after) {
    // With no argv[0], an empty name goes to blk_self_path.
    const int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), kSelfCheckBuffer);
    if (status != 0) {
        std::printf("%s%s%s", before, get_blk_err_msg(status), after);
    }
    return status;
}

int check_self(int argc, char **argv) {
    return check_self(argc, argv, "Warning, changes detected to myself (", ").\n");
}

}  // namespace morvex_common
