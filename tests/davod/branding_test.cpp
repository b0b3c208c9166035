// The branding in process: where a record can lie, and the paths that the
// command line cannot reach (a failing computing pass, a file of 2 GiB).
#include "davod/branding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "davod/settings.h"
#include "davod/signature_search.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::read_file;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

struct LayoutCase {
    int32_t length;
    int32_t offset;
    bool ok;
    const char *message;
};

TEST(RecordLayout, AcceptsOnlyRecordsThatVerify) {
    const LayoutCase cases[] = {
        {-1, 1000, false, "Error, file too large: a check record needs a file below 2 GiB.\n"},
        {4000, 255, false,
         "Error, signature array at offset 255: a check record needs offset 256 or more.\n"},
        {4000, 10, false,
         "Error, signature array at offset 10: a check record needs offset 256 or more.\n"},
        {512, 256, false,
         "Error, signature array at offset 256 too near the end of the file: 256 bytes from "
         "there, more than 256 needed.\n"},
        {513, 256, true, ""},
        {516, 259, false,
         "Error, signature array at offset 259 too near the end of the file: 257 bytes from "
         "there, more than 259 needed.\n"},
        {519, 259, true, ""},
        {767 + 258, 767, false,
         "Error, signature array at offset 767 too near the end of the file: 258 bytes from "
         "there, more than 259 needed.\n"},
        {767 + 260, 767, true, ""},
        {INT32_MAX, 70000, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.offset));
        ::testing::internal::CaptureStdout();
        const bool ok = check_record_layout(c.length, c.offset);
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(ok, c.ok);
    }
}

// Runs davod_file on a target in process with the settings of a plain run.
class BrandInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        set_defaults(run);
        run.siglen = static_cast<uint16_t>(kDefaultSig.size());
        run.sig_hdr_len = static_cast<int16_t>(run.siglen + 5);
        std::snprintf(run.target_file, sizeof run.target_file, "%s", path.c_str());
        run.target_path = path;
    }
    void TearDown() override { blkfunc = crc32; }

    int brand(std::string &out) {
        ::testing::internal::CaptureStdout();
        FILE *stream = std::fopen(path.c_str(), "r+b");
        EXPECT_NE(stream, nullptr);
        struct novblk record = {};
        const int result = davod_file(run, stream, 1000, &record);
        std::fclose(stream);
        std::fflush(stdout);
        out = ::testing::internal::GetCapturedStdout();
        return result;
    }

    TempDir dir;
    std::string path = dir.file("prog");
    Settings run;
};

// A computing pass that fails after part of the file, leaving a running
// value that is not the file's check value.
int failing_pass(const char *, int32_t, uint16_t, blk_check_fn, uint32_t *crcp, unsigned char *) {
    *crcp = 0x12345678U;
    return 9;
}

TEST_F(BrandInProcess, FailedComputingPassStoresNoValue) {
    for (const int16_t verify : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(verify);
        run.verify_flag = verify;
        const Bytes before = default_target();
        write_file(path, before);
        run.file_check = failing_pass;
        std::string out;
        EXPECT_EQ(brand(out), -3);
        EXPECT_EQ(out,
                  "Calculating Check Value for file..\n"
                  "Warning unexpected error in check value calculation(9) \n");
        // The record with value 0 stays; the value in hand is never written.
        Bytes expected = before;
        struct novblk rec = {0, 3999, 1000, 0, 0};
        blk_record_encode(&rec, expected.data() + 1000);
        EXPECT_EQ(read_file(path), expected);
    }
}

TEST_F(BrandInProcess, SucceedsWithTheLibraryPasses) {
    write_file(path, default_target());
    std::string out;
    EXPECT_EQ(brand(out), 0);
    EXPECT_EQ(out,
              "Calculating Check Value for file..\nUpdating Check Value in file.\n"
              "Verifying Check Value for file..\nFile (" +
                  path + ") successfully updated. \n");
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    blkfunc = run.block_fn;
    EXPECT_EQ(calc_crc_file(path.c_str(), 1000, 8000, &value, record), 0);
}

