// File check target.  Input: a control byte, the stream buffer size (2
// bytes), an offset (4 bytes), a record offset shift (1 byte), then the file.
//
// Control byte: bits 0-1 choose the block function (3 counts as crc32);
// bit 2 checks through morvex() with the offset in sig_array instead of
// through calc_crc_file(); bit 5 takes the offset as it stands, otherwise it
// is brought into 0..file length; bits 3-4 choose how much of a valid record
// the file gets at the offset before the check:
//   0  none, the bytes as given;
//   1  fsize and offset fields that fit the file, the stored value as given;
//   2  as 1, with the stored value that the reference computes;
//   3  as 2, with the record's own offset field moved by the shift byte.
#include <cstring>
#include <vector>

#include "failure.h"
#include "fuzz_input.h"
#include "morvex.h"
#include "reference_checks.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {

namespace {

using morvex_test::Fn;
using morvex_test::library_fn;

void store_le32(std::vector<unsigned char> &file, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

}  // namespace

const char *file_check_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.byte();
    const uint16_t bufsize = in.u16();
    const uint32_t raw_offset = in.u32();
    const auto shift = static_cast<int8_t>(in.byte());
    std::vector<unsigned char> file = in.rest();

    const Fn fn = (control & 3U) == 1   ? Fn::chksum8
                  : (control & 3U) == 2 ? Fn::chksum32
                                        : Fn::crc32;
    const bool through_morvex = (control & 4U) != 0;
    const unsigned record_mode = (control >> 3) & 3U;
    const auto offset = (control & 0x20U) != 0
                            ? static_cast<int32_t>(raw_offset)
                            : static_cast<int32_t>(raw_offset % (file.size() + 1));

    if (record_mode != 0 && offset > 0 && static_cast<size_t>(offset) + 16 <= file.size()) {
        const auto at = static_cast<size_t>(offset);
        store_le32(file, at + 4, static_cast<uint32_t>(file.size() - 1));
        store_le32(file, at + 8, static_cast<uint32_t>(offset));
        if (record_mode >= 2) {
            if (record_mode == 3) {
                store_le32(file, at + 8, static_cast<uint32_t>(offset + shift));
            }
            store_le32(file, at, 0);
            const morvex_test::RefFileCheck first = morvex_test::ref_file_check(fn, file, offset);
            store_le32(file, at, first.value);
        }
    }

    const std::string path = scratch_path("target");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file %s", path.c_str());
    }
    const morvex_test::RefFileCheck want = morvex_test::ref_file_check(fn, file, offset);

    blkfunc = library_fn(fn);
    unsigned char before[BLK_RECORD_SIZE];
    unsigned char record[BLK_RECORD_SIZE];
    uint32_t value = 0x12345678U;
    int status = 0;
    if (through_morvex) {
        memset(sig_array, 0xA5, BLK_RECORD_SIZE);
        for (size_t i = 0; i < 4; ++i) {
            sig_array[8 + i] = static_cast<unsigned char>(static_cast<uint32_t>(offset) >> (8 * i));
        }
        memcpy(before, sig_array, BLK_RECORD_SIZE);
        status = morvex(path.c_str(), bufsize);
        memcpy(record, sig_array, BLK_RECORD_SIZE);
    } else {
        memset(record, 0xA5, BLK_RECORD_SIZE);
        memcpy(before, record, BLK_RECORD_SIZE);
        status = calc_crc_file(path.c_str(), offset, bufsize, &value, record);
    }

    if (status != want.status) {
        return failure("%s, offset %d, %zu bytes: status %d, expected %d", morvex_test::fn_name(fn),
                       static_cast<int>(offset), file.size(), status, want.status);
    }
    if (!through_morvex && value != want.value) {
        return failure("%s, offset %d, %zu bytes, status %d: value %08x, expected %08x",
                       morvex_test::fn_name(fn), static_cast<int>(offset), file.size(), status,
                       static_cast<unsigned>(value), static_cast<unsigned>(want.value));
    }
    for (size_t i = 0; i < BLK_RECORD_SIZE; ++i) {
        const unsigned char expected =
            i < want.record_bytes ? file[static_cast<size_t>(offset) + i] : before[i];
        if (record[i] != expected) {
            return failure("offset %d, %zu bytes, status %d: record byte %zu is %u, expected %u",
                           static_cast<int>(offset), file.size(), status, i, record[i], expected);
        }
    }
    return nullptr;
}

}  // namespace morvex_fuzz
