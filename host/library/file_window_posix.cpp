// File windows on POSIX systems: pread() and mmap().
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "host/library/file_window.h"
#include "host/library/read_at_posix.h"

long blk_posix_read_at(int fd, int32_t offset, void *buf, size_t len) {
    size_t done = 0;
    while (done < len) {
        const ssize_t n = pread(fd, static_cast<char *>(buf) + done, len - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            return -1;  // a failing device: nothing a test can arrange
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

bool blk_posix_regular_size(int fd, int64_t *size) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    *size = static_cast<int64_t>(st.st_size);
    return true;
}

long blk_host_read_at(FILE *f, int32_t offset, void *buf, size_t len) {
    return blk_posix_read_at(fileno(f), offset, buf, len);
}

bool blk_host_regular_size(FILE *f, int64_t *size) {
    return blk_posix_regular_size(fileno(f), size);
}

bool blk_host_map(FILE *f, int32_t offset, size_t len, BlkHostMap *map) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(offset) + static_cast<off_t>(len)) {
        return false;
    }
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    // One call sets up every page of the window instead of a fault per page.
    flags |= MAP_POPULATE;
#endif
    void *p = mmap(nullptr, len, PROT_READ, flags, fileno(f), static_cast<off_t>(offset));
    // A regular file the system will not map (out of address space, a file
    // system without mappings): the caller reads instead.
    if (p == MAP_FAILED) {
        return false;
    }
    map->base = static_cast<const unsigned char *>(p);
    map->length = len;
    return true;
}

void blk_host_unmap(BlkHostMap *map) {
    if (map->base != nullptr) {
        (void)munmap(const_cast<unsigned char *>(map->base), map->length);
    }
    *map = BlkHostMap{};
}
