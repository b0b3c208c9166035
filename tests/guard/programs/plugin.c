/* A plugin protected by its build alone.  It reports the block check
 * function and the user data of its own signature array, as the check
 * library sees them from inside the plugin. */
#include "morvex.h"

#ifdef _WIN32
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

PLUGIN_EXPORT const char *plugin_name(void) { return "guard plugin " PLUGIN_NAME; }

PLUGIN_EXPORT const char *plugin_function(void) {
    if (blkfunc == crc32) {
        return "crc32";
    }
    if (blkfunc == chksum8) {
        return "chksum8";
    }
    return blkfunc == chksum32 ? "chksum32" : "unknown";
}

PLUGIN_EXPORT const char *plugin_user_data(void) {
    int size = 0;
    const unsigned char *user = blk_user_pointer(&size);
    return user != 0 && size > 0 ? (const char *)user : "(none)";
}
