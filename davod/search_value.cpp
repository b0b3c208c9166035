#include "davod/search_value.h"

#include <cstring>
#include <vector>

#include "lib/record_layout.h"

namespace {

// A linear map of 32-bit values over GF(2): column i is the image of bit i.
struct Map32 {
    uint32_t column[32];

    uint32_t apply(uint32_t v) const {
        uint32_t out = 0;
        for (int i = 0; v != 0; ++i, v >>= 1) {
            if ((v & 1U) != 0) {
                out ^= column[i];
            }
        }
        return out;
    }

    Map32 squared() const {
        Map32 m{};
        for (int i = 0; i < 32; ++i) {
            m.column[i] = apply(column[i]);
        }
        return m;
    }
};

uint32_t call(blk_check_fn fn, const unsigned char *p, int32_t n, uint32_t v) {
    // The check's functions only read their buffer.
    return static_cast<uint32_t>(
        fn(reinterpret_cast<char *>(const_cast<unsigned char *>(p)), static_cast<int>(n), v));
}

}  // namespace

uint32_t crc32_through_zeros(uint32_t v, int64_t n) {
    // One zero byte, taken from crc32 itself, so that it holds on every code
    // path; then n's binary digits, squaring the map for each.
    const unsigned char zero[1] = {0};
    Map32 step{};
    for (int i = 0; i < 32; ++i) {
        step.column[i] = call(crc32, zero, 1, 1U << i) ^ call(crc32, zero, 1, 0);
    }
    for (; n > 0; n >>= 1) {
        if ((n & 1) != 0) {
            v = step.apply(v);
        }
        step = step.squared();
    }
    return v;
}

SearchValue::SearchValue(blk_check_fn fn) {
    if (fn == crc32 || fn == chksum8) {
        fn_ = fn;
    }
}

void SearchValue::feed(const unsigned char *bytes, int32_t pos, int32_t n) {
    if (fn_ == nullptr || lost_) {
        return;
    }
    if (pos > seen_) {
        lost_ = true;
        return;
    }
    const int32_t skip = seen_ - pos;
    if (n > skip) {
        value_ = call(fn_, bytes + skip, n - skip, value_);
        seen_ = pos + n;
    }
}

bool SearchValue::value_after(blk_check_fn fn, int32_t length, int32_t offset,
                              const unsigned char *before, const unsigned char *after, int32_t k,
                              uint32_t *value) const {
    if (fn_ == nullptr || fn != fn_ || lost_ || seen_ != length || offset < 0 ||
        k < blk_layout::kZeroedBytes || offset > length - k) {
        return false;
    }
    std::vector<unsigned char> read_as(after, after + k);
    std::memset(read_as.data(), 0, blk_layout::kZeroedBytes);
    const uint32_t was = call(fn_, before, k, 0);
    const uint32_t now = call(fn_, read_as.data(), k, 0);
    if (fn_ == chksum8) {
        *value = value_ - was + now;
    } else {
        *value = value_ ^ crc32_through_zeros(was ^ now, length - offset - k);
    }
    return true;
}
