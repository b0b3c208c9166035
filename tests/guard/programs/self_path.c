/* Prints the path that the check library finds for the running program, by
 * argument 0 and by an address of its own, one per line. */
#include <stdio.h>

#include "morvex.h"

static const char marker = 0;

int main(int argc, char **argv) {
    const char *by_name = blk_self_path(argc > 0 ? argv[0] : "");
    printf("%s\n", by_name != NULL ? by_name : "(none)");
    const char *by_address = blk_module_path(&marker);
    printf("%s\n", by_address != NULL ? by_address : "(none)");
    return 0;
}
