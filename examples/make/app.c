/* A program protected through the Makefile recipe: it checks its own file at
 * start. */
#include <stdio.h>

#include "morvex.h"
#include "morvex_sig.h" /* written by hdrgen; in this one source file only */

int main(int argc, char **argv) {
    int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    if (status != 0) {
        printf("This copy of app is damaged or changed (%s).\n", get_blk_err_msg(status));
        return 1;
    }
    printf("app: check passed\n");
    return 0;
}
