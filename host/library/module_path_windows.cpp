// Path of the module (EXE or DLL) that holds an address, on Windows.
#include <windows.h>

#include "morvex.h"

namespace {
char module_path[MAX_PATH + 1];
}

extern "C" const char *blk_module_path(const void *address) {
    HMODULE module = nullptr;
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(address), &module) == 0) {
        module = nullptr;  // the executable's own path below
    }
    const DWORD n = GetModuleFileNameA(module, module_path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return nullptr;
    }
    module_path[n] = '\0';
    return module_path;
}
