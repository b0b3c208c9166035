// Own executable path on Windows.
#include <windows.h>

#include "morvex.h"

namespace {
char self_path[MAX_PATH + 1];
}

extern "C" const char *blk_self_path(const char *argv0) {
    const DWORD n = GetModuleFileNameA(nullptr, self_path, MAX_PATH);
    // A result of MAX_PATH or more means the path was cut short, so argument 0 stands in.
    if (n == 0 || n >= MAX_PATH) {
        return argv0;
    }
    self_path[n] = '\0';
    return self_path;
}
