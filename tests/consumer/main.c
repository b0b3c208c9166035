/* A protected program: checks its own file, prints the outcome and its user
 * data, and ends with 0 only when the check passed. */
#include <stdio.h>

#include "morvex.h"

int main(int argc, char **argv) {
    int size = 0;
    unsigned char *user;
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    printf("status %d: %s\n", status, get_blk_err_msg(status));
    user = blk_user_pointer(&size);
    if (user != NULL) {
        /* A user string ends at its terminator, file data at the area's end. */
        int len = 0;
        while (len < size && user[len] != 0) {
            ++len;
        }
        printf("user data: %.*s\n", len, (const char *)user);
    }
    return status == 0 ? 0 : 1;
}
