#include "zlib_crc.h"

#include <zlib.h>

namespace morvex_test {

uint32_t standard_crc32(const unsigned char *p, size_t n) {
    return static_cast<uint32_t>(crc32_z(0, p, n));
}

}  // namespace morvex_test
