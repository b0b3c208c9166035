// Path of the module that holds an address, on Linux.  dladdr names a shared
// library by the path it was loaded from, but the executable only by its
// argument 0, often a bare name found on PATH; for an address inside the
// executable the kernel's name of the running file is taken instead.
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <string.h>

#include "morvex.h"

namespace {

char module_path[4096];

struct MainLookup {
    uintptr_t address;
    bool inside;
};

// The first object dl_iterate_phdr reports is the executable.
int in_executable(struct dl_phdr_info *info, size_t /*size*/, void *data) {
    auto *lookup = static_cast<MainLookup *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) {
            continue;
        }
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (lookup->address >= start && lookup->address - start < ph.p_memsz) {
            lookup->inside = true;
        }
    }
    return 1;
}

}  // namespace

extern "C" const char *blk_module_path(const void *address) {
    MainLookup lookup = {reinterpret_cast<uintptr_t>(address), false};
    (void)dl_iterate_phdr(in_executable, &lookup);
    Dl_info info;
    if (!lookup.inside && dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] != '\0') {
        const size_t len = strlen(info.dli_fname);
        if (len < sizeof module_path) {
            memcpy(module_path, info.dli_fname, len + 1);
            return module_path;
        }
    }
    // The executable, or a module whose name the loader does not know.
    // Without /proc, or with a path longer than PATH_MAX, there is no name
    // to give; no test system lacks /proc.
    const char *self = blk_self_path(nullptr);
    if (self == nullptr) {
        return nullptr;
    }
    const size_t len = strlen(self);
    if (len >= sizeof module_path) {
        return nullptr;
    }
    memcpy(module_path, self, len + 1);
    return module_path;
}
