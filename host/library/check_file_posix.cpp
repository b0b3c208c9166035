// The file a check reads, on POSIX systems: a descriptor, and a stream over
// it only where the check reads through one.
#include <fcntl.h>
#include <unistd.h>

#include "host/library/check_file.h"
#include "host/library/read_at_posix.h"
#include "morvex.h"

bool BlkCheckFile::open(const char *path) {
    // What fopen(path, "rb") opens with.
    fd_ = ::open(path, O_RDONLY);
    return fd_ >= 0;
}

bool BlkCheckFile::stream_on_demand() { return true; }

int BlkCheckFile::make_stream(char *buffer, size_t size) {
    if (buffered_) {
        return BLK_OK;
    }
    stream_ = fdopen(fd_, "rb");
    if (stream_ == nullptr) {
        return BLK_ERR_OPEN;  // no memory for the stream: the file does not open as one
    }
    fd_ = -1;  // the stream's from now on
    buffered_ = true;
    // Refused only for a bad mode or a stream already used; neither can
    // happen here.
    return setvbuf(stream_, buffer, _IOFBF, size) == 0 ? BLK_OK : BLK_ERR_BUFFERING;
}

bool BlkCheckFile::regular_size(int64_t *size) const {
    return blk_posix_regular_size(stream_ != nullptr ? fileno(stream_) : fd_, size);
}

long BlkCheckFile::read_at(int32_t offset, void *buf, size_t len) {
    return blk_posix_read_at(stream_ != nullptr ? fileno(stream_) : fd_, offset, buf, len);
}

void BlkCheckFile::close() {
    if (stream_ != nullptr) {
        (void)fclose(stream_);
    } else if (fd_ >= 0) {
        (void)::close(fd_);
    }
    stream_ = nullptr;
    fd_ = -1;
    buffered_ = false;
}
