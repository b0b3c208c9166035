// Own executable path on Linux: argument 0 is often a bare name found on
// PATH, so ask the kernel for the file that is running.
#include <limits.h>
#include <unistd.h>

#include "morvex.h"

namespace {
char self_path[PATH_MAX + 1];
}

extern "C" const char *blk_self_path(const char *argv0) {
    const ssize_t n = readlink("/proc/self/exe", self_path, PATH_MAX);
    if (n <= 0) {
        return argv0;  // no /proc mounted
    }
    self_path[n] = '\0';
    return self_path;
}
