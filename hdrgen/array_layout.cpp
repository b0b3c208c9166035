#include "array_layout.h"

#include <cstdio>
#include <cstring>

namespace hdrgen {

void size_array(Settings &s, int siglen) {
    const bool own = std::strcmp(s.sig, s.std_sig) == 0;
    if (s.arsize < kMinArraySize) {
        s.arsize = kMinArraySize;
        if (!own) {
            std::printf("Array size too small for data - adjusting to %d bytes. \n", kMinArraySize);
        }
    }
    if (siglen + 5 > s.arsize) {
        s.arsize = static_cast<int16_t>(siglen + 5);
        if (!own) {
            std::printf("Array size too small for signature - adjusting to %d bytes. \n",
                        static_cast<int>(s.arsize));
        }
    }
}

void fill_array(const Settings &s, int siglen, unsigned char *sigptr) {
    const auto size = static_cast<uint16_t>(s.arsize);
    const auto hibyte = static_cast<unsigned char>(size / 256);
    const auto lowbyte = static_cast<unsigned char>(size % 256);
    std::memset(sigptr, 0, size);
    std::memcpy(sigptr, s.sig, static_cast<std::size_t>(siglen) + 1);
    sigptr[siglen + 1] = hibyte;
    sigptr[siglen + 2] = lowbyte;
    sigptr[siglen + 3] = s.user_data_flag;
    sigptr[siglen + 4] = kArrayVersion;
}

}  // namespace hdrgen
