// Whether a stream is open on the running program's own file, on Windows:
// the same volume and file index as the module the process started from.
#include <io.h>
#include <windows.h>

#include "host/library/file_window.h"

namespace {

bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION *info) {
    return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, info) != 0;
}

}  // namespace

bool blk_host_is_running_image(FILE *f) {
    wchar_t name[4096];
    const DWORD n = GetModuleFileNameW(nullptr, name, 4096);
    if (n == 0 || n >= 4096) {
        return false;
    }
    const HANDLE self = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    const bool same = identity(self, &a) &&
                      identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    if (self != INVALID_HANDLE_VALUE) {
        CloseHandle(self);
    }
    return same;
}
