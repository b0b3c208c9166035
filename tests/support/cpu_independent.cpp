// What this CPU offers, as a source other than the library's detector sees
// it: a detector that stops seeing a feature leaves every value right but
// drops a fast path, and only a second opinion notices.
#include "cpu_paths.h"

#if BLK_ARM64 && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace morvex_test {

IndependentCpuFeatures independent_cpu_features() {
    IndependentCpuFeatures cpu;
#if BLK_X86
    // The compiler's run-time checks count AVX and its successors only where
    // the OS saves the 256-bit registers, as the detector does.
    __builtin_cpu_init();
    cpu.known = true;
    if (__builtin_cpu_supports("sse2")) {
        cpu.features |= BLK_CPU_X86_SSE2;
    }
    if (__builtin_cpu_supports("pclmul")) {
        cpu.features |= BLK_CPU_X86_PCLMULQDQ;
    }
#if !(defined(_WIN32) && !defined(__clang__))
    // GCC for Windows does not align 256-bit spills: the library leaves the
    // wide paths unused there.
    if (__builtin_cpu_supports("avx")) {
        cpu.features |= BLK_CPU_X86_AVX;
        if (__builtin_cpu_supports("avx2")) {
            cpu.features |= BLK_CPU_X86_AVX2;
        }
        if (__builtin_cpu_supports("vpclmulqdq")) {
            cpu.features |= BLK_CPU_X86_VPCLMULQDQ;
        }
    }
#endif
#elif BLK_ARM64 && defined(__linux__)
    cpu.known = true;
    if ((getauxval(AT_HWCAP) & HWCAP_CRC32) != 0) {
        cpu.features |= BLK_CPU_ARM_CRC32;
    }
#endif
    return cpu;
}

}  // namespace morvex_test
