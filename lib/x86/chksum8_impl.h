// Byte sums in vector registers on x86, included by chksum8.cpp.
//
// Only the SSE2 form is used: in the file check, 256-bit forms (vpsadbw, or
// vpmaddubsw into 16-bit lanes) and a 128-bit pmaddubsw form all cost as
// much or more than this one next to the reads (bench/file_check_bench).
#ifndef MORVEX_LIB_X86_CHKSUM8_IMPL_H
#define MORVEX_LIB_X86_CHKSUM8_IMPL_H

#include <immintrin.h>

namespace {

// psadbw against zero adds eight unsigned bytes into a 64-bit lane; the
// bytes are biased by 0x80 first and 128 per byte taken off at the end.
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

blk_check_fn chksum8_arch_select(uint32_t features) {
    return (features & BLK_CPU_X86_SSE2) ? chksum8_x86_sse2 : nullptr;
}

}  // namespace

#endif
