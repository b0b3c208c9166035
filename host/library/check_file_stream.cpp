// The file a check reads, where the host reads at offsets through the
// stream or its handle (Windows, and hosts with the standard library alone):
// a stream from the start.
#include "host/library/check_file.h"
#include "host/library/file_window.h"
#include "morvex.h"

bool BlkCheckFile::open(const char *path) {
    stream_ = fopen(path, "rb");
    return stream_ != nullptr;
}

bool BlkCheckFile::stream_on_demand() { return false; }

int BlkCheckFile::make_stream(char *buffer, size_t size) {
    if (buffered_) {
        return BLK_OK;
    }
    buffered_ = true;
    // Refused only for a bad mode or a stream already used; neither can
    // happen here.
    return setvbuf(stream_, buffer, _IOFBF, size) == 0 ? BLK_OK : BLK_ERR_BUFFERING;
}

bool BlkCheckFile::regular_size(int64_t *size) const {
    return blk_host_regular_size(stream_, size);
}

long BlkCheckFile::read_at(int32_t offset, void *buf, size_t len) {
    return blk_host_read_at(stream_, offset, buf, len);
}

void BlkCheckFile::close() {
    if (stream_ != nullptr) {
        (void)fclose(stream_);
    }
    stream_ = nullptr;
    buffered_ = false;
}
