// Path of the module that holds an address, on POSIX hosts with dladdr; the
// executable's path where the loader does not know it.
#include <dlfcn.h>
#include <string.h>

#include "morvex.h"

namespace {
char module_path[4096];
}

extern "C" const char *blk_module_path(const void *address) {
    Dl_info info;
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
        const size_t len = strlen(info.dli_fname);
        if (len < sizeof module_path) {
            memcpy(module_path, info.dli_fname, len + 1);
            return module_path;
        }
    }
    return blk_self_path(nullptr);
}
