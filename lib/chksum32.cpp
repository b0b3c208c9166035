// Sum of the whole little-endian 32-bit words of a buffer, counted from the
// buffer's start, then of its remaining bytes as signed 8-bit numbers; all
// modulo 2^32.
//
// Addition modulo 2^32 is associative, so the words may be summed in any
// grouping: on x86 in vector lanes (x86/chksum32_impl.h), elsewhere in a
// few scalar accumulators.  The code is chosen once per process from the
// CPU's features.
#include <stddef.h>

#include "byte_order.h"
#include "cpu_features.h"
#include "dispatched_function.h"
#include "morvex.h"

// Every module that links this function says so (morvex.h, "The module's mark").
BLK_MARK_NOTE(BLK_MARK_FUNCTION_LINKED, linked_chksum32, "chksum32");

namespace {

// The remaining bytes, each sign-extended.
inline uint32_t chksum32_tail(const unsigned char *p, size_t n, uint32_t sum) {
    for (size_t i = 0; i < n; ++i) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    }
    return sum;
}

// Words of p[0 .. 4 * words), then the n & 3 trailing bytes.
inline uint32_t chksum32_words(const unsigned char *p, size_t n, uint32_t sum) {
    for (; n >= 4; n -= 4, p += 4) {
        sum += blk_load_le32(p);
    }
    return chksum32_tail(p, n, sum);
}

unsigned long chksum32_portable(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    if (count <= 0) {
        return sum;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    // The running value joins at the end (see x86/chksum32_impl.h).
    uint32_t s0 = 0;
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    uint32_t s3 = 0;
    for (; n >= 16; n -= 16, p += 16) {
        s0 += blk_load_le32(p);
        s1 += blk_load_le32(p + 4);
        s2 += blk_load_le32(p + 8);
        s3 += blk_load_le32(p + 12);
    }
    return chksum32_words(p, n, sum + (s0 + s1 + s2 + s3));
}

}  // namespace

#if BLK_X86
#include "x86/chksum32_impl.h"
#else
namespace {
blk_check_fn chksum32_arch_select(uint32_t) { return nullptr; }
}  // namespace
#endif

namespace {
struct Chksum32Tag {};
using Chksum32Dispatch = blk_dispatch::DispatchedFunction<Chksum32Tag, blk_chksum32_select>;
}  // namespace

extern "C" blk_check_fn blk_chksum32_select(uint32_t features) {
    const blk_check_fn arch = chksum32_arch_select(features);
    return arch != nullptr ? arch : chksum32_portable;
}

extern "C" void blk_chksum32_redispatch(void) { Chksum32Dispatch::redispatch(); }

extern "C" unsigned long chksum32(char *buf, int count, unsigned long value) {
    return Chksum32Dispatch::call(buf, count, value);
}
