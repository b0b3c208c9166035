#include "common/exact_fit_scan.h"

#include <cstring>

#include "common/overlapping_reader.h"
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
    OverlappingReader reader(f, chunk, kFieldsSpan - 1);
    while (reader.next()) {
        // Field starts h in [0, size - kFieldsSpan]; those in the carried
        // bytes were incomplete last time.
        const unsigned char *b = reader.data();
        const size_t have = reader.size();
        size_t h = 0;
        while (have >= kFieldsSpan && h <= have - kFieldsSpan) {
            const void *hit = std::memchr(b + h + k, needle[k], have - kFieldsSpan + 1 - h);
            if (hit == nullptr) {
                break;
            }
            h = static_cast<size_t>(static_cast<const unsigned char *>(hit) - b) - k;
            const int64_t record =
                reader.base() + static_cast<int64_t>(h) - static_cast<int64_t>(kFsizeField);
            if (std::memcmp(b + h, needle, 4) == 0 && record >= blk_layout::kMinRecordOffset &&
                record + BLK_RECORD_SIZE <= length &&
                blk_load_le32(b + h + kFieldsSpan - 4) == static_cast<uint64_t>(record)) {
                fits = true;
                return true;
            }
            ++h;
        }
        // The whole file read: its end need not be asked for.
        if (reader.end() == length) {
            break;
        }
    }
    // A read that ends early leaves windows unseen.
    return !reader.failed() && reader.end() == length;
}

}  // namespace morvex_common
