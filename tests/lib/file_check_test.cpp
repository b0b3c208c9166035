/*
 * Runs calc_crc_file, the library's file check, once for each CPU level from cpu_levels(). SetUp
 * forces that level's features so each code path of the block functions is used, and TearDown
 * lifts the limit and resets blkfunc to crc32. The check helper zeroes value, then passes the
 * fixture's path, a record offset, a stream buffer size and the record buffer. The cases compare
 * the value with ref_file_value, verify branded files and show which record bytes count. They also
 * pin the status for bad offsets, bad sizes, missing files and files of 2 GiB or more, and check
 * blk_fsize on a file and a pipe.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "cpu_paths.h"
#include "morvex.h"
#include "record_fixture.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// Every case runs once for each set of CPU features that chooses different
// code for the block check functions on this machine.
class FileCheck : public ::testing::TestWithParam<CpuLevel> {
protected:
    // allowed masks the detected features; TearDown's ~0U removes the mask again.
    void SetUp() override { force_cpu_features(GetParam().allowed); }
    void TearDown() override {
        blkfunc = crc32;
        force_cpu_features(~0U);
    }

    // Checks the file at path with the record at offset; returns the status.
    int check(int32_t offset, uint16_t bufsize = 8000) {
        // Cleared before each call. Every failing case expects the call to leave 0xFFFFFFFF here,
        // so a stale value cannot pass.
        value = 0;
        return calc_crc_file(path.c_str(), offset, bufsize, &value, record);
    }

    TempDir dir;
    std::string path = dir.file("target.bin");
    uint32_t value = 0;
    // Receives the record as the check reads it from the file.
    unsigned char record[BLK_RECORD_SIZE] = {};
};

struct Layout {
    uint32_t offset;
    size_t size;
    const char *what;
};

// Record offsets that exercise every first-block length, a final block of
// exactly 512 bytes, and a large file.
const Layout kLayouts[] = {
    {256, 2000, "first block empty, record at index 256"},
    {257, 2000, "first block 2, record at index 255"},
    {259, 2000, "first block 6, record at index 253"},
    {260, 2000, "first block 4, record at index 256"},
    {767, 3000, "first block 514"},
    {256, 1536, "final block exactly 512 bytes"},
    {70001, 200003, "offset beyond 65535"},
};

// A record storing 0 passes only if the computed value happens to be 0. After the computed value
// is stored, the check must pass, and record must hold the file's own bytes.
TEST_P(FileCheck, ComputesTheReferenceValueAndVerifiesIt) {
    for (Fn fn : kAllFns) {
        blkfunc = library_fn(fn);
        for (const auto &l : kLayouts) {
            SCOPED_TRACE(std::string(fn_name(fn)) + ": " + l.what);
            Bytes bytes = random_bytes(l.size, l.offset);
            put_record(bytes, l.offset, 0);
            write_file(path, bytes);
            const uint32_t expected = ref_file_value(fn, bytes, l.offset);
            EXPECT_EQ(check(static_cast<int32_t>(l.offset)), expected == 0 ? 0 : -1);
            EXPECT_EQ(value, expected);

            put_record(bytes, l.offset, expected);
            write_file(path, bytes);
            EXPECT_EQ(check(static_cast<int32_t>(l.offset)), 0);
            EXPECT_EQ(value, expected);
            EXPECT_EQ(0, memcmp(record, bytes.data() + l.offset, BLK_RECORD_SIZE));
        }
    }
}

TEST_P(FileCheck, StoredValueBytesDoNotCountButEveryOtherByteDoes) {
    const uint32_t offset = 1000;
    Bytes bytes = random_bytes(5000, 11);
    write_file(path, bytes);
    const uint32_t branded = brand_file(path, offset);
    bytes = read_file(path);

    // The value bytes at offset..offset+3 do not enter the computation, so value stays branded.
    // The stored value no longer matches it, however, so the status is -1.
    for (uint32_t i = 0; i < 4; ++i) {
        Bytes changed = bytes;
        changed[offset + i] ^= 0x5A;
        write_file(path, changed);
        EXPECT_EQ(check(offset), -1) << "stored value byte " << i;
        EXPECT_EQ(value, branded);
    }
    // fsize, its low byte included, is compared before any block is read.
    for (uint32_t i = 4; i < 8; ++i) {
        Bytes changed = bytes;
        changed[offset + i] ^= 0x01;
        write_file(path, changed);
        EXPECT_EQ(check(offset), -2) << "fsize byte " << i - 4;
        EXPECT_EQ(value, 0xFFFFFFFFU);
    }
    // Bytes before the record, after it, past the record's fields (offset+12 and +15) and at the
    // file's end each change the value.
    for (uint32_t pos : {0U, 1U, 255U, offset - 1, offset + 12, offset + 15, 4095U, 4999U}) {
        Bytes changed = bytes;
        changed[pos] ^= 0x01;
        write_file(path, changed);
        EXPECT_EQ(check(offset), -1) << "byte " << pos;
        EXPECT_NE(value, branded);
    }
}

TEST_P(FileCheck, RecordInTheFinalBlockCountsItsOwnValue) {
    // The file ends 100 bytes after the record: the record lies in the final
    // block, which is never zeroed, so a stored value changes the result.
    const uint32_t offset = 1300;
    Bytes bytes = random_bytes(1400, 5);
    put_record(bytes, offset, 0);
    write_file(path, bytes);
    // Only the value is used here; the status of this first run is ignored.
    check(offset);
    const uint32_t first = value;
    EXPECT_EQ(first, ref_file_value(Fn::crc32, bytes, offset));
    put_record(bytes, offset, first);
    write_file(path, bytes);
    EXPECT_EQ(check(offset), -1);
    EXPECT_NE(value, first);
}

TEST_P(FileCheck, RefusesRecordsThatDoNotFitTheFile) {
    struct Case {
        int32_t caller_offset;
        uint32_t record_offset;  // stored in the record when it fits the file
        int status;
        const char *what;
    };
    // An offset that is zero, negative or leaves fewer than 16 bytes is refused: 7, or 6 for 2990,
    // where the 16-byte read runs past the 3000-byte end. The record's own offset field must also
    // be at least 256 and leave 4 bytes in the file, as the cases 255 and 2998 show.
    const Case cases[] = {
        {0, 0, 7, "offset 0"},
        {-5, 0, 7, "negative offset"},
        {3000, 0, 7, "offset equal to the length"},
        {3001, 0, 7, "offset past the end"},
        {2990, 0, 6, "fewer than 16 record bytes"},
        {100, 100, 7, "record offset below 256"},
        {255, 255, 7, "record offset 255"},
        {12, 12, 7, "record offset 12"},
        {1000, 5, 7, "record offset below 10"},
        {1000, 2998, 7, "record offset leaves fewer than 4 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = random_bytes(3000, 9);
        // A record is written only where all 16 bytes fit. Other cases keep the random bytes.
        if (c.caller_offset > 0 && c.caller_offset + 16 <= 3000) {
            put_record(bytes, static_cast<uint32_t>(c.caller_offset), 0);
            // Store the offset the case names in the record's offset field.
            const uint32_t o = c.record_offset;
            for (int i = 0; i < 4; ++i) {
                bytes[static_cast<size_t>(c.caller_offset) + 8 + static_cast<size_t>(i)] =
                    static_cast<unsigned char>(o >> (8 * i));
            }
        }
        write_file(path, bytes);
        EXPECT_EQ(check(c.caller_offset), c.status);
        EXPECT_EQ(value, 0xFFFFFFFFU);
    }
}

TEST_P(FileCheck, FsizeEqualToTheLengthIsASizeError) {
    Bytes bytes = random_bytes(3000, 2);
    put_record(bytes, 500, 0);
    bytes[504] = static_cast<unsigned char>(3000 & 0xFF);  // fsize = length, not length - 1
    write_file(path, bytes);
    // The size error comes before any block is read, so value keeps the failure value 0xFFFFFFFF.
    EXPECT_EQ(check(500), -2);
    EXPECT_EQ(value, 0xFFFFFFFFU);
}

TEST_P(FileCheck, MissingFileIsAnOpenError) {
    EXPECT_EQ(check(300), 2);
    EXPECT_EQ(value, 0xFFFFFFFFU);
}

TEST_P(FileCheck, StreamBufferSizeIsClampedAndDoesNotChangeTheResult) {
    write_file(path, random_bytes(40000, 4));
    const uint32_t branded = brand_file(path, 20000);
    // Sizes from 0 to 65535, including sizes below 512 and above 30000, must all verify with the
    // same value.
    for (uint16_t size : {0, 100, 512, 8000, 30000, 30001, 65535}) {
        EXPECT_EQ(check(20000, size), 0) << size;
        EXPECT_EQ(value, branded);
    }
}

TEST_P(FileCheck, FilesOf2GiBOrMoreAreRefused) {
    write_file(path, {});
    std::error_code ec;
    // A sparse file 1000 bytes past 2 GiB is refused with 7, the same status as a bad offset. The
    // test is skipped where the resize fails.
    std::filesystem::resize_file(path, 0x80000000ULL + 1000U, ec);
    if (ec) {
        GTEST_SKIP() << "no sparse files here";
    }
    EXPECT_EQ(check(1000), 7);
    EXPECT_EQ(value, 0xFFFFFFFFU);
}

#ifndef _WIN32
// A stream with no position, such as a pipe, has no length to tell.
TEST(Fsize, StreamWithoutAPositionHasNoLength) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *in = fdopen(fds[0], "rb");
    ASSERT_NE(in, nullptr);
    // A pipe cannot seek, so blk_fsize reports -1.
    EXPECT_EQ(blk_fsize(in), -1);
    std::fclose(in);
    close(fds[1]);
}
#endif

// Each instance is named after its CPU level, so a failure names the path that broke.
INSTANTIATE_TEST_SUITE_P(Paths, FileCheck, ::testing::ValuesIn(cpu_levels()),
                         [](const ::testing::TestParamInfo<CpuLevel> &level) {
                             return level.param.name;
                         });

TEST(BlkFsize, MeasuresAndKeepsThePosition) {
    TempDir dir;
    const std::string path = dir.file("f");
    write_file(path, random_bytes(1234, 1));
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, 100, SEEK_SET), 0);
    // blk_fsize reports the whole length, 1234, measured from the end, and then puts the stream
    // back at 100.
    EXPECT_EQ(blk_fsize(f), 1234);
    EXPECT_EQ(ftell(f), 100);
    fclose(f);
}

}  // namespace
