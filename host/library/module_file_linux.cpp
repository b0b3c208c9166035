// The executable's file on Linux: /proc/self/exe opens the very file that
// runs, with one lookup and no path to build, where its path would take a
// readlink and a walk of every directory on it.
//
// /proc/self/exe names the file the kernel started.  The executable is that
// file unless the kernel started the dynamic loader as the program and the
// loader loaded it ("ld.so ./prog"): then the executable names a loader
// (PT_INTERP) and the kernel loaded none beside it (AT_BASE is 0); a static
// program names none.  AT_PHDR holds the executable's program headers (the
// loader puts the program's there when it loads one itself); an address in
// none of their segments lies in a shared library.  Either of those opens by
// its path.
#include <link.h>
#include <stdint.h>
#include <sys/auxv.h>

#include "host/library/module_file.h"

const char *blk_host_module_file(const void *address) {
    // The auxiliary vector holds the headers' address as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto *phdr = reinterpret_cast<const ElfW(Phdr) *>(getauxval(AT_PHDR));
    const unsigned long count = getauxval(AT_PHNUM);
    if (phdr == nullptr) {
        return nullptr;
    }
    // Where the file was loaded: the headers' own entry says where they lie
    // in it; without one, nothing tells.
    bool placed = false;
    bool names_loader = false;
    uintptr_t base = 0;
    for (unsigned long i = 0; i < count; ++i) {
        if (phdr[i].p_type == PT_PHDR) {
            base = reinterpret_cast<uintptr_t>(phdr) - phdr[i].p_vaddr;
            placed = true;
        } else if (phdr[i].p_type == PT_INTERP) {
            names_loader = true;
        }
    }
    if (!placed || (names_loader && getauxval(AT_BASE) == 0)) {
        return nullptr;
    }
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (unsigned long i = 0; i < count; ++i) {
        const uintptr_t start = base + phdr[i].p_vaddr;
        if (phdr[i].p_type == PT_LOAD && at >= start && at - start < phdr[i].p_memsz) {
            return "/proc/self/exe";
        }
    }
    return nullptr;
}