// Passes of the library counted, for the runs that take the value from the
// search.
int passes = 0;

int counted_pass(const char *name, int32_t offset, uint16_t bufsize, blk_check_fn fn,
                 uint32_t *crcp, unsigned char *record) {
    ++passes;
    return morvex_common::tool_file_check(name, offset, bufsize, fn, crcp, record);
}

struct SeenCase {
    size_t length;
    uint32_t offset;
    uint16_t array_size;
    const char *user_string;
};

// The value the search kept, carried to the file as branded, is the one a
// computing pass finds: the same bytes written, with one pass fewer, for the
// record in every phase of the blocks, a user area, an array near the end
// and a target of several search chunks.
TEST_F(BrandInProcess, ValueFromTheSearchIsTheComputingPasses) {
    const SeenCase cases[] = {
        {4000, 1000, 18, ""},
        {4000, 256, 18, ""},
        {4000, 257, 18, ""},
        {4000, 258, 18, ""},
        {4000, 771, 60, "user text"},
        {1300, 1000, 40, ""},
        {3 * kSearchChunk + 77, 2 * kSearchChunk - 5, 300, "spans two chunks"},
    };
    for (const char *fn : {"crc32", "chksum8"}) {
        run.block_fn = std::string(fn) == "crc32" ? crc32 : chksum8;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(fn) + " length " + std::to_string(c.length) + " offset " +
                         std::to_string(c.offset));
            const Bytes target = make_target(
                c.length, c.offset, make_array(kDefaultSig, c.array_size, c.user_string[0] != 0));
            std::snprintf(run.user_string, sizeof run.user_string, "%s", c.user_string);
            run.user_data_given = c.user_string[0] != 0 ? 1 : 0;
            Bytes branded[2];
            for (const bool from_search : {false, true}) {
                write_file(path, target);
                passes = 0;
                run.file_check = counted_pass;
                FILE *stream = std::fopen(path.c_str(), "r+b");
                ASSERT_NE(stream, nullptr);
                const SearchOutcome seen = search_target(run, stream);
                ASSERT_EQ(seen.count, 1);
                struct novblk record = {};
                ::testing::internal::CaptureStdout();
                const int result = davod_file(run, stream, static_cast<int32_t>(c.offset), &record,
                                              from_search ? &seen.value : nullptr);
                std::fclose(stream);
                (void)::testing::internal::GetCapturedStdout();
                EXPECT_EQ(result, 0);
                EXPECT_EQ(passes, from_search ? 1 : 2);
                branded[from_search ? 1 : 0] = read_file(path);
            }
            EXPECT_EQ(branded[1], branded[0]);
        }
    }
}

// A search that left part of the file out keeps no value: the computing
// pass runs.
TEST(SearchValue, KeepsNothingPastAGap) {
    const Bytes bytes = filler(5000, 'c', 7);
    SearchValue value(crc32);
    value.feed(bytes.data(), 0, 2000);
    value.feed(bytes.data() + 1500, 1500, 1000);  // a rewind: counted once
    EXPECT_TRUE(value.kept(crc32));
    EXPECT_FALSE(value.kept(chksum8));
    value.feed(bytes.data() + 2600, 2600, 2400);  // 2500 .. 2600 never seen
    EXPECT_FALSE(value.kept(crc32));
    EXPECT_FALSE(SearchValue(chksum32).kept(chksum32));
}

TEST_F(BrandInProcess, FileOf2GiBIsLeftAlone) {
    write_file(path, default_target());
    const auto big = static_cast<std::uintmax_t>(INT32_MAX) + 1000;
    std::filesystem::resize_file(path, big);  // sparse: nothing is stored
    std::string out;
    EXPECT_EQ(brand(out), -2);
    EXPECT_EQ(out, "Error, file too large: a check record needs a file below 2 GiB.\n");
    EXPECT_EQ(std::filesystem::file_size(path), big);
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes head(4000);
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
    std::fclose(f);
    EXPECT_EQ(head, default_target());
}

}  // namespace
