/* demo: a program protected the way a user protects theirs.  At start it
 * checks its own executable, says whether the check passed and prints the
 * user data that the brander stored in it. */
#include <stdio.h>

#include "morvex.h"

int main(int argc, char **argv) {
    int size = 0;
    const unsigned char *user;
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    if (status != 0) {
        printf("demo: self-check FAILED: %s (status %d)\n", get_blk_err_msg(status), status);
        return 1;
    }
    printf("demo: self-check passed\n");
    user = blk_user_pointer(&size);
    if (user != NULL) {
        printf("demo: user data: %.*s\n", size, (const char *)user);
    }
    return 0;
}
