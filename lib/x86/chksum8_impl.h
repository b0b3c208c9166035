// Byte sums in vector registers on x86, included by chksum8.cpp.
//
// psadbw against zero adds eight unsigned bytes into a 64-bit lane; the bytes
// are biased by 0x80 first and 128 per byte taken off at the end.  Next to the
// file check's reads the 256-bit form measured ahead of the 128-bit one, and a
// form through vpmaddubsw (a multiply, which lowers the clock of some CPUs
// while they run 256-bit multiplies) behind both (bench/file_check_bench).
#ifndef MORVEX_LIB_X86_CHKSUM8_IMPL_H
#define MORVEX_LIB_X86_CHKSUM8_IMPL_H

#include <immintrin.h>

#include "prefetch.h"

namespace {

__attribute__((target("sse2"))) unsigned long chksum8_x86_sse2(char *buf, int count,
                                                               unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    if (count <= 0) {
        return sum;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero;
    __m128i a1 = zero;
    const size_t vectors = n / 16;
    for (; n >= 32; n -= 32, p += 32) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_xor_si128(v0, bias), zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_xor_si128(v1, bias), zero));
    }
    if (n >= 16) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_xor_si128(v0, bias), zero));
        n -= 16;
        p += 16;
    }
    a0 = _mm_add_epi64(a0, a1);
    a0 = _mm_add_epi64(a0, _mm_unpackhi_epi64(a0, a0));
    sum += static_cast<uint32_t>(_mm_cvtsi128_si32(a0)) - static_cast<uint32_t>(vectors * 16 * 128);
    return chksum8_tail(p, n, sum);
}

// The same with 256-bit registers.
__attribute__((target("avx2"))) unsigned long chksum8_x86_avx2(char *buf, int count,
                                                               unsigned long value) {
    if (count < 32) {
        return chksum8_x86_sse2(buf, count, value);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i zero = _mm256_setzero_si256();
    __m256i a0 = zero;
    __m256i a1 = zero;
    const size_t vectors = n / 32;
    for (; n >= 64; n -= 64, p += 64) {
        prefetch_ahead(p);
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        a0 = _mm256_add_epi64(a0, _mm256_sad_epu8(_mm256_xor_si256(v0, bias), zero));
        a1 = _mm256_add_epi64(a1, _mm256_sad_epu8(_mm256_xor_si256(v1, bias), zero));
    }
    if (n >= 32) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        a0 = _mm256_add_epi64(a0, _mm256_sad_epu8(_mm256_xor_si256(v0, bias), zero));
        n -= 32;
        p += 32;
    }
    a0 = _mm256_add_epi64(a0, a1);
    __m128i a = _mm_add_epi64(_mm256_castsi256_si128(a0), _mm256_extracti128_si256(a0, 1));
    a = _mm_add_epi64(a, _mm_unpackhi_epi64(a, a));
    const uint32_t sum = static_cast<uint32_t>(value) +
                         static_cast<uint32_t>(_mm_cvtsi128_si32(a)) -
                         static_cast<uint32_t>(vectors * 32 * 128);
    if (n == 0) {
        return sum;
    }
    // The last 1 to 31 bytes.
    return chksum8_x86_sse2(reinterpret_cast<char *>(const_cast<unsigned char *>(p)),
                            static_cast<int>(n), sum);
}

blk_check_fn chksum8_arch_select(uint32_t features) {
    if (features & BLK_CPU_X86_AVX2) {
        return chksum8_x86_avx2;
    }
    if (features & BLK_CPU_X86_SSE2) {
        return chksum8_x86_sse2;
    }
    return nullptr;
}

}  // namespace

#endif
