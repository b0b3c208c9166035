#include "davod/unbranded_search.h"

#include <algorithm>
#include <vector>

#include "lib/record_layout.h"
#include "lib/unbranded_array.h"
#include "morvex.h"

namespace {

constexpr int32_t kChunk = 64 * 1024;
constexpr int kMaxSignature = blk_layout::kMaxSignatureLength;
constexpr int kMinSignature = blk_layout::kMinSignatureLength;
// Bytes a chunk shares with the next: a header and the longest signature
// before it lie within them, so each terminator is seen with both once.
constexpr int32_t kOverlap = kMaxSignature + 1 + blk_layout::kArrayHeaderExtra;

bool printable(unsigned char c) { return c >= 32 && c <= 126; }

// The number of printable characters before the terminator at bytes[end],
// counted up to one more than the longest signature.
int printable_before(const unsigned char *bytes, int32_t end) {
    int n = 0;
    while (n <= kMaxSignature && end - n > 0 && printable(bytes[end - n - 1])) {
        ++n;
    }
    return n;
}

// Whether the header at terminator p can be a generated one: flag 0 or 1 and
// the version, before the array itself is read.
bool header_shape(const unsigned char *p) {
    return p[0] == 0 && p[3] <= 1 && p[4] == blk_layout::kArrayVersion;
}

// Reads the array at offset and asks whether it is exactly as generated.
bool generated_at(FILE *stream, int32_t length, int32_t offset, int siglen, bool *generated) {
    *generated = false;
    unsigned char head[blk_layout::kArrayHeaderRead] = {};
    const int32_t head_size = std::min<int32_t>(sizeof head, length - offset);
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(head, 1, static_cast<size_t>(head_size), stream) !=
            static_cast<size_t>(head_size)) {
        return false;
    }
    const int size = blk_layout::array_size_field(head, siglen);
    const int user = blk_layout::array_flag_field(head, siglen) != 0 ? size - BLK_RECORD_SIZE : 0;
    if (size > length - offset || user < 0) {
        return true;
    }
    std::vector<unsigned char> array(static_cast<size_t>(std::max(size, head_size)));
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(array.data(), 1, static_cast<size_t>(size), stream) !=
            static_cast<size_t>(size)) {
        return false;
    }
    *generated = blk_array_unbranded(array.data(), user) != 0;
    return true;
}

}  // namespace

bool find_unbranded_arrays(FILE *stream, int32_t length, std::vector<UnbrandedArray> &found) {
    found.clear();
    std::vector<unsigned char> chunk(static_cast<size_t>(kChunk));
    std::vector<std::pair<int32_t, int>> shapes;  // terminator's offset, printable run
    for (int32_t pos = 0; pos < length;) {
        const int32_t n = std::min(kChunk, length - pos);
        if (std::fseek(stream, static_cast<long>(pos), SEEK_SET) != 0 ||
            std::fread(chunk.data(), 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) {
            return false;
        }
        // Terminators whose header lies wholly in the chunk and that the
        // last chunk did not take already.
        const int32_t first = pos == 0 ? 0 : kOverlap - blk_layout::kArrayHeaderExtra + 1;
        const int32_t last = n - blk_layout::kArrayHeaderExtra;
        for (int32_t e = first; e <= last; ++e) {
            if (!header_shape(&chunk[static_cast<size_t>(e)])) {
                continue;
            }
            const int run = printable_before(chunk.data(), e);
            if (run >= kMinSignature) {
                shapes.emplace_back(pos + e, run);
            }
        }
        if (pos + n >= length) {
            break;
        }
        pos += n - kOverlap;
    }
    for (const auto &[end, run] : shapes) {
        // The longest signature that makes a generated array: the run's
        // first characters may belong to what lies before the array.
        for (int siglen = std::min(run, kMaxSignature); siglen >= kMinSignature; --siglen) {
            const int32_t offset = end - siglen;
            bool generated = false;
            if (offset < blk_layout::kMinRecordOffset) {
                break;
            }
            if (!generated_at(stream, length, offset, siglen, &generated)) {
                return false;
            }
            if (generated) {
                UnbrandedArray array;
                array.offset = offset;
                std::vector<unsigned char> text(static_cast<size_t>(siglen));
                if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0 ||
                    std::fread(text.data(), 1, text.size(), stream) != text.size()) {
                    return false;
                }
                array.signature.assign(text.begin(), text.end());
                found.push_back(array);
                break;
            }
        }
    }
    return true;
}
