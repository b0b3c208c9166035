/*
 * Reads a stream in chunks that each start with the tail of the one before, keeping the file
 * offset of the buffer's first byte up to date.
 */
#include "common/overlapping_reader.h"

#include <cstring>

namespace morvex_common {

OverlappingReader::OverlappingReader(FILE *f, size_t chunk, size_t overlap)
    : f_(f), overlap_(overlap), buf_(chunk + overlap) {}

bool OverlappingReader::next() {
    // On the first call have_ is 0 and nothing is kept. For example, with chunk 100 and overlap
    // 15, the second call keeps 15 bytes and base becomes 115 - 15 = 100.
    const size_t keep = have_ < overlap_ ? have_ : overlap_;
    memmove(buf_.data(), buf_.data() + have_ - keep, keep);
    base_ += static_cast<int64_t>(have_ - keep);
    have_ = keep;
    const size_t n = fread(buf_.data() + have_, 1, buf_.size() - have_, f_);
    have_ += n;
    return n > 0;
}

}  // namespace morvex_common
