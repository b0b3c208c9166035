// CRC-32 by carry-less multiplication on x86, included by crc32.cpp.
//
// The buffer is folded 128 bits at a time: a lane L moved forward by d bits
// becomes clmul(L.lo, x^(d+32) mod P) ^ clmul(L.hi, x^(d-32) mod P), which is
// congruent to L * x^d modulo P and 128 bits wide again, so it can be added
// (exclusive-or) to the data d bits further on.  Several independent lanes
// hide the multiplier's latency; at the end the lanes are folded into one,
// reduced to 64 bits and then to the 32-bit register by Barrett reduction.
// The incoming register is added to the first 32 bits of data.  Lengths below
// 64 bytes, and the last 0 to 15 bytes, go through slicing-by-8.
//
// Each function carries its own target attribute, so the rest of the library
// is compiled for the baseline CPU.
#ifndef MORVEX_LIB_X86_CRC32_IMPL_H
#define MORVEX_LIB_X86_CRC32_IMPL_H

// GCC 12 reports its own _mm512_undefined_epi32 in the AVX-512 intrinsics as
// "may be used uninitialized"; the warning is located in its headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#define BLK_TARGET_PCLMUL __attribute__((target("sse2,pclmul")))
#define BLK_TARGET_VPCLMUL_AVX512 __attribute__((target("pclmul,avx2,avx512f,vpclmulqdq")))

namespace {

BLK_TARGET_PCLMUL inline __m128i crc32_x86_constant(const uint64_t (&k)[2]) {
    return _mm_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0]));
}

// Lane x moved forward by the distance that k stands for.
BLK_TARGET_PCLMUL inline __m128i crc32_x86_fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

BLK_TARGET_PCLMUL inline __m128i crc32_x86_load(const unsigned char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// The 32-bit register whose CRC state the 128-bit remainder x stands for.
BLK_TARGET_PCLMUL inline uint32_t crc32_x86_reduce(__m128i x) {
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
    // 128 to 96 bits: the low half moves 64 bits forward (x^96 mod P).
    const __m128i k96 = crc32_x86_constant(crc32_fold_128);
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k96, 0x10), _mm_srli_si128(x, 8));
    // 96 to 64 bits (x^64 mod P).
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(crc32_fold_x64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00),
                      _mm_srli_si128(x, 4));
    // Barrett: quotient = floor(high 32 bits * mu), remainder = x + quotient * P.
    const __m128i pm = _mm_set_epi64x(static_cast<long long>(crc32_barrett_mu),
                                      static_cast<long long>(crc32_barrett_poly));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), pm, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), pm, 0x00);
    x = _mm_xor_si128(x, q);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// Folds the 16-byte blocks that follow into x, reduces, and finishes the
// last 0 to 15 bytes.
BLK_TARGET_PCLMUL inline uint32_t crc32_x86_finish(__m128i x, const unsigned char *p, size_t n) {
    const __m128i k128 = crc32_x86_constant(crc32_fold_128);
    for (; n >= 16; n -= 16, p += 16) {
        x = _mm_xor_si128(crc32_x86_fold(x, k128), crc32_x86_load(p));
    }
    return crc32_slice8_update(p, n, crc32_x86_reduce(x));
}

// Four 128-bit lanes, 64 bytes per step.
BLK_TARGET_PCLMUL unsigned long crc32_x86_pclmulqdq(char *buf, int count, unsigned long value) {
    const uint32_t crc = static_cast<uint32_t>(value);
    if (count < 64) {
        return count <= 0 ? crc
                          : crc32_slice8_update(reinterpret_cast<const unsigned char *>(buf),
                                                static_cast<size_t>(count), crc);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    __m128i x0 = _mm_xor_si128(crc32_x86_load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = crc32_x86_load(p + 16);
    __m128i x2 = crc32_x86_load(p + 32);
    __m128i x3 = crc32_x86_load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k512 = crc32_x86_constant(crc32_fold_512);
    for (; n >= 64; n -= 64, p += 64) {
        x0 = _mm_xor_si128(crc32_x86_fold(x0, k512), crc32_x86_load(p));
        x1 = _mm_xor_si128(crc32_x86_fold(x1, k512), crc32_x86_load(p + 16));
        x2 = _mm_xor_si128(crc32_x86_fold(x2, k512), crc32_x86_load(p + 32));
        x3 = _mm_xor_si128(crc32_x86_fold(x3, k512), crc32_x86_load(p + 48));
    }
    // The lanes into one, each moved to the position of the last.
    const __m128i x =
        _mm_xor_si128(_mm_xor_si128(crc32_x86_fold(x0, crc32_x86_constant(crc32_fold_384)),
                                    crc32_x86_fold(x1, crc32_x86_constant(crc32_fold_256))),
                      _mm_xor_si128(crc32_x86_fold(x2, crc32_x86_constant(crc32_fold_128)), x3));
    return crc32_x86_finish(x, p, n);
}

BLK_TARGET_VPCLMUL_AVX512 inline __m512i crc32_x86_constant512(const uint64_t (&k)[2]) {
    return _mm512_broadcast_i32x4(crc32_x86_constant(k));
}

BLK_TARGET_VPCLMUL_AVX512 inline __m512i crc32_x86_fold512(__m512i x, __m512i k) {
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00),
                            _mm512_clmulepi64_epi128(x, k, 0x11));
}

