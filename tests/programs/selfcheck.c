/* A protected C program with a hand-made signature array: it checks its own
 * executable and prints the outcome and its user data. */
#include <stdio.h>

#include "morvex.h"

int blk_user_data_size = 9;
#define SIG_AR_SIZE 40
/* Signature "hand_made_sig", its terminator and the size (high byte first);
 * the user data follows at byte 16, where the brander would write it. */
unsigned char sig_array[SIG_AR_SIZE] = {
    'h', 'a', 'n', 'd', '_', 'm', 'a', 'd', 'e', '_', 's', 'i', 'g', 0, 0, SIG_AR_SIZE,
    'u', 's', 'e', 'r', ' ', 'd', 'a', 't', 'a', 0,
};
unsigned long (*blkfunc)(char *, int, unsigned long) = crc32;

int main(int argc, char **argv) {
    int size = 0;
    unsigned char *user;
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    printf("status %d: %s\n", status, get_blk_err_msg(status));
    user = blk_user_pointer(&size);
    if (user != NULL) {
        printf("user data (%d bytes): %.*s\n", size, size, (const char *)user);
    }
    return status == 0 ? 0 : 1;
}
