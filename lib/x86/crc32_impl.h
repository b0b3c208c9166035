// CRC-32 by carry-less multiplication on x86, included by crc32.cpp.
//
// The buffer is folded 128 bits at a time: a lane L moved forward by d bits
// becomes clmul(L.lo, x^(d+32) mod P) ^ clmul(L.hi, x^(d-32) mod P), which is
// congruent to L * x^d modulo P and 128 bits wide again, so it can be added
// (exclusive-or) to the data d bits further on.  Several independent lanes
// hide the multiplier's latency; at the end the lanes are folded into one,
// reduced to 64 bits and then to the 32-bit register by Barrett reduction.
// Lengths below 64 bytes, and the last 0 to 15 bytes, go through
// slicing-by-8.
//
// Up to 512 folded bytes the incoming register joins only at the end (see
// crc32_x86_pclmul_lanes).  Each function carries its own target attribute,
// so the rest of the library is compiled for the baseline CPU.
#ifndef MORVEX_LIB_X86_CRC32_IMPL_H
#define MORVEX_LIB_X86_CRC32_IMPL_H

#include <immintrin.h>

#include "prefetch.h"

#define BLK_TARGET_PCLMUL __attribute__((target("sse2,pclmul")))
#define BLK_TARGET_VPCLMUL __attribute__((target("pclmul,avx2,vpclmulqdq")))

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

// Barrett reduction of the 64-bit value in the low half of x (bits 0-31 the
// higher-order part) to the 32-bit register.
BLK_TARGET_PCLMUL inline uint32_t crc32_x86_barrett(__m128i x) {
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
    // quotient = floor(high 32 bits * mu), remainder = x + quotient * P.
    const __m128i pm = _mm_set_epi64x(static_cast<long long>(crc32_barrett_mu),
                                      static_cast<long long>(crc32_barrett_poly));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), pm, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), pm, 0x00);
    x = _mm_xor_si128(x, q);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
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
    return crc32_x86_barrett(x);
}

// Four 128-bit lanes, 64 bytes per step.  Compiled twice: with the SSE
// encoding, and with the AVX encoding, whose three-operand forms save the
// register copies that every fold needs otherwise.
BLK_TARGET_PCLMUL __attribute__((always_inline)) inline unsigned long crc32_x86_pclmul_lanes(
    char *buf, int count, unsigned long value) {
    const uint32_t crc = static_cast<uint32_t>(value);
    if (count < 64) {
        return count <= 0 ? crc
                          : crc32_slice8_update(reinterpret_cast<const unsigned char *>(buf),
                                                static_cast<size_t>(count), crc);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const size_t folded = n & ~static_cast<size_t>(15);
    // The incoming register belongs in the first 32 bits of data.  Up to 512
    // folded bytes, the file check's block size, the data are folded without
    // it, and it is moved straight to the last lane by one multiplication
    // (crc32_lane_shift) just before the reduction.  This keeps it off the
    // chain of dependent folds that links each call to the next: that chain,
    // more than the multiplier's throughput, paced the file check.
    const __m128i incoming = _mm_cvtsi32_si128(static_cast<int>(crc));
    const bool late = folded <= 512;
    __m128i x0 = crc32_x86_load(p);
    if (!late) {
        x0 = _mm_xor_si128(x0, incoming);
    }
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
    __m128i x =
        _mm_xor_si128(_mm_xor_si128(crc32_x86_fold(x0, crc32_x86_constant(crc32_fold_384)),
                                    crc32_x86_fold(x1, crc32_x86_constant(crc32_fold_256))),
                      _mm_xor_si128(crc32_x86_fold(x2, crc32_x86_constant(crc32_fold_128)), x3));
    const __m128i k128 = crc32_x86_constant(crc32_fold_128);
    for (; n >= 16; n -= 16, p += 16) {
        x = _mm_xor_si128(crc32_x86_fold(x, k128), crc32_x86_load(p));
    }
    if (late) {
        const __m128i k =
            _mm_set_epi64x(0, static_cast<long long>(crc32_lane_shift[(folded - 64) / 16]));
        x = _mm_xor_si128(x, _mm_clmulepi64_si128(incoming, k, 0x00));
    }
    const uint32_t folded_crc = crc32_x86_reduce(x);
    // The last 0 to 15 bytes.
    return n == 0 ? folded_crc : crc32_slice8_update(p, n, folded_crc);
}

BLK_TARGET_PCLMUL unsigned long crc32_x86_pclmulqdq(char *buf, int count, unsigned long value) {
    return crc32_x86_pclmul_lanes(buf, count, value);
}

__attribute__((target("avx,pclmul"))) unsigned long crc32_x86_pclmulqdq_avx(char *buf, int count,
                                                                            unsigned long value) {
    return crc32_x86_pclmul_lanes(buf, count, value);
}

BLK_TARGET_VPCLMUL inline __m256i crc32_x86_constant256(const uint64_t (&k)[2]) {
    return _mm256_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0]),
                             static_cast<long long>(k[1]), static_cast<long long>(k[0]));
}

