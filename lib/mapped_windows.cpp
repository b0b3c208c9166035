#include "mapped_windows.h"

namespace {

// Windows end at multiples of this many bytes of the file: the size of the
// largest piece in which the page cache holds a file and the system maps it
// with one entry (x86-64, AArch64 with 4 KiB pages).  Elsewhere it costs
// nothing but the choice of where windows end.
constexpr int32_t kPieceAlign = 2 * 1024 * 1024;

// A window reaches from its start to the last multiple of kPieceAlign at or
// below start + kReach: at least kReach - kPieceAlign + 1 bytes, and more
// than kMaxRun past any position in its first kBlkMapAlign bytes.
constexpr int32_t kReach = 2 * BlkMappedWindows::kMaxRun + kBlkMapAlign;
static_assert(kReach - kPieceAlign + 1 - kBlkMapAlign > BlkMappedWindows::kMaxRun,
              "a new window holds every run get() hands out");

// What a run of no bytes points to.
const unsigned char kNoBytes[1] = {0};

}  // namespace

bool BlkMappedWindows::holds(int32_t pos, int32_t n) const {
    return map_.base != nullptr && pos >= map_start_ &&
           pos + n <= map_start_ + static_cast<int32_t>(map_.length);
}

// Maps the window for a run from pos: from pos's kBlkMapAlign block to a
// multiple of kPieceAlign, or to the end of the file.
bool BlkMappedWindows::map_from(int32_t pos) {
    blk_host_unmap(&map_);
    map_start_ = pos / kBlkMapAlign * kBlkMapAlign;
    const int32_t left = fsiz_ - map_start_;
    // Below fsiz_ where it is computed: no overflow.
    const int32_t len =
        left <= kReach ? left : (map_start_ + kReach) / kPieceAlign * kPieceAlign - map_start_;
    return blk_host_map(f_, map_start_, static_cast<size_t>(len), &map_);
}

const unsigned char *BlkMappedWindows::get(int32_t pos, int32_t n) {
    if (n <= 0) {
        return kNoBytes;
    }
    // A run longer than kMaxRun may not fit the new window: then it is read.
    if (!holds(pos, n) && (!map_from(pos) || !holds(pos, n))) {
        return nullptr;
    }
    return map_.base + (pos - map_start_);
}

const unsigned char *BlkMappedWindows::run(int32_t pos, int32_t *n) {
    if (*n <= 0) {
        return kNoBytes;
    }
    // A window that ends soon after pos gives way to the next, so that every
    // run but the file's last is long.
    const int32_t least = *n < kBlkMapAlign ? *n : kBlkMapAlign;
    if (!holds(pos, least) && !map_from(pos)) {
        return nullptr;
    }
    const int32_t held = map_start_ + static_cast<int32_t>(map_.length) - pos;
    *n = *n < held ? *n : held;
    return map_.base + (pos - map_start_);
}
