// blkcheck's record scan and verdict target.  Input: a control byte, the
// scan's read size (1 byte), an offset word, a parameter word, then the file.
//
// Control byte: bits 0-1 name the function blkcheck is given (0 none, 1
// crc32, 2 chksum8, 3 chksum32); bits 2-3 choose the function a branding
// uses (0 and 3 crc32, 1 chksum8, 2 chksum32); bits 4-6 what is done to the
// file before the check:
//   0, 6, 7  nothing, the bytes as given;
//   1  branded at the offset (256 + offset word % what fits);
//   2  branded, then the byte at the parameter word (modulo the length, moved
//      out of the record) changed;
//   3  branded, then cut short by 1 + parameter % 64 bytes;
//   4  branded, then extended by 1 + parameter % 64 zero bytes;
//   5  record fields that fit the file, the stored value as given.
// A read size byte of 0 scans with blkcheck's own read size.
//
// The windows the scan finds must be those a direct reading of every
// position gives, whatever the read size; the verdict must be the one the
// reference file check gives for those windows; and a branded file must be
// unchanged, a changed one changed, a cut or extended one must show its
// record as a misfit.
#include <cstdio>
#include <vector>

#include "blkcheck/verify.h"
#include "common/block_functions.h"
#include "common/record_scan.h"
#include "failure.h"
#include "fuzz_input.h"
#include "morvex.h"
#include "reference_checks.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {

