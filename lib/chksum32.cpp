// Sum of the whole little-endian 32-bit words of a buffer, counted from the
// buffer's start, then of its remaining bytes as signed 8-bit numbers; all
// modulo 2^32.
#include "byte_order.h"
#include "morvex.h"

extern "C" unsigned long chksum32(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    if (count <= 0) {
        return sum;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    const unsigned words = static_cast<unsigned>(count) >> 2;
    for (unsigned w = 0; w < words; ++w, p += 4) {
        sum += blk_load_le32(p);
    }
    for (unsigned r = 0; r < (static_cast<unsigned>(count) & 3U); ++r) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[r])));
    }
    return sum;
}
