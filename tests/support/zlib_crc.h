// The standard CRC-32 from zlib, as an independent check of crc32.  Kept in a
// file of its own: zlib's crc32 and the library's crc32 share a name.
#ifndef MORVEX_TESTS_ZLIB_CRC_H
#define MORVEX_TESTS_ZLIB_CRC_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morvex_test {
// Nothing when the build has no zlib for its host.
std::optional<uint32_t> standard_crc32(const unsigned char *p, size_t n);
}  // namespace morvex_test

#endif
