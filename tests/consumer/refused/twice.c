/* Holds the default signature a second time, so that the brander cannot tell
 * which copy is the array and refuses to brand the program. */
#include <stdio.h>

#include "morvex.h"

const char second_copy[] = "chk_signature";

int main(int argc, char **argv) {
    printf("%s %d\n", second_copy, morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000));
    return 0;
}
