// CRC-32 through the ARMv8 CRC32 instructions, which use the same reflected
// polynomial, 8 bytes per instruction; included by crc32.cpp on little-endian
// AArch64.
#ifndef MORVEX_LIB_ARM_CRC32_IMPL_H
#define MORVEX_LIB_ARM_CRC32_IMPL_H

#include <arm_acle.h>
#include <string.h>

#ifdef __clang__
#define BLK_TARGET_ARM_CRC32 __attribute__((target("crc")))
#else
#define BLK_TARGET_ARM_CRC32 __attribute__((target("+crc")))
#endif

namespace {

BLK_TARGET_ARM_CRC32 unsigned long crc32_arm_crc32(char *buf, int count, unsigned long value) {
    uint32_t crc = static_cast<uint32_t>(value);
    if (count <= 0) {
        return crc;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    size_t n = static_cast<size_t>(count);
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        memcpy(&word, p, sizeof word);  // little-endian host
        crc = __crc32d(crc, word);
    }
    for (; n > 0; --n, ++p) {
        crc = __crc32b(crc, *p);
    }
    return crc;
}

blk_check_fn crc32_arch_select(uint32_t features) {
    return (features & BLK_CPU_ARM_CRC32) ? crc32_arm_crc32 : nullptr;
}

}  // namespace

#endif
