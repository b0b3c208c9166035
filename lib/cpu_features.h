// CPU features that the block check functions choose their code by.  Internal
// to the library and its tests; not part of the public interface.
//
// Each block check function calls through a pointer that starts at a
// dispatcher.  On the first call the dispatcher looks up the CPU's features
// (once for all functions), points the pointer at the best code for them and
// forwards the call, so no set-up call and no static constructor is needed.
#ifndef MORVEX_LIB_CPU_FEATURES_H
#define MORVEX_LIB_CPU_FEATURES_H

#include <stdint.h>

#include "morvex.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define BLK_X86 1
#else
#define BLK_X86 0
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__) && defined(__AARCH64EL__)
#define BLK_ARM64 1
#else
#define BLK_ARM64 0
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Feature bits.  A path is used only when all the bits it needs are set.
#define BLK_CPU_X86_SSE2 (1U << 0)
#define BLK_CPU_X86_PCLMULQDQ (1U << 1)
// AVX and AVX2 count only where the OS saves the 256-bit registers.
#define BLK_CPU_X86_AVX (1U << 2)
#define BLK_CPU_X86_AVX2 (1U << 3)
#define BLK_CPU_X86_VPCLMULQDQ (1U << 4)  // the 256-bit carry-less multiply
#define BLK_CPU_ARM_CRC32 (1U << 8)
// Set once the features have been looked up, so that 0 never means "not yet".
#define BLK_CPU_CHECKED (1U << 31)

// The features of this CPU (and its operating system, for the vector
// registers it saves), less those that blk_cpu_allow has taken away.
uint32_t blk_cpu_features(void);

// The x86 features as the C library found them at start-up; 0 where it
// does not tell (then the CPU is asked).
int blk_libc_x86_features(uint32_t *features);

// Test-only: limits the features the block check functions may use to those
// in mask (~0U allows all again).  Takes effect for each function at its
// blk_*_redispatch call.
void blk_cpu_allow(uint32_t mask);

// The code each block check function uses with the given features, and a
// reset of its dispatch pointer so that its next call chooses again.
blk_check_fn blk_crc32_select(uint32_t features);
blk_check_fn blk_chksum8_select(uint32_t features);
blk_check_fn blk_chksum32_select(uint32_t features);
void blk_crc32_redispatch(void);
void blk_chksum8_redispatch(void);
void blk_chksum32_redispatch(void);

#ifdef __cplusplus
}

// The CPU levels the block check functions are tried at, from none (the
// portable code) to all features; tests and benchmarks force each in turn
// with blk_cpu_allow and keep those that choose different code.
struct BlkCpuLevel {
    const char *name;
    uint32_t allowed;
};
inline constexpr BlkCpuLevel kBlkCpuLevels[] = {
    {"portable", 0},
    {"sse2", BLK_CPU_X86_SSE2},
    {"pclmulqdq", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ},
    {"avx", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX},
    {"avx2", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX | BLK_CPU_X86_AVX2},
    {"vpclmulqdq", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX | BLK_CPU_X86_AVX2 |
                       BLK_CPU_X86_VPCLMULQDQ},
    {"arm_crc32", BLK_CPU_ARM_CRC32},
    {"all", ~0U},
};
#endif

#endif
