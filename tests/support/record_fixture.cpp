/*
 * Builds test files that carry a check record. put_record encodes a record describing the whole
 * file at an offset, and brand_file stores that record twice around a library computation.
 * mark_note lays out one 32-byte note with fields in a chosen byte order.
 */
#include "record_fixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "morvex.h"

namespace morvex_test {

void put_record(Bytes &bytes, uint32_t offset, uint32_t crc) {
    struct novblk rec = {};
    rec.crc = crc;
    // The stored size is the file size minus one, so a 100-byte file records 99; ref_file_check
    // accepts a record only when fsize + 1 equals the size.
    rec.fsize = static_cast<uint32_t>(bytes.size() - 1);
    rec.offset = static_cast<int32_t>(offset);
    blk_record_encode(&rec, bytes.data() + offset);
}

uint32_t brand_file(const std::string &path, uint32_t offset) {
    Bytes bytes = read_file(path);
    if (offset + BLK_RECORD_SIZE > bytes.size()) {
        throw std::runtime_error("record does not fit " + path);
    }
    // The record is first stored with value 0, so calc_crc_file reads the record exactly as it
    // will stay except for its value; the computed value is then written over that 0.
    put_record(bytes, offset, 0);
    write_file(path, bytes);
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    calc_crc_file(path.c_str(), static_cast<int32_t>(offset), 13000, &value, record);
    put_record(bytes, offset, value);
    write_file(path, bytes);
    return value;
}

Bytes mark_note(uint32_t type, const char *desc, bool big_endian, uint32_t namesz,
                const char *name) {
    Bytes b(32, 0);
    // Header fields are namesz, a descriptor size of 12 and type, each packed as four bytes in the
    // chosen order; the name is copied to byte 12 and desc to byte 20.
    const uint32_t fields[3] = {namesz, 12, type};
    for (size_t f = 0; f < 3; ++f) {
        for (size_t i = 0; i < 4; ++i) {
            const size_t shift = big_endian ? 24 - 8 * i : 8 * i;
            b[4 * f + i] = static_cast<unsigned char>(fields[f] >> shift);
        }
    }
    std::copy(name, name + std::strlen(name), b.begin() + 12);
    std::copy(desc, desc + std::strlen(desc), b.begin() + 20);
    return b;
}

}  // namespace morvex_test
