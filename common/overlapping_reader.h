// A stream read to its end in chunks that overlap: each chunk is preceded by
// the last bytes of the one before, so that every run of bytes up to the
// overlap plus one long is seen whole in one chunk, and none is seen whole
// twice.  The scans for record-shaped bytes read through it.
#ifndef MORVEX_COMMON_OVERLAPPING_READER_H
#define MORVEX_COMMON_OVERLAPPING_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace morvex_common {

class OverlappingReader {
public:
    // Reads f from its current position, taken as offset 0, chunk bytes at a
    // time, each after the last overlap bytes of the one before.
    OverlappingReader(FILE *f, size_t chunk, size_t overlap);

    // Reads the next chunk: false once a read brings nothing (the end of the
    // stream, or a read error: failed() tells).
    bool next();

    // The carried bytes and the chunk just read, and the offset of the first.
    const unsigned char *data() const { return buf_.data(); }
    size_t size() const { return have_; }
    int64_t base() const { return base_; }
    // The offset just past the last byte read.
    int64_t end() const { return base_ + static_cast<int64_t>(have_); }
    bool failed() const { return ferror(f_) != 0; }

private:
    FILE *f_;
    size_t overlap_;
    std::vector<unsigned char> buf_;
    size_t have_ = 0;   // bytes in buf_
    int64_t base_ = 0;  // file offset of buf_[0]
};

}  // namespace morvex_common

#endif
