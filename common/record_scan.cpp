#include "common/record_scan.h"

#include "common/overlapping_reader.h"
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
    OverlappingReader reader(f, chunk, BLK_RECORD_SIZE - 1);
    while (reader.next()) {
        // Windows that start in the carried bytes were incomplete last time.
        for (size_t i = 0; i + BLK_RECORD_SIZE <= reader.size(); ++i) {
            const int64_t position = reader.base() + static_cast<int64_t>(i);
            if (position >= blk_layout::kMinRecordOffset && position + BLK_RECORD_SIZE <= length) {
                classify(reader.data() + i, static_cast<int32_t>(position), length, found);
            }
        }
    }
    // A read that ends early leaves windows unseen.
    return !reader.failed() && reader.end() == length;
}

}  // namespace morvex_common