BLK_TARGET_VPCLMUL_AVX512 inline __m512i crc32_x86_load512(const unsigned char *p) {
    return _mm512_loadu_si512(p);
}

// Four 512-bit registers of four lanes each, 256 bytes per step.
BLK_TARGET_VPCLMUL_AVX512 unsigned long crc32_x86_vpclmulqdq_avx512(char *buf, int count,
                                                                    unsigned long value) {
    if (count < 64) {
        return crc32_x86_pclmulqdq(buf, count, value);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const __m512i first = _mm512_maskz_set1_epi32(1, static_cast<int>(value));
    __m512i x = _mm512_xor_si512(crc32_x86_load512(p), first);
    p += 64;
    n -= 64;
    if (n >= 192) {
        __m512i x1 = crc32_x86_load512(p);
        __m512i x2 = crc32_x86_load512(p + 64);
        __m512i x3 = crc32_x86_load512(p + 128);
        p += 192;
        n -= 192;
        const __m512i k2048 = crc32_x86_constant512(crc32_fold_2048);
        for (; n >= 256; n -= 256, p += 256) {
            x = _mm512_xor_si512(crc32_x86_fold512(x, k2048), crc32_x86_load512(p));
            x1 = _mm512_xor_si512(crc32_x86_fold512(x1, k2048), crc32_x86_load512(p + 64));
            x2 = _mm512_xor_si512(crc32_x86_fold512(x2, k2048), crc32_x86_load512(p + 128));
            x3 = _mm512_xor_si512(crc32_x86_fold512(x3, k2048), crc32_x86_load512(p + 192));
        }
        x = _mm512_ternarylogic_epi64(crc32_x86_fold512(x, crc32_x86_constant512(crc32_fold_1536)),
                                      crc32_x86_fold512(x1, crc32_x86_constant512(crc32_fold_1024)),
                                      crc32_x86_fold512(x2, crc32_x86_constant512(crc32_fold_512)),
                                      0x96);
        x = _mm512_xor_si512(x, x3);
    }
    const __m512i k512 = crc32_x86_constant512(crc32_fold_512);
    for (; n >= 64; n -= 64, p += 64) {
        x = _mm512_xor_si512(crc32_x86_fold512(x, k512), crc32_x86_load512(p));
    }
    // The four lanes into the last one: lanes 0, 1 and 2 move forward by 48,
    // 32 and 16 bytes; lane 3 stays.
    const __m512i k_lanes = _mm512_set_epi64(
        0, 0, static_cast<long long>(crc32_fold_128[1]), static_cast<long long>(crc32_fold_128[0]),
        static_cast<long long>(crc32_fold_256[1]), static_cast<long long>(crc32_fold_256[0]),
        static_cast<long long>(crc32_fold_384[1]), static_cast<long long>(crc32_fold_384[0]));
    const __m512i moved = _mm512_mask_blend_epi64(0xC0, crc32_x86_fold512(x, k_lanes), x);
    const __m256i half =
        _mm256_xor_si256(_mm512_castsi512_si256(moved), _mm512_extracti64x4_epi64(moved, 1));
    const __m128i lane =
        _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    return crc32_x86_finish(lane, p, n);
}

blk_check_fn crc32_arch_select(uint32_t features) {
    const uint32_t pclmul = BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ;
    const uint32_t vpclmul512 =
        pclmul | BLK_CPU_X86_AVX2 | BLK_CPU_X86_AVX512 | BLK_CPU_X86_VPCLMULQDQ;
    if ((features & vpclmul512) == vpclmul512) {
        return crc32_x86_vpclmulqdq_avx512;
    }
    if ((features & pclmul) == pclmul) {
        return crc32_x86_pclmulqdq;
    }
    return nullptr;
}

}  // namespace

#endif
