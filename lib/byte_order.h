// Explicit little-endian access to on-disk fields; independent of the host's
// byte order and alignment.
#ifndef MORVEX_LIB_BYTE_ORDER_H
#define MORVEX_LIB_BYTE_ORDER_H

#include <stdint.h>

// Bytes are joined by shifts, so bytes 01 02 03 04 give 0x04030201 on any host and at any
// alignment.
static inline uint32_t blk_load_le32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

static inline uint16_t blk_load_le16(const unsigned char *p) {
    // The bytes are promoted to int before the shift, so the OR cannot lose bits; 0x34 0x12 gives
    // 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

static inline void blk_store_le32(unsigned char *p, uint32_t v) {
    // The lowest byte goes first, mirroring blk_load_le32.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

static inline void blk_store_le16(unsigned char *p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

#endif
