// The executable's file on Linux: /proc/self/exe opens the very file that
// runs, with one lookup and no path to build, where its path would take a
// readlink and a walk of every directory on it.
//
// /proc/self/exe names the file the kernel started, whose program headers
// the kernel passes as AT_PHDR: the module is that file where the address
// lies in one of its segments.  Started through the dynamic loader
// ("ld.so ./prog"), the kernel started the loader, and the program's own
// addresses lie outside it; a shared library's lie outside the executable.
// Either then opens by its path.
#include <link.h>
#include <stdint.h>
#include <sys/auxv.h>

#include "host/library/module_file.h"

const char *blk_host_module_file(const void *address) {
    // The auxiliary vector holds the headers' address as an integer.
    const auto *phdr =
        reinterpret_cast<const ElfW(Phdr) *>(getauxval(AT_PHDR));  // NOLINT(performance-no-int-to-ptr)
    const unsigned long count = getauxval(AT_PHNUM);
    if (phdr == nullptr) {
        return nullptr;
    }
    // Where the file was loaded: the headers' own entry says where they lie
    // in it; without one, nothing tells.
    uintptr_t base = 0;
    bool placed = false;
    for (unsigned long i = 0; i < count; ++i) {
        if (phdr[i].p_type == PT_PHDR) {
            base = reinterpret_cast<uintptr_t>(phdr) - phdr[i].p_vaddr;
            placed = true;
        }
    }
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (unsigned long i = 0; placed && i < count; ++i) {
        const uintptr_t start = base + phdr[i].p_vaddr;
        if (phdr[i].p_type == PT_LOAD && at >= start && at - start < phdr[i].p_memsz) {
            return "/proc/self/exe";
        }
    }
    return nullptr;
}
