// Byte sums in vector registers on x86, included by chksum8.cpp.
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

// pmaddubsw multiplies unsigned ones by the signed bytes and adds pairs into
// 16-bit lanes; it runs on more execution ports than psadbw.  A 16-bit lane
// gains at most 256 in magnitude per vector, so the lanes are widened to 32
// bits (pmaddwd) at least every 64 vectors.
__attribute__((target("avx2"))) unsigned long chksum8_x86_avx2(char *buf, int count,
                                                               unsigned long value) {
    if (count < 32) {
        return chksum8_x86_sse2(buf, count, value);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const __m256i ones8 = _mm256_set1_epi8(1);
    const __m256i ones16 = _mm256_set1_epi16(1);
    __m256i total = _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(value)));
    while (n >= 32) {
        size_t vectors = n / 32 < 64 ? n / 32 : 64;
        n -= vectors * 32;
        __m256i a0 = _mm256_setzero_si256();
        __m256i a1 = _mm256_setzero_si256();
        for (; vectors >= 2; vectors -= 2, p += 64) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
            a0 = _mm256_add_epi16(a0, _mm256_maddubs_epi16(ones8, v0));
            a1 = _mm256_add_epi16(a1, _mm256_maddubs_epi16(ones8, v1));
        }
        if (vectors > 0) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            a0 = _mm256_add_epi16(a0, _mm256_maddubs_epi16(ones8, v0));
            p += 32;
        }
        total = _mm256_add_epi32(total, _mm256_madd_epi16(_mm256_add_epi16(a0, a1), ones16));
    }
    __m128i t = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4E));
    t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xB1));
    // The last 0 to 31 bytes.
    return chksum8_x86_sse2(reinterpret_cast<char *>(const_cast<unsigned char *>(p)),
                            static_cast<int>(n), static_cast<uint32_t>(_mm_cvtsi128_si32(t)));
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
