// The start-up guard's check of its module: the file that runs, opened by
// the host's cheaper names where it has them, so that a passing check never
// builds the module's path.
#include "module_check.h"

#include "host/library/module_file.h"

extern "C" int blk_check_module(const void *address, uint16_t bufsize, const char **path) {
    *path = nullptr;
    const char *names[kBlkModuleFileNames] = {};
    const int count = blk_host_module_files(address, names);
    int status = BLK_ERR_OPEN;
    for (int i = 0; i < count; ++i) {
        const int verdict = blk_morvex_module(names[i], bufsize);
        if (verdict == BLK_OK) {
            return verdict;
        }
        if (verdict != BLK_ERR_OPEN) {
            status = verdict;
        }
    }
    *path = blk_module_path(address);
    if (status != BLK_ERR_OPEN) {
        return status;
    }
    return *path != nullptr ? blk_morvex_module(*path, bufsize) : BLK_ERR_OPEN;
}