namespace {

using morvex_test::Fn;

constexpr size_t kRecord = 16;
constexpr size_t kMinOffset = 256;

uint32_t le32(const std::vector<unsigned char> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void store_le32(std::vector<unsigned char> &b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// Record fields that fit a file of the vector's length: value 0, fsize,
// offset, zero first_pt and bufsize.
void put_fields(std::vector<unsigned char> &file, size_t at) {
    store_le32(file, at + 4, static_cast<uint32_t>(file.size() - 1));
    store_le32(file, at + 8, static_cast<uint32_t>(at));
    for (size_t i = 12; i < kRecord; ++i) {
        file[at + i] = 0;
    }
}

// Every window read straight from the bytes: a record's offset field holds
// its own position; its fsize field fits the file (exact), or claims a
// length that at least holds the record, with first_pt and bufsize zero
// (misfit).
morvex_common::RecordWindows direct_windows(const std::vector<unsigned char> &file) {
    morvex_common::RecordWindows w;
    for (size_t p = kMinOffset; p + kRecord <= file.size(); ++p) {
        if (le32(file, p + 8) != p) {
            continue;
        }
        const uint64_t claimed = uint64_t{le32(file, p + 4)} + 1;
        if (claimed == file.size()) {
            w.exact.push_back(static_cast<int32_t>(p));
        } else if (le32(file, p + 12) == 0 && claimed >= p + kRecord) {
            w.misfit.push_back(static_cast<int32_t>(p));
        }
    }
    return w;
}

Fn fn_of(const blkcheck::CheckFunction *f) {
    return f->fn == chksum8 ? Fn::chksum8 : f->fn == chksum32 ? Fn::chksum32 : Fn::crc32;
}

// The verdict the reference file check gives for the windows.
blkcheck::Outcome expected_outcome(const std::vector<unsigned char> &file,
                                   const morvex_common::RecordWindows &w,
                                   const blkcheck::CheckFunction *named) {
    blkcheck::Outcome out;
    for (const int32_t offset : w.exact) {
        for (const blkcheck::CheckFunction &f : morvex_common::block_functions()) {
            if (named != nullptr && named != &f) {
                continue;
            }
            const int status = morvex_test::ref_file_check(fn_of(&f), file, offset).status;
            if (status == 0) {
                return {blkcheck::kUnchanged, &f, offset, 0};
            }
            if (status > 0) {
                return {blkcheck::kNoRecord, nullptr, offset, status};
            }
            if (out.verdict == blkcheck::kNoRecord) {
                out = {blkcheck::kChanged, nullptr, offset, status};
            }
        }
    }
    if (out.verdict == blkcheck::kNoRecord && !w.misfit.empty()) {
        out = {blkcheck::kChanged, nullptr, w.misfit.front(), BLK_ERR_FILE_SIZE};
    }
    return out;
}

bool contains(const std::vector<int32_t> &v, size_t x) {
    for (const int32_t e : v) {
        if (static_cast<size_t>(e) == x) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char *blkcheck_scan_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.byte();
    const uint8_t chunk_byte = in.byte();
    const uint16_t offset_word = in.u16();
    const uint16_t param = in.u16();
    std::vector<unsigned char> file = in.rest();

    const auto functions = morvex_common::block_functions();
    const blkcheck::CheckFunction *named =
        (control & 3U) == 0 ? nullptr : &functions[(control & 3U) - 1];
    const unsigned brand_choice = (control >> 2) & 3U;
    const blkcheck::CheckFunction &brand_fn = functions[brand_choice == 3 ? 0 : brand_choice];
    const bool room = file.size() >= kMinOffset + kRecord;
    unsigned mode = (control >> 4) & 7U;
    if (mode > 5 || !room) {
        mode = 0;
    }
    const size_t offset =
        room ? kMinOffset + offset_word % (file.size() - kMinOffset - kRecord + 1) : kMinOffset;
    const size_t chunk = chunk_byte == 0 ? morvex_common::kScanChunk : chunk_byte;

    size_t changed_at = 0;
    if (mode != 0) {
        put_fields(file, offset);
        store_le32(file, offset, 0);
        if (mode != 5) {
            store_le32(
                file, offset,
                morvex_test::ref_file_value(fn_of(&brand_fn), file, static_cast<uint32_t>(offset)));
        }
        if (mode == 2) {
            changed_at = param % file.size();
            if (changed_at >= offset && changed_at < offset + kRecord) {
                changed_at -= kRecord;
            }
            file[changed_at] ^= static_cast<unsigned char>(1U + param % 255U);
        } else if (mode == 3) {
            file.resize(file.size() - 1 - param % 64U);
        } else if (mode == 4) {
            file.resize(file.size() + 1 + param % 64U, 0);
        }
    }

    const std::string path = scratch_path("blkcheck");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file %s", path.c_str());
    }
    morvex_common::RecordWindows found;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return failure("cannot open the scratch file %s", path.c_str());
    }
    const bool read_ok =
        morvex_common::scan_record_windows(f, static_cast<int32_t>(file.size()), found, chunk);
    fclose(f);
    if (!read_ok) {
        return failure("%zu bytes: the scan reports a read error", file.size());
    }
    const morvex_common::RecordWindows want = direct_windows(file);
    if (found.exact != want.exact || found.misfit != want.misfit) {
        return failure(
            "%zu bytes, read size %zu: %zu exact and %zu misfit windows found, "
            "expected %zu and %zu",
            file.size(), chunk, found.exact.size(), found.misfit.size(), want.exact.size(),
            want.misfit.size());
    }

    const blkcheck::Outcome got = blkcheck::judge(path, found, named);
    const blkcheck::Outcome expected = expected_outcome(file, want, named);
    if (got.verdict != expected.verdict || got.offset != expected.offset ||
        got.status != expected.status || got.function != expected.function) {
        return failure("%zu bytes: verdict %d at offset %d (status %d), expected %d at %d (%d)",
                       file.size(), static_cast<int>(got.verdict), static_cast<int>(got.offset),
                       got.status, static_cast<int>(expected.verdict),
                       static_cast<int>(expected.offset), expected.status);
    }

    // What a user relies on, whatever the windows' rules.
    const bool named_brand_fn = named == nullptr || named == &brand_fn;
    const size_t t = (offset - kMinOffset) % 512;
    const bool value_zeroed = file.size() - offset > kMinOffset + t % 4;
    if (mode == 1 && named_brand_fn && value_zeroed && got.verdict != blkcheck::kUnchanged) {
        return failure("branded at %zu with %s, %zu bytes: not unchanged", offset, brand_fn.name,
                       file.size());
    }
    if (mode == 2 && named == &brand_fn && value_zeroed && found.exact.size() == 1 &&
        (got.verdict != blkcheck::kChanged || got.status != BLK_ERR_CHECK_VALUE)) {
        return failure("branded at %zu, byte %zu changed: verdict %d status %d", offset, changed_at,
                       static_cast<int>(got.verdict), got.status);
    }
    if ((mode == 3 || mode == 4) && offset + kRecord <= file.size() &&
        (!contains(found.misfit, offset) || got.verdict == blkcheck::kNoRecord)) {
        return failure("branded at %zu, now %zu bytes: the record is no misfit", offset,
                       file.size());
    }
    return nullptr;
}

}  // namespace morvex_fuzz
