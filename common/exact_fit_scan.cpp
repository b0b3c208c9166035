#include "common/exact_fit_scan.h"

#include <cstring>
#include <vector>

#include "lib/record_layout.h"
#include "morvex.h"

namespace morvex_common {
namespace {

constexpr size_t kFsizeField = 4;  // place of fsize in a record
// Bytes from the fsize field's start to the offset field's end.
constexpr size_t kFieldsSpan = blk_layout::kRecordOffsetField + 4 - kFsizeField;

// The byte of the four to look for: the one least likely to be frequent in
// files (zeros and 0xFF fill binaries, ASCII fills text).
size_t rarest_looking(const unsigned char *needle) {
    size_t best = 0;
    int best_rank = 4;
    for (size_t i = 0; i < 4; ++i) {
        const unsigned char b = needle[i];
        const int rank = b == 0 ? 3 : b == 0xFF ? 2 : b < 0x80 ? 1 : 0;
        if (rank < best_rank) {
            best = i;
            best_rank = rank;
        }
    }
    return best;
}

}  // namespace

bool scan_exact_fit(FILE *f, int32_t length, bool &fits, size_t chunk) {
    fits = false;
    constexpr size_t kCarry = kFieldsSpan - 1;
    unsigned char needle[4];
    const auto fsize = static_cast<uint32_t>(length) - 1U;
    for (size_t i = 0; i < 4; ++i) {
        needle[i] = static_cast<unsigned char>(fsize >> (8 * i));
    }
    const size_t k = rarest_looking(needle);
    // No larger than the file: most files met in a tree are small.
    if (chunk > static_cast<size_t>(length)) {
        chunk = static_cast<size_t>(length);
    }
    if (chunk < kFieldsSpan) {
        chunk = kFieldsSpan;
    }
    std::vector<unsigned char> buf(chunk + kCarry);
    size_t have = 0;   // bytes in buf
    int64_t base = 0;  // file offset of buf[0]
    for (;;) {
        const size_t n = fread(buf.data() + have, 1, buf.size() - have, f);
        have += n;
        // Field starts h in [0, have - kFieldsSpan]; those in the carried
        // bytes were incomplete last time.
        const unsigned char *b = buf.data();
        size_t h = 0;
        while (have >= kFieldsSpan && h <= have - kFieldsSpan) {
            const void *hit = std::memchr(b + h + k, needle[k], have - kFieldsSpan + 1 - h);
            if (hit == nullptr) {
                break;
            }
            h = static_cast<size_t>(static_cast<const unsigned char *>(hit) - b) - k;
            const int64_t record =
                base + static_cast<int64_t>(h) - static_cast<int64_t>(kFsizeField);
            if (std::memcmp(b + h, needle, 4) == 0 && record >= blk_layout::kMinRecordOffset &&
                record + BLK_RECORD_SIZE <= length &&
                blk_load_le32(b + h + kFieldsSpan - 4) == static_cast<uint64_t>(record)) {
                fits = true;
                return true;
            }
            ++h;
        }
        // A read that ends early leaves windows unseen; the whole file read,
        // the end need not be asked for.
        if (n == 0 || base + static_cast<int64_t>(have) == length) {
            return ferror(f) == 0 && base + static_cast<int64_t>(have) == length;
        }
        const size_t keep = have < kCarry ? have : kCarry;
        memmove(buf.data(), buf.data() + have - keep, keep);
        base += static_cast<int64_t>(have - keep);
        have = keep;
    }
}

}  // namespace morvex_common
