// Own executable path on macOS.
#include <mach-o/dyld.h>
#include <stdint.h>

#include "morvex.h"

namespace {
// Nonzero means these 4096 bytes were too few for the path; argument 0 is returned instead.
char self_path[4096];
}

extern "C" const char *blk_self_path(const char *argv0) {
    uint32_t size = sizeof self_path;
    if (_NSGetExecutablePath(self_path, &size) != 0) {
        return argv0;
    }
    return self_path;
}
