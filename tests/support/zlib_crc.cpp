/*
 * Computes the standard CRC-32 with zlib's crc32_z from a start of 0, or returns nothing in builds
 * without zlib.
 */
#include "zlib_crc.h"

#ifdef MORVEX_HAVE_ZLIB
#include <zlib.h>
#endif

namespace morvex_test {

std::optional<uint32_t> standard_crc32([[maybe_unused]] const unsigned char *p,
                                       [[maybe_unused]] size_t n) {
#ifdef MORVEX_HAVE_ZLIB
    return static_cast<uint32_t>(crc32_z(0, p, n));
#else
    return std::nullopt;
#endif
}

}  // namespace morvex_test
