// AArch64 feature detection, included by cpu_features.cpp: the hardware
// capabilities the kernel reports on Linux; elsewhere what the compiler was
// told the target has.
#ifndef MORVEX_LIB_ARM_CPU_FEATURES_IMPL_H
#define MORVEX_LIB_ARM_CPU_FEATURES_IMPL_H

#if defined(__linux__)
#include <sys/auxv.h>
#endif

namespace {

uint32_t blk_detect_cpu_features() {
#if defined(__linux__)
    const unsigned long hwcap_crc32 = 1UL << 7;  // HWCAP_CRC32 of the AArch64 kernel
    return (getauxval(AT_HWCAP) & hwcap_crc32) ? BLK_CPU_ARM_CRC32 : 0;
#elif defined(__ARM_FEATURE_CRC32)
    return BLK_CPU_ARM_CRC32;
#else
    return 0;
#endif
}

}  // namespace

#endif
