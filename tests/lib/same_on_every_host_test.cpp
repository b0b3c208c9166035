// Synthetic files branded here must come out byte for byte as they do on
// x86-64 Linux, where the expected values below were taken: the check value
// and a digest of the whole branded file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// 64-bit FNV-1a, independent of the library's own functions.
uint64_t digest(const Bytes &bytes) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char b : bytes) {
        h = (h ^ b) * 1099511628211ULL;
    }
    return h;
}

struct Case {
    blk_check_fn fn;
    const char *name;
    uint32_t offset;
    size_t size;
    uint32_t seed;
    uint32_t value;
    uint64_t file_digest;
};

const Case kCases[] = {
    {crc32, "crc32", 256, 2000, 1, 0x71288E82U, 0xDF510E4E6CE6F7C6ULL},
    {crc32, "crc32", 767, 3001, 2, 0xE50743EEU, 0xC3F1BDDE452AD885ULL},
    {crc32, "crc32", 70001, 200003, 3, 0xA1D02C53U, 0x5F2F9177F86D5F3EULL},
    {chksum8, "chksum8", 259, 1536, 4, 0x476U, 0xEF4B18E1E56C3197ULL},
    {chksum8, "chksum8", 4000, 9000, 5, 0x13E9U, 0x8B401756D4451EACULL},
    {chksum8, "chksum8", 70001, 200003, 6, 0xFFFE1986U, 0xC2617A94A6536708ULL},
    {chksum32, "chksum32", 257, 2003, 7, 0xA34AFE67U, 0x3EEEC4551CF5C1A4ULL},
    {chksum32, "chksum32", 4001, 9002, 8, 0x819E8A87U, 0xE16DA8EB73EA4398ULL},
    {chksum32, "chksum32", 70001, 200003, 9, 0xCC252CCCU, 0x776FAD082B5C387ULL},
};

TEST(SameOnEveryHost, BrandedFilesMatchTheirX8664Twins) {
    TempDir dir;
    const std::string path = dir.file("synthetic.bin");
    auto *saved = blkfunc;
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(c.offset));
        blkfunc = c.fn;
        write_file(path, random_bytes(c.size, c.seed));
        const uint32_t value = brand_file(path, c.offset);
        const Bytes branded = read_file(path);
        EXPECT_EQ(value, c.value) << std::hex << "0x" << value;
        EXPECT_EQ(digest(branded), c.file_digest) << std::hex << "0x" << digest(branded);
    }
    blkfunc = saved;
}

}  // namespace
