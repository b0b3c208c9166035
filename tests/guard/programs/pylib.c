/* A shared library protected by its build alone, for a process that does not
 * link the check library itself (Python's ctypes). */
#include "morvex.h"

__attribute__((visibility("default"))) const char *pylib_user_data(void) {
    int size = 0;
    const unsigned char *user = blk_user_pointer(&size);
    return user != 0 && size > 0 ? (const char *)user : "(none)";
}
