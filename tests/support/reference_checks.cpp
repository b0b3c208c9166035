/*
 * Gives plain reference forms of the three block check functions and of a whole-file check.
 * ref_block dispatches by Fn, and ref_file_value feeds a file through it in 512-byte blocks with
 * the record bytes zeroed. ref_file_check validates the record's offset, length, size and index
 * before comparing its stored value.
 */
#include "reference_checks.h"

#include <algorithm>
#include <cstdint>

namespace morvex_test {

const char *fn_name(Fn fn) {
    switch (fn) {
        case Fn::crc32:
            return "crc32";
        case Fn::chksum8:
            return "chksum8";
        case Fn::chksum32:
            return "chksum32";
    }
    // Reached only for an Fn value outside the enum's three names.
    return "?";
}

blk_check_fn library_fn(Fn fn) {
    switch (fn) {
        case Fn::crc32:
            return crc32;
        case Fn::chksum8:
            return chksum8;
        case Fn::chksum32:
            return chksum32;
    }
    return nullptr;
}

uint32_t ref_crc32(const unsigned char *p, size_t n, uint32_t crc) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) {
            // For each of the 8 bits, the register shifts right and, when the dropped bit was 1,
            // is XORed with the reflected CRC-32 polynomial.
            crc = (crc & 1U) ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
        }
    }
    return crc;
}

uint32_t ref_chksum8(const unsigned char *p, size_t n, uint32_t sum) {
    for (size_t i = 0; i < n; ++i) {
        // Each byte counts as signed, so 0xFF adds 0xFFFFFFFF, which subtracts 1 modulo 2^32.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    }
    return sum;
}

uint32_t ref_chksum32(const unsigned char *p, size_t n, uint32_t sum) {
    size_t i = 0;
    // Whole 4-byte words are added as little-endian values; the 0 to 3 leftover bytes go through
    // ref_chksum8 as signed bytes.
    for (; i + 4 <= n; i += 4) {
        sum += static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) << 8 |
               static_cast<uint32_t>(p[i + 2]) << 16 | static_cast<uint32_t>(p[i + 3]) << 24;
    }
    return ref_chksum8(p + i, n - i, sum);
}

uint32_t ref_block(Fn fn, const unsigned char *p, size_t n, uint32_t value) {
    switch (fn) {
        case Fn::crc32:
            return ref_crc32(p, n, value);
        case Fn::chksum8:
            return ref_chksum8(p, n, value);
        case Fn::chksum32:
            return ref_chksum32(p, n, value);
    }
    return value;
}

uint32_t ref_file_value(Fn fn, const std::vector<unsigned char> &file, uint32_t idx) {
    const size_t size = file.size();
    // The first piece ends at pos = t + t % 4; for example, idx 259 gives t = 3 and pos 6, and idx
    // 1000 gives t = 232 and pos 232.
    const uint32_t t = (idx - 256) % 512;
    size_t pos = t + t % 4;
    uint32_t value = ref_block(fn, file.data(), pos, 0xFFFFFFFFU);
    // Full blocks: every 512-byte block that ends before the end of the file.
    while (pos + 512 < size) {
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(pos);
        std::vector<unsigned char> block(from, from + 512);
        // The five bytes from idx are zeroed only in a copy of the block that holds them, so the
        // file itself stays unchanged.
        if (idx >= pos && idx <= pos + 512) {
            const auto zero = block.begin() + static_cast<std::ptrdiff_t>(idx - pos);
            std::fill(zero, zero + 5, 0);
        }
        value = ref_block(fn, block.data(), 512, value);
        pos += 512;
    }
    // The tail, from pos to the end and at most 512 bytes, is taken as stored.
    return ref_block(fn, file.data() + pos, size - pos, value);
}

RefFileCheck ref_file_check(Fn fn, const std::vector<unsigned char> &file, int32_t offset) {
    RefFileCheck r;
    const int64_t size = static_cast<int64_t>(file.size());
    // Status 7 is returned for an offset outside the file and for files larger than INT32_MAX
    // bytes.
    if (offset <= 0 || offset >= size || size > INT32_MAX) {
        r.status = 7;
        return r;
    }
    const auto at = static_cast<size_t>(offset);
    // Counts how many of the 16 record bytes lie inside the file; fewer than 16 gives status 6.
    r.record_bytes = std::min<size_t>(16, file.size() - at);
    if (r.record_bytes < 16) {
        r.status = 6;
        return r;
    }
    auto le32 = [&](size_t i) {
        return static_cast<uint32_t>(file[i]) | static_cast<uint32_t>(file[i + 1]) << 8 |
               static_cast<uint32_t>(file[i + 2]) << 16 | static_cast<uint32_t>(file[i + 3]) << 24;
    };
    const uint32_t stored = le32(at);
    const uint32_t fsize = le32(at + 4);
    const auto idx = static_cast<int32_t>(le32(at + 8));
    // A size mismatch gives -2; a 100-byte file needs fsize 99.
    if (static_cast<int64_t>(fsize) + 1 != size) {
        r.status = -2;
        return r;
    }
    // A record needs room for the 256 bytes before it in its block and for
    // its stored value inside the file.
    if (idx < 256 || static_cast<int64_t>(idx) + 4 > size) {
        r.status = 7;
        return r;
    }
    r.value = ref_file_value(fn, file, static_cast<uint32_t>(idx));
    // The status is 0 on a match and -1 otherwise; r.value holds the computed value either way.
    r.status = r.value == stored ? 0 : -1;
    return r;
}

}  // namespace morvex_test
