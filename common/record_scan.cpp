#include "common/record_scan.h"

#include <cstring>

#include "lib/record_layout.h"
#include "morvex.h"

namespace morvex_common {
namespace {

void classify(const unsigned char *window, int32_t position, int32_t length, RecordWindows &found) {
    // Most windows fail here; decode the whole record only for the rest.
    if (blk_layout::record_offset_field(window) != position) {
        return;
    }
    struct novblk rec;
    blk_record_decode(window, &rec);
    if (rec.fsize == static_cast<uint32_t>(length) - 1U) {
        found.exact.push_back(position);
    } else if (rec.first_pt == 0 && rec.bufsize == 0 &&
               rec.fsize >= static_cast<uint32_t>(position) + BLK_RECORD_SIZE - 1U) {
        found.misfit.push_back(position);
    }
}

}  // namespace

bool scan_record_windows(FILE *f, int32_t length, RecordWindows &found, size_t chunk) {
    constexpr size_t kCarry = BLK_RECORD_SIZE - 1;
    std::vector<unsigned char> buf(chunk + kCarry);
    size_t have = 0;   // bytes in buf
    int64_t base = 0;  // file offset of buf[0]
    for (;;) {
        const size_t n = fread(buf.data() + have, 1, buf.size() - have, f);
        have += n;
        // Windows that start in the carried bytes were incomplete last time.
        for (size_t i = 0; i + BLK_RECORD_SIZE <= have; ++i) {
            const int64_t position = base + static_cast<int64_t>(i);
            if (position >= blk_layout::kMinRecordOffset && position + BLK_RECORD_SIZE <= length) {
                classify(buf.data() + i, static_cast<int32_t>(position), length, found);
            }
        }
        if (n == 0) {
            // A read that ends early leaves windows unseen.
            return ferror(f) == 0 && base + static_cast<int64_t>(have) == length;
        }
        const size_t keep = have < kCarry ? have : kCarry;
        memmove(buf.data(), buf.data() + have - keep, keep);
        base += static_cast<int64_t>(have - keep);
        have = keep;
    }
}

}  // namespace morvex_common
