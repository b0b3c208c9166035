/* A protected program that loads the plugins named on its command line and
 * prints, for itself and for each plugin, the block check function and the
 * user data that the check library sees from inside that module. */
#include <stdio.h>

#include "morvex.h"
#include "plugin_loader.h"

static const char *own_function(void) {
    if (blkfunc == crc32) {
        return "crc32";
    }
    if (blkfunc == chksum8) {
        return "chksum8";
    }
    return blkfunc == chksum32 ? "chksum32" : "unknown";
}

int main(int argc, char **argv) {
    int size = 0;
    const unsigned char *user = blk_user_pointer(&size);
    int i;
    /* Unbuffered, so that what was printed before a plugin stops the
     * process comes before the guard's line. */
    setvbuf(stdout, NULL, _IONBF, 0);
    printf("host: %s %s\n", own_function(), user != NULL ? (const char *)user : "(none)");
    for (i = 1; i < argc; ++i) {
        plugin_text_fn name;
        plugin_text_fn function;
        plugin_text_fn user_data;
        if (!load_plugin(argv[i], &name, &function, &user_data)) {
            printf("cannot load %s\n", argv[i]);
            return 1;
        }
        printf("%s: %s %s\n", name(), function(), user_data());
    }
    return 0;
}
