// Own executable path on Linux.  Argument 0 is often a bare name found on
// PATH, or any text at all (exec -a), so the file that is running is asked
// for instead:
// - started the usual way, the kernel's name of it, /proc/self/exe, or
//   without /proc (a chroot, a minimal container) the path it was started by
//   (AT_EXECFN), made absolute while the working directory is still the one
//   it was started in, if the caller has not changed it;
// - started through the dynamic loader ("ld.so ./prog"), the kernel ran the
//   loader, and /proc/self/exe names the loader's file.  The loader then
//   points AT_EXECFN at the program it loaded; where an older one leaves it
//   naming its own file, argument 0 is all there is;
// - argument 0 as given.
#include <limits.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "morvex.h"

namespace {

char self_path[PATH_MAX + 1];

// The first object dl_iterate_phdr reports is the main program; whether it
// names a dynamic loader (PT_INTERP) is set in data.
int names_a_loader(struct dl_phdr_info *info, size_t /*size*/, void *data) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_INTERP) {
            *static_cast<bool *>(data) = true;
        }
    }
    return 1;
}

// A program that names a loader was started by the kernel with that loader
// beside it (AT_BASE is the loader's address), unless the kernel started the
// loader as the program and the loader loaded it.  A static program names
// none.
bool started_through_loader() {
    bool dynamic = false;
    (void)dl_iterate_phdr(names_a_loader, &dynamic);
    return dynamic && getauxval(AT_BASE) == 0;
}

bool same_file(const char *a, const char *b) {
    struct stat sa;
    struct stat sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Keeps name in self_path, absolute where it can be made so.
const char *keep(const char *name) {
    if (realpath(name, self_path) != nullptr) {
        return self_path;
    }
    const size_t len = strlen(name);
    if (len >= sizeof self_path) {
        return nullptr;
    }
    memcpy(self_path, name, len + 1);
    return self_path;
}

}  // namespace

extern "C" const char *blk_self_path(const char *argv0) {
    const bool through_loader = started_through_loader();
    const ssize_t n = readlink("/proc/self/exe", self_path, PATH_MAX);
    if (n > 0) {
        self_path[n] = '\0';
        if (!through_loader) {
            return self_path;
        }
    }
    // The auxiliary vector holds the string's address as an integer.
    const auto *started_as =
        reinterpret_cast<const char *>(getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
    if (started_as == nullptr || started_as[0] == '\0' ||
        (through_loader && n > 0 && same_file(started_as, self_path))) {
        return argv0;
    }
    const char *kept = keep(started_as);
    return kept != nullptr ? kept : argv0;
}
