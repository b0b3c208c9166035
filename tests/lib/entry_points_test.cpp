/*
 * Tests the library's entry points: the message text for each status from get_blk_err_msg, the
 * user area that blk_user_pointer finds in sig_array, and morvex, which checks a file against the
 * record held in the global sig_array. The EntryPoints fixture clears the first 64 bytes of
 * sig_array, zeroes blk_user_data_size and sets blkfunc to crc32, both before and after each test,
 * because all three are globals shared by every test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

TEST(Messages, EveryStatusHasItsText) {
    const struct {
        int num;
        const char *text;
    } cases[] = {
        {0, "No error"},
        {1, "No memory for buffer"},
        {2, "Error opening file"},
        {3, "No memory for file buffering"},
        {4, "File buffering failure"},
        {5, "Fseek error"},
        {6, "Error reading data block"},
        {7, "Invalid data block info"},
        {8, "Error reading file"},
        {9, "Error reading file"},
        {10, "Error reading file"},
        {11, "Check Value error"},
        {-1, "Check Value error"},
        {12, "File size error"},
        {-2, "File size error"},
        {13, "Invalid error number"},
        {14, "Invalid error number"},
        {-3, "Invalid error number"},
        {32767, "Invalid error number"},
        {-32768, "Invalid error number"},
    };
    // Statuses 8 to 10 share one text, 11 and -1 share the check value text, and 12 and -2 share
    // the size text. Any other number, from 13 up or from -3 down, gets "Invalid error number".
    for (const auto &c : cases) {
        EXPECT_STREQ(get_blk_err_msg(c.num), c.text) << c.num;
    }
}

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        memset(sig_array, 0, 64);  // the test globals define 64 bytes
        blk_user_data_size = 0;
        blkfunc = crc32;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(EntryPoints, UserPointerWithAndWithoutAUserArea) {
    int size = 42;
    // A blk_user_data_size of zero or less means there is no user area: null is returned and *size
    // is left at 42.
    for (int none : {0, -1, -32768}) {
        blk_user_data_size = none;
        EXPECT_EQ(blk_user_pointer(&size), nullptr);
        EXPECT_EQ(size, 42);
    }
    blk_user_data_size = 128;
    // With 128 bytes, the area starts 16 bytes into sig_array and size reports 128.
    EXPECT_EQ(blk_user_pointer(&size), sig_array + 16);
    EXPECT_EQ(size, 128);
}

TEST_F(EntryPoints, MorvexChecksTheFileAgainstItsOwnArray) {
    TempDir dir;
    const std::string path = dir.file("prog");
    write_file(path, random_bytes(9000, 8));
    brand_file(path, 4000);
    const Bytes file = read_file(path);

    // Loaded array: as in the file, except bytes the check must replace.
    memcpy(sig_array, file.data() + 4000, BLK_RECORD_SIZE);
    // Flipping byte 0 makes the loaded array differ from the file. morvex must still return 0 and
    // leave sig_array holding the record exactly as it lies at offset 4000.
    sig_array[0] ^= 0xFF;
    EXPECT_EQ(morvex(path.c_str(), 0), 0);
    EXPECT_EQ(0, memcmp(sig_array, file.data() + 4000, BLK_RECORD_SIZE));

    Bytes changed = file;
    changed[8000] ^= 1;
    write_file(path, changed);
    // One changed bit past the record makes the check fail with -1.
    EXPECT_EQ(morvex(path.c_str(), 8000), -1);
}

TEST_F(EntryPoints, MorvexOnAnUnbrandedArrayFails) {
    TempDir dir;
    const std::string path = dir.file("prog");
    write_file(path, random_bytes(9000, 8));
    // A signature-like array that was never branded from this file must fail. A missing file gives
    // status 2, "Error opening file".
    memcpy(sig_array, "chk_signature", 14);
    sig_array[15] = 18;
    sig_array[17] = 20;
    EXPECT_NE(morvex(path.c_str(), 8000), 0);
    EXPECT_EQ(morvex(dir.file("missing").c_str(), 8000), 2);
}

}  // namespace
