#include "mapped_windows.h"

namespace {

// A window: the longest run, from any position inside the aligned block
// that its mapping starts at.
constexpr int32_t kWindow = BlkMappedWindows::kMaxRun + kBlkMapAlign;

// What a run of no bytes points to.
const unsigned char kNoBytes[1] = {0};

}  // namespace

const unsigned char *BlkMappedWindows::get(int32_t pos, int32_t n) {
    if (n <= 0) {
        return kNoBytes;
    }
    const int32_t end = pos + n;
    if (map_.base == nullptr || pos < map_start_ ||
        end > map_start_ + static_cast<int32_t>(map_.length)) {
        blk_host_unmap(&map_);
        map_start_ = pos / kBlkMapAlign * kBlkMapAlign;
        const int32_t left = fsiz_ - map_start_;
        const int32_t len = left < kWindow ? left : kWindow;
        if (!blk_host_map(f_, map_start_, static_cast<size_t>(len), &map_)) {
            return nullptr;
        }
    }
    return map_.base + (pos - map_start_);
}
