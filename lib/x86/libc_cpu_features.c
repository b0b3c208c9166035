/* The x86 CPU features that the GNU C library found when the program
 * started (cpu_features_impl.h says why they are taken from there).  C, since
 * the C library's header for them is C only. */
#include <stdint.h>

#include "cpu_features.h"

#if BLK_X86 && defined(__GLIBC__) && !defined(_WIN32) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define BLK_LIBC_X86_FEATURES 1
#endif
#endif

int blk_libc_x86_features(uint32_t *features) {
#ifdef BLK_LIBC_X86_FEATURES
    uint32_t found = 0;
    if (CPU_FEATURE_ACTIVE(SSE2)) {
        found |= BLK_CPU_X86_SSE2;
    }
    if (CPU_FEATURE_ACTIVE(PCLMULQDQ)) {
        found |= BLK_CPU_X86_PCLMULQDQ;
    }
    /* Active: present, and the OS saves the 256-bit registers. */
    if (CPU_FEATURE_ACTIVE(AVX)) {
        found |= BLK_CPU_X86_AVX;
        if (CPU_FEATURE_ACTIVE(AVX2)) {
            found |= BLK_CPU_X86_AVX2;
        }
        if (CPU_FEATURE_ACTIVE(VPCLMULQDQ)) {
            found |= BLK_CPU_X86_VPCLMULQDQ;
        }
    }
    *features = found;
    return 1;
#else
    (void)features;
    return 0;
#endif
}
