// Sum of the bytes as signed 8-bit numbers, modulo 2^32.
#include "morvex.h"

extern "C" unsigned long chksum8(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    const signed char *p = reinterpret_cast<const signed char *>(buf);
    for (int k = 0; k < count; ++k) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(p[k]));
    }
    return sum;
}
