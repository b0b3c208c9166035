// x86 feature detection, included by cpu_features.cpp.  The vector
// extensions count only when the OS saves their registers (xgetbv).
//
// cpuid may be slow: under a hypervisor that traps it, each one costs tens
// of microseconds, as much as the rest of a small program's check of itself
// at start-up.  The GNU C library has run it already, when the program
// started, and hands out what it found (with the same register-saving rule),
// so there it is asked instead (libc_cpu_features.c); elsewhere cpuid is run,
// three times.
#ifndef MORVEX_LIB_X86_CPU_FEATURES_IMPL_H
#define MORVEX_LIB_X86_CPU_FEATURES_IMPL_H

#include <cpuid.h>

namespace {

// XCR0 bits: SSE and AVX register state.
constexpr uint32_t kXcr0Avx = 0x06;

uint32_t read_xcr0() {
    uint32_t eax = 0;
    uint32_t edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return eax;
}

uint32_t blk_cpuid_features() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    // The highest leaf, once (__get_cpuid asks for it at every call).
    const unsigned max_leaf = __get_cpuid_max(0, nullptr);
    if (max_leaf < 1) {
        return 0;
    }
    __cpuid(1, a, b, c, d);
    uint32_t features = 0;
    if (d & (1U << 26)) {
        features |= BLK_CPU_X86_SSE2;
    }
    if (c & (1U << 1)) {
        features |= BLK_CPU_X86_PCLMULQDQ;
    }
    const bool osxsave = (c & (1U << 27)) != 0;
    const bool avx = (c & (1U << 28)) != 0;
    const uint32_t xcr0 = osxsave ? read_xcr0() : 0;
    unsigned b7 = 0;
    unsigned c7 = 0;
    if (max_leaf >= 7) {
        __cpuid_count(7, 0, a, b7, c7, d);
    }
#if defined(_WIN32) && !defined(__clang__)
    // GCC for Windows may spill 256-bit registers to stack slots it has not
    // aligned (the Windows stack is only 16-byte aligned), so the AVX and
    // AVX2 paths stay unused there.
    const bool wide_ok = false;
#else
    const bool wide_ok = true;
#endif
    if (wide_ok && avx && (xcr0 & kXcr0Avx) == kXcr0Avx) {
        features |= BLK_CPU_X86_AVX;
        if (b7 & (1U << 5)) {
            features |= BLK_CPU_X86_AVX2;
        }
        if (c7 & (1U << 10)) {
            features |= BLK_CPU_X86_VPCLMULQDQ;
        }
    }
    return features;
}

uint32_t blk_detect_cpu_features() {
    uint32_t features = 0;
    return blk_libc_x86_features(&features) ? features : blk_cpuid_features();
}

}  // namespace

#endif
