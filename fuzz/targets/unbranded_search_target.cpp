// Search for arrays never branded target.  Input: the file's length word
// (256 + u32 % 70000, so that files cross the search's first 64 KiB read),
// a flags byte, the planted array's offset word, its signature length byte
// (8 + byte % 33), its size word and its flag byte, then the bytes that fill
// the file, repeated.
//
// Flag bit 0 plants an array as hdrgen writes it (the byte before it a
// zero): the search must find it, with its signature.  In every file the
// search must find exactly what a direct reading of every position in
// memory finds: for each terminator, the longest signature before it whose
// array is exactly a generated one and lies at or after offset 256.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "davod/unbranded_search.h"
#include "failure.h"
#include "fuzz_input.h"
#include "lib/record_layout.h"
#include "lib/unbranded_array.h"
#include "morvex.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {
namespace {

bool printable(unsigned char c) { return c >= 32 && c <= 126; }

// Whether an array of siglen characters at offset is exactly a generated
// one, its user area taken from its flag and size, read from memory.
bool generated(const std::vector<unsigned char> &file, size_t offset, int siglen) {
    const unsigned char *a = file.data() + offset;
    const size_t size = (size_t{a[siglen + 1]} << 8) | a[siglen + 2];
    const int user = a[siglen + 3] != 0 ? static_cast<int>(size) - BLK_RECORD_SIZE : 0;
    if (offset + size > file.size() || user < 0) {
        return false;
    }
    std::vector<unsigned char> copy(a, a + size);
    copy.resize(std::max<size_t>(size, blk_layout::kArrayHeaderRead), 0);
    return blk_array_unbranded(copy.data(), user) != 0;
}

std::vector<UnbrandedArray> direct(const std::vector<unsigned char> &file) {
    std::vector<UnbrandedArray> found;
    for (size_t e = 0; e + blk_layout::kArrayHeaderExtra <= file.size(); ++e) {
        if (file[e] != 0 || file[e + 3] > 1 || file[e + 4] != blk_layout::kArrayVersion) {
            continue;
        }
        int run = 0;
        while (run <= blk_layout::kMaxSignatureLength && e > static_cast<size_t>(run) &&
               printable(file[e - run - 1])) {
            ++run;
        }
        for (int siglen = std::min(run, blk_layout::kMaxSignatureLength);
             siglen >= blk_layout::kMinSignatureLength; --siglen) {
            const size_t offset = e - static_cast<size_t>(siglen);
            if (offset < static_cast<size_t>(blk_layout::kMinRecordOffset)) {
                break;
            }
            if (generated(file, offset, siglen)) {
                found.push_back({static_cast<int32_t>(offset),
                                 std::string(file.begin() + static_cast<long>(offset),
                                             file.begin() + static_cast<long>(e))});
                break;
            }
        }
    }
    return found;
}

}  // namespace

const char *unbranded_search_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const size_t length = 256 + in.u32() % 70000;
    const uint8_t flags = in.byte();
    const size_t at = in.u32() % length;
    const int siglen = 8 + in.byte() % 33;
    const uint16_t array_size = in.u16();
    const uint8_t flag = in.byte() & 1U;
    const std::vector<unsigned char> fill = in.rest();

    std::vector<unsigned char> file(length);
    for (size_t i = 0; i < length; ++i) {
        file[i] = fill.empty() ? static_cast<unsigned char>(i * 7) : fill[i % fill.size()];
    }
    // The planted array: at least its header, up to 400 bytes more.
    const size_t header = static_cast<size_t>(siglen) + blk_layout::kArrayHeaderExtra;
    const size_t made =
        std::max<size_t>(header, flag != 0 ? 17 + array_size % 400 : 16 + array_size % 30);
    const bool plant = (flags & 1U) != 0 && at >= 257 && at + made <= length;
    if (plant) {
        file[at - 1] = 0;
        for (int i = 0; i < siglen; ++i) {
            file[at + static_cast<size_t>(i)] =
                static_cast<unsigned char>('a' + (i * 5 + array_size) % 26);
        }
        std::fill(file.begin() + static_cast<long>(at + static_cast<size_t>(siglen)),
                  file.begin() + static_cast<long>(at + made), 0);
        blk_layout::put_array_fields(file.data() + at, siglen, static_cast<uint16_t>(made), flag);
    }

    const std::string path = scratch_path("unbranded");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file");
    }
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return failure("cannot open the scratch file");
    }
    std::vector<UnbrandedArray> found;
    const bool read = find_unbranded_arrays(f, static_cast<int32_t>(length), found);
    std::fclose(f);
    if (!read) {
        return failure("the search could not read a file of %zu bytes", length);
    }
    const std::vector<UnbrandedArray> expected = direct(file);
    if (found.size() != expected.size()) {
        return failure("the search found %zu arrays, a direct reading %zu", found.size(),
                       expected.size());
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].offset != expected[i].offset || found[i].signature != expected[i].signature) {
            return failure("array %zu: at %ld '%s', a direct reading: at %ld '%s'", i,
                           static_cast<long>(found[i].offset), found[i].signature.c_str(),
                           static_cast<long>(expected[i].offset), expected[i].signature.c_str());
        }
    }
    if (plant && std::none_of(found.begin(), found.end(), [&](const UnbrandedArray &a) {
            return a.offset == static_cast<int32_t>(at) &&
                   a.signature.size() == static_cast<size_t>(siglen);
        })) {
        return failure("the array planted at %zu (%d characters, %zu bytes) was not found", at,
                       siglen, made);
    }
    return nullptr;
}

}  // namespace morvex_fuzz
