// Word sums in vector lanes on x86, included by chksum32.cpp.  x86 is
// little-endian, so each 32-bit lane holds one word as the sum wants it.
#ifndef MORVEX_LIB_X86_CHKSUM32_IMPL_H
#define MORVEX_LIB_X86_CHKSUM32_IMPL_H

#include <immintrin.h>

#include "prefetch.h"

namespace {

// Adds the four 32-bit lanes of v, wrapping modulo 2^32: shuffle 0x4E swaps the 64-bit halves and
// 0xB1 swaps neighbouring lanes, so lane 0 ends up with the total.
__attribute__((target("sse2"))) inline uint32_t chksum32_x86_hsum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

__attribute__((target("sse2"))) unsigned long chksum32_x86_sse2(char *buf, int count,
                                                                unsigned long value) {
    const uint32_t sum = static_cast<uint32_t>(value);
    // Zero or negative counts read nothing and give back value cut to 32 bits.
    if (count <= 0) {
        return sum;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    // The running value is added at the end, so that the next call, which
    // needs it, does not wait for every addition of this one.
    __m128i a0 = _mm_setzero_si128();
    __m128i a1 = _mm_setzero_si128();
    // Two accumulators keep each step's two additions independent of each other; lanes wrap like
    // the scalar sum, so their order does not matter.
    for (; n >= 32; n -= 32, p += 32) {
        a0 = _mm_add_epi32(a0, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        a1 = _mm_add_epi32(a1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)));
    }
    if (n >= 16) {
        a0 = _mm_add_epi32(a0, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        n -= 16;
        p += 16;
    }
    // The last 0 to 15 bytes go to chksum32_words. For example, count 50 gives one 32-byte step,
    // one 16-byte load and 2 bytes left for chksum32_words.
    return chksum32_words(p, n, sum + chksum32_x86_hsum(_mm_add_epi32(a0, a1)));
}

__attribute__((target("avx2"))) unsigned long chksum32_x86_avx2(char *buf, int count,
                                                                unsigned long value) {
    const uint32_t sum = static_cast<uint32_t>(value);
    // Below 32 bytes neither 256-bit step would run; the SSE2 form also covers zero and negative
    // counts.
    if (count < 32) {
        return chksum32_x86_sse2(buf, count, value);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    __m256i a0 = _mm256_setzero_si256();
    __m256i a1 = _mm256_setzero_si256();
    for (; n >= 64; n -= 64, p += 64) {
        prefetch_ahead(p);
        a0 = _mm256_add_epi32(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
        a1 = _mm256_add_epi32(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)));
    }
    if (n >= 32) {
        a0 = _mm256_add_epi32(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
        n -= 32;
        p += 32;
    }
    a0 = _mm256_add_epi32(a0, a1);
    // Narrowed to 128 bits so that a 16-byte remainder can still be added with one load. For
    // example, count 120 gives one 64-byte step, one 32-byte load, one 16-byte load and 8 bytes
    // for chksum32_words.
    __m128i a = _mm_add_epi32(_mm256_castsi256_si128(a0), _mm256_extracti128_si256(a0, 1));
    if (n >= 16) {
        a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        n -= 16;
        p += 16;
    }
    return chksum32_words(p, n, sum + chksum32_x86_hsum(a));
}

// Prefers AVX2, then SSE2, and gives nullptr when neither feature bit is set.
blk_check_fn chksum32_arch_select(uint32_t features) {
    if (features & BLK_CPU_X86_AVX2) {
        return chksum32_x86_avx2;
    }
    if (features & BLK_CPU_X86_SSE2) {
        return chksum32_x86_sse2;
    }
    return nullptr;
}

}  // namespace

#endif
