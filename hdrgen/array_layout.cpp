/*
 * Sizes the signature array and then fills it. size_array raises s.arsize first, and fill_array
 * then clears and writes exactly that many bytes.
 */
#include "hdrgen/array_layout.h"

#include <cstdio>
#include <cstring>

#include "lib/record_layout.h"

namespace hdrgen {

void size_array(Settings &s, int siglen) {
    // Only the default signature has its size adjusted without a message.
    const bool own = std::strcmp(s.sig, s.std_sig) == 0;
    if (s.arsize < kMinArraySize) {
        s.arsize = kMinArraySize;
        if (!own) {
            std::printf("Array size too small for data - adjusting to %d bytes. \n", kMinArraySize);
        }
    }
    // The final size is the largest of the given size, kMinArraySize and this header length.
    const int header = blk_layout::array_header_length(siglen);
    if (header > s.arsize) {
        s.arsize = static_cast<int16_t>(header);
        if (!own) {
            std::printf("Array size too small for signature - adjusting to %d bytes. \n",
                        static_cast<int>(s.arsize));
        }
    }
}

void fill_array(const Settings &s, int siglen, unsigned char *sigptr) {
    const auto size = static_cast<uint16_t>(s.arsize);
    std::memset(sigptr, 0, size);
    // Copying siglen + 1 bytes takes the terminator too, and the memset leaves every later byte
    // zero.
    std::memcpy(sigptr, s.sig, static_cast<std::size_t>(siglen) + 1);
    blk_layout::put_array_fields(sigptr, siglen, size, s.user_data_flag);
}

}  // namespace hdrgen
