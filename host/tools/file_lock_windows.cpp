#include <windows.h>

#include "host/tools/file_lock.h"

// Windows byte-range locks are mandatory: a lock over the file's contents
// would fail the brander's own reads and writes through its other handles.
// The lock covers one byte far past any file's end instead, which only other
// lockers of that byte notice.

namespace file_lock {

namespace {

constexpr int32_t kPollMs = 20;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

}  // namespace

Status Exclusive::acquire(const char *path, int32_t wait_ms) {
    release();
    HANDLE h =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return Status::unsupported;
    }
    for (int32_t waited = 0;; waited += kPollMs) {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
            handle_ = reinterpret_cast<intptr_t>(h);
            return Status::held;
        }
        const DWORD err = GetLastError();
        if (err != ERROR_LOCK_VIOLATION || waited >= wait_ms) {
            CloseHandle(h);
            return err == ERROR_LOCK_VIOLATION ? Status::busy : Status::unsupported;
        }
        Sleep(static_cast<DWORD>(kPollMs));
    }
}

void Exclusive::release() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));  // closing drops the lock
        handle_ = -1;
    }
}

}  // namespace file_lock
