// File windows on Windows: ReadFile at an offset and file mapping views.
#include <io.h>
#include <windows.h>

#include "host/library/file_window.h"

namespace {

// The OS handle under the stream's descriptor, or INVALID_HANDLE_VALUE where there is none.
HANDLE handle_of(FILE *f) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))); }

}  // namespace

long blk_host_read_at(FILE *f, int32_t offset, void *buf, size_t len) {
    const HANDLE h = handle_of(f);
    if (h == INVALID_HANDLE_VALUE) {
        return -1;
    }
    size_t done = 0;
    while (done < len) {
        const uint64_t at = static_cast<uint64_t>(offset) + done;
        // The offset goes in the OVERLAPPED, split into its low and high 32 bits, so each read
        // starts there whatever the stream's position.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const size_t left = len - done;
        // ReadFile counts in a DWORD; asking at most 1 GiB a call means that 3 GiB left takes
        // three calls.
        const DWORD ask = left > 0x40000000U ? 0x40000000U : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(h, static_cast<char *>(buf) + done, ask, &got, &where)) {
            // End of file reported as an error ends the loop, as a zero-byte read does, and the
            // bytes read so far are returned.
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return static_cast<long>(done);
}

// Here the caller measures every file through the stream.
bool blk_host_regular_size(FILE *, int64_t *) { return false; }

bool blk_host_map(FILE *f, int32_t offset, size_t len, BlkHostMap *map) {
    const HANDLE h = handle_of(f);
    LARGE_INTEGER size{};
    // Only a disk file that holds the whole window now is mapped; anything else is left for the
    // caller to read.
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) ||
        size.QuadPart < static_cast<LONGLONG>(offset) + static_cast<LONGLONG>(len)) {
        return false;
    }
    const HANDLE section = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (section == nullptr) {
        return false;
    }
    // offset is a multiple of kBlkMapAlign, so the view starts on the allocation granularity that
    // the call requires.
    void *view = MapViewOfFile(section, FILE_MAP_READ, 0, static_cast<DWORD>(offset), len);
    if (view == nullptr) {
        CloseHandle(section);
        return false;
    }
    map->base = static_cast<const unsigned char *>(view);
    map->length = len;
    map->handle = section;
    return true;
}

void blk_host_unmap(BlkHostMap *map) {
    if (map->base != nullptr) {
        UnmapViewOfFile(map->base);
    }
    if (map->handle != nullptr) {
        CloseHandle(static_cast<HANDLE>(map->handle));
    }
    *map = BlkHostMap{};
}
