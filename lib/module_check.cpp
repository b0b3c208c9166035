// The start-up guard's check of its module: the file that runs, opened by
// the host's cheaper name where it has one, so that a passing check never
// builds the module's path.
#include "module_check.h"

#include "host/library/module_file.h"

extern "C" int blk_check_module(const void *address, uint16_t bufsize, const char **path) {
    *path = nullptr;
    const char *file = blk_host_module_file(address);
    if (file != nullptr) {
        const int status = morvex(file, bufsize);
        if (status == BLK_OK) {
            return status;
        }
        if (status != BLK_ERR_OPEN) {
            *path = blk_module_path(address);
            return status;
        }
    }
    *path = blk_module_path(address);
    return *path != nullptr ? morvex(*path, bufsize) : BLK_ERR_OPEN;
}