// Both lanes of x moved forward by the distance that k stands for.
BLK_TARGET_VPCLMUL inline __m256i crc32_x86_fold256(__m256i x, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00),
                            _mm256_clmulepi64_epi128(x, k, 0x11));
}

BLK_TARGET_VPCLMUL inline __m256i crc32_x86_load256(const unsigned char *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// Four 256-bit registers of two lanes each, 128 bytes per step: half the
// multiplier instructions of the 128-bit form.  Its 32-byte loads also match
// the stores of the memcpy that fread fills the block with; 64-byte loads
// (512-bit registers) straddle two such stores and measured far slower.
BLK_TARGET_VPCLMUL unsigned long crc32_x86_vpclmulqdq(char *buf, int count, unsigned long value) {
    if (count < 128) {
        return crc32_x86_pclmulqdq_avx(buf, count, value);
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    const size_t folded = n & ~static_cast<size_t>(15);
    // As in the 128-bit form: up to 512 folded bytes the incoming register
    // joins at the end.
    const __m128i incoming = _mm_cvtsi32_si128(static_cast<int>(value));
    const bool late = folded <= 512;
    __m256i x0 = crc32_x86_load256(p);
    if (!late) {
        x0 = _mm256_xor_si256(x0, _mm256_zextsi128_si256(incoming));
    }
    __m256i x1 = crc32_x86_load256(p + 32);
    __m256i x2 = crc32_x86_load256(p + 64);
    __m256i x3 = crc32_x86_load256(p + 96);
    p += 128;
    n -= 128;
    const __m256i k1024 = crc32_x86_constant256(crc32_fold_1024);
    for (; n >= 128; n -= 128, p += 128) {
        // A self-check of a 256 MiB program went from about 40 to 30 ms of
        // processor time with these.
        prefetch_ahead(p);
        prefetch_ahead(p + 64);
        x0 = _mm256_xor_si256(crc32_x86_fold256(x0, k1024), crc32_x86_load256(p));
        x1 = _mm256_xor_si256(crc32_x86_fold256(x1, k1024), crc32_x86_load256(p + 32));
        x2 = _mm256_xor_si256(crc32_x86_fold256(x2, k1024), crc32_x86_load256(p + 64));
        x3 = _mm256_xor_si256(crc32_x86_fold256(x3, k1024), crc32_x86_load256(p + 96));
    }
    // The registers into one, each moved to the position of the last.
    __m256i y = _mm256_xor_si256(
        _mm256_xor_si256(crc32_x86_fold256(x0, crc32_x86_constant256(crc32_fold_768)),
                         crc32_x86_fold256(x1, crc32_x86_constant256(crc32_fold_512))),
        _mm256_xor_si256(crc32_x86_fold256(x2, crc32_x86_constant256(crc32_fold_256)), x3));
    const __m256i k256 = crc32_x86_constant256(crc32_fold_256);
    for (; n >= 32; n -= 32, p += 32) {
        y = _mm256_xor_si256(crc32_x86_fold256(y, k256), crc32_x86_load256(p));
    }
    // Its two lanes into the last one.
    const __m128i k128 = crc32_x86_constant(crc32_fold_128);
    __m128i x = _mm_xor_si128(crc32_x86_fold(_mm256_castsi256_si128(y), k128),
                              _mm256_extracti128_si256(y, 1));
    if (n >= 16) {
        x = _mm_xor_si128(crc32_x86_fold(x, k128), crc32_x86_load(p));
        n -= 16;
        p += 16;
    }
    if (late) {
        const __m128i k =
            _mm_set_epi64x(0, static_cast<long long>(crc32_lane_shift[(folded - 64) / 16]));
        x = _mm_xor_si128(x, _mm_clmulepi64_si128(incoming, k, 0x00));
    }
    const uint32_t folded_crc = crc32_x86_reduce(x);
    // The last 0 to 15 bytes.
    return n == 0 ? folded_crc : crc32_slice8_update(p, n, folded_crc);
}

blk_check_fn crc32_arch_select(uint32_t features) {
    const uint32_t pclmul = BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ;
    const uint32_t vpclmul = pclmul | BLK_CPU_X86_AVX | BLK_CPU_X86_AVX2 | BLK_CPU_X86_VPCLMULQDQ;
    if ((features & vpclmul) == vpclmul) {
        return crc32_x86_vpclmulqdq;
    }
    if ((features & (pclmul | BLK_CPU_X86_AVX)) == (pclmul | BLK_CPU_X86_AVX)) {
        return crc32_x86_pclmulqdq_avx;
    }
    return (features & pclmul) == pclmul ? crc32_x86_pclmulqdq : nullptr;
}

}  // namespace

#endif
