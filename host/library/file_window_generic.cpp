// File windows where the system offers nothing beyond the standard library:
// large reads through the stream itself, and no mappings.
#include "host/library/file_window.h"

long blk_host_read_at(FILE *f, int32_t offset, void *buf, size_t len) {
    if (fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
        return -1;
    }
    const size_t n = fread(buf, 1, len, f);
    return n < len && ferror(f) ? -1 : static_cast<long>(n);
}

bool blk_host_regular_size(FILE *, int64_t *) { return false; }

bool blk_host_map(FILE *, int32_t, size_t, BlkHostMap *) { return false; }

void blk_host_unmap(BlkHostMap *map) { *map = BlkHostMap{}; }
