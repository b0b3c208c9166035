/* A protected C program with a hand-made signature array, left for davod to
 * brand.  Built once per block function (BLOCK_FUNCTION) and user-area size
 * (USER_AREA, 0 for none); the array is laid out as the header generator
 * lays it out.  It checks its own executable and prints the outcome and its
 * user data. */
#include <stdio.h>

#include "morvex.h"

#ifndef USER_AREA
#define USER_AREA 0
#endif

/* Signature "e2e_target_sig": 14 characters, so the header takes 19 bytes. */
#if USER_AREA > 0
#define SIG_AR_SIZE (16 + USER_AREA)
#define USER_FLAG 1
#else
#define SIG_AR_SIZE 19
#define USER_FLAG 0
#endif

int blk_user_data_size = USER_AREA;
/* clang-format off */
unsigned char sig_array[SIG_AR_SIZE] = {
    'e', '2', 'e', '_', 't', 'a', 'r', 'g', 'e', 't', '_', 's', 'i', 'g',
    0, SIG_AR_SIZE / 256, SIG_AR_SIZE % 256, USER_FLAG, 20
};
/* clang-format on */
unsigned long (*blkfunc)(char *, int, unsigned long) = BLOCK_FUNCTION;

int main(int argc, char **argv) {
    int size = 0;
    unsigned char *user;
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    printf("status %d: %s\n", status, get_blk_err_msg(status));
    user = blk_user_pointer(&size);
    if (user != NULL) {
        printf("user data: %.*s\n", size, (const char *)user);
    }
    return status == 0 ? 0 : 1;
}
