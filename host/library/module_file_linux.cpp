// The executable's file on Linux, under two names:
// - the name the kernel opened it by (AT_EXECFN: the exec call's own path,
//   whatever argument 0 says), which opens with a walk of the directories
//   the dentry cache already holds from that exec;
// - /proc/self/exe, the very file that runs, whose lookup builds the
//   process's /proc entries afresh (about 20 us of a 700 us start).
// A check that passes under the first name passed on the file the program
// was started from, by the name it was started by; any other verdict is
// taken again under the second, so that a name that meant another file by
// then (the file renamed over since, an earlier constructor that changed
// the folder) never fails a program whose own file is intact.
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

int blk_host_module_files(const void *address, const char *names[kBlkModuleFileNames]) {
    // The auxiliary vector holds the headers' address as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto *phdr = reinterpret_cast<const ElfW(Phdr) *>(getauxval(AT_PHDR));
    const unsigned long count = getauxval(AT_PHNUM);
    if (phdr == nullptr) {
        return 0;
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
        return 0;
    }
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (unsigned long i = 0; i < count; ++i) {
        const uintptr_t start = base + phdr[i].p_vaddr;
        if (phdr[i].p_type == PT_LOAD && at >= start && at - start < phdr[i].p_memsz) {
            int given = 0;
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            const auto *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
            if (started != nullptr && *started != '\0') {
                names[given++] = started;
            }
            names[given++] = "/proc/self/exe";
            return given;
        }
    }
    return 0;
}
