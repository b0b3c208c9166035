// Sum of the bytes as signed 8-bit numbers, modulo 2^32.
//
// A signed byte b equals (b ^ 0x80) - 128 with b ^ 0x80 read unsigned, so the
// sum of n bytes is the sum of the biased unsigned bytes less 128 * n; the
// unsigned sums can be taken many bytes at a time.  The code is chosen once
// per process from the CPU's features (x86/chksum8_impl.h on x86).
#include <stddef.h>
#include <string.h>

#include "cpu_features.h"
#include "dispatched_function.h"
#include "morvex.h"

// Every module that links this function says so (morvex.h, "The module's mark").
BLK_MARK_NOTE(BLK_MARK_FUNCTION_LINKED, linked_chksum8, "chksum8");

namespace {

inline uint32_t chksum8_tail(const unsigned char *p, size_t n, uint32_t sum) {
    for (size_t i = 0; i < n; ++i) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    }
    return sum;
}

// Eight bytes per step in one 64-bit word: the biased bytes are added in
// 16-bit fields (even and odd bytes apart), which cannot overflow within 128
// steps.  The byte order of the word does not matter for a sum of its bytes.
unsigned long chksum8_portable(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    if (count <= 0) {
        return sum;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const uint64_t bias = 0x8080808080808080ULL;
    const uint64_t even = 0x00FF00FF00FF00FFULL;
    while (n >= 8) {
        size_t steps = n / 8 < 128 ? n / 8 : 128;
        n -= steps * 8;
        sum -= static_cast<uint32_t>(steps * 8 * 128);
        uint64_t fields = 0;
        for (; steps > 0; --steps, p += 8) {
            uint64_t w;
            memcpy(&w, p, sizeof w);
            w ^= bias;
            fields += (w & even) + ((w >> 8) & even);
        }
        // Add the four 16-bit fields.
        fields = (fields & 0x0000FFFF0000FFFFULL) + ((fields >> 16) & 0x0000FFFF0000FFFFULL);
        sum += static_cast<uint32_t>(fields + (fields >> 32));
    }
    return chksum8_tail(p, n, sum);
}

}  // namespace

#if BLK_X86
#include "x86/chksum8_impl.h"
#else
namespace {
blk_check_fn chksum8_arch_select(uint32_t) { return nullptr; }
}  // namespace
#endif

namespace {
struct Chksum8Tag {};
using Chksum8Dispatch = blk_dispatch::DispatchedFunction<Chksum8Tag, blk_chksum8_select>;
}  // namespace

extern "C" blk_check_fn blk_chksum8_select(uint32_t features) {
    const blk_check_fn arch = chksum8_arch_select(features);
    return arch != nullptr ? arch : chksum8_portable;
}

extern "C" void blk_chksum8_redispatch(void) { Chksum8Dispatch::redispatch(); }

extern "C" unsigned long chksum8(char *buf, int count, unsigned long value) {
    return Chksum8Dispatch::call(buf, count, value);
}
