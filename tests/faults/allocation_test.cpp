// Allocations that fail.  Test copies of a protected C program, of davod
// and of hdrgen carry an allocation wrapper (support/failing_alloc.c) that
// fails the request chosen by MORVEX_TEST_FAIL_ALLOC: SIZE, or SIZE:N for the
// N-th request of that size.  Each buffer's failure has its own status or message;
// davod never stores a check value that no file check computed, and a target
// refused before its record is written is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "davod/signature_search.h"
#include "fault_helpers.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// Sizes of the file check's buffers: the block buffer, and the stream
// buffers of a program's check of itself and of davod's two passes.
const std::string kBlockBuffer = "516";
const std::string kSelfCheckBuffer = "8000";
const std::string kComputeBuffer = "13000";
const std::string kVerifyBuffer = "12000";

// Runs argv in cwd with the chosen allocation failing; with_stderr: its
// standard error captured with its output.
RunResult run_failing(const std::vector<std::string> &argv, const std::string &cwd,
                      const std::string &choice, bool with_stderr = false) {
    set_env("MORVEX_TEST_FAIL_ALLOC", choice);
    RunResult r;
    try {
        r = with_stderr ? run_program_with_stderr(argv, cwd) : run_program(argv, cwd);
    } catch (...) {
        set_env("MORVEX_TEST_FAIL_ALLOC", "");
        throw;
    }
    set_env("MORVEX_TEST_FAIL_ALLOC", "");
    return r;
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The program checks its own file, which carries a hand-made array and no
// record: status 7 unless a buffer cannot be had first.
TEST(FileCheckAllocation, EachBufferHasItsOwnStatus) {
    const struct {
        std::string choice;
        std::string line;
    } cases[] = {
        {"", "status 7: Invalid data block info\n"},
        {kBlockBuffer, "status 1: No memory for buffer\n"},
        {kSelfCheckBuffer, "status 3: No memory for file buffering\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        const RunResult r = run_failing({SELFCHECK_FAILING_ALLOC}, "", c.choice);
        EXPECT_EQ(r.out, c.line + "user data (9 bytes): user data\n");
        EXPECT_EQ(r.exit_code, 1);
    }
}

#if defined(GUARD_SHORT_FAILING_ALLOC) && defined(GUARD_LONG_FAILING_ALLOC)
// The start-up guard may run before anything in the program has allocated:
// a module short enough to be read through the check's own window (256 KiB
// or less) is checked without a buffer, so no shortage of memory stops it; a
// longer one takes the buffers, and each failure has its status as in
// morvex().  The short program is stripped to stay short, but a sanitizer's
// code makes it long too: the file's length decides.
TEST(FileCheckAllocation, TheGuardTakesBuffersOnlyForALongModule) {
    const struct {
        std::string choice;
        std::string err;  // the guard's line after "PROGRAM: self-check failed: "
    } cases[] = {
        {"", ""},
        {kBlockBuffer, "No memory for buffer"},
        {kSelfCheckBuffer, "No memory for file buffering"},
    };
    for (const std::string program : {GUARD_SHORT_FAILING_ALLOC, GUARD_LONG_FAILING_ALLOC}) {
        const bool needs_buffers = std::filesystem::file_size(program) > std::uintmax_t{256} * 1024;
        for (const auto &c : cases) {
            SCOPED_TRACE(program + " " + c.choice);
            const RunResult r = run_failing({program}, "", c.choice, true);
            if (c.err.empty() || !needs_buffers) {
                EXPECT_EQ(r.out, "main ran\n");
                EXPECT_EQ(r.exit_code, 0);
            } else {
                EXPECT_EQ(r.out, program + ": self-check failed: " + c.err + "\n");
                EXPECT_EQ(r.exit_code, 3);
            }
        }
    }
}
#endif

const std::string kSig = "alloc_case_sig";
constexpr size_t kOffset = 1000;
constexpr size_t kSize = 4000;

class DavodAllocation : public ::testing::Test {
protected:
    RunResult davod(const std::string &choice, const std::vector<std::string> &extra = {},
                    const std::string &function = "crc32") {
        std::vector<std::string> argv = {DAVOD_FAILING_ALLOC, "prog", "/s=" + kSig,
                                         "/c=" + function};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run_failing(argv, dir.path(), choice);
    }
    void put_target(uint16_t array_size, bool user_area) {
        target_bytes = make_target(kSize, kOffset, kSig, array_size, user_area);
        write_file(target, target_bytes);
    }
    // The stored check value, little-endian.
    uint32_t stored_value() const {
        const Bytes now = read_file(target);
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(now[kOffset + i]) << (8 * i);
        }
        return v;
    }

    TempDir dir;
    std::string target = dir.file("prog");
    Bytes target_bytes;
};

// The copy works while nothing fails.
TEST_F(DavodAllocation, BrandsWhileNothingFails) {
    put_target(64, false);
    const RunResult r = davod("");
    EXPECT_TRUE(contains(r.out, "successfully updated")) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(stored_value(), 0U);
}

// A short file is read whole into a buffer of its length where one can be
// had; without it the verifying pass reads the file through the stream, and
// finds the same check value.
TEST_F(DavodAllocation, NoBufferForTheWholeFileGivesTheSameValue) {
    put_target(64, false);
    ASSERT_EQ(davod("").exit_code, 0);
    const uint32_t whole = stored_value();
    put_target(64, false);
    const RunResult r = davod(std::to_string(kSize));
    EXPECT_TRUE(contains(r.out, "successfully updated")) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(stored_value(), whole);
}

// A computing pass that fails for want of memory leaves no value to store:
// davod warns, stores nothing (the record keeps check value 0) and fails,
// with or without verification.  With chksum32: a branding for crc32 or
// chksum8 takes its value from the search and runs no computing pass.
TEST_F(DavodAllocation, NoCheckValueIsStoredWhenTheComputingPassHasNoBuffer) {
    const struct {
        std::string choice;
        int status;
    } cases[] = {
        // The first block buffer is davod's check of its own file.
        {kBlockBuffer + ":2", 1},
        {kComputeBuffer, 3},
    };
    for (const auto &c : cases) {
        for (const char *verify : {"", "/n"}) {
            SCOPED_TRACE(c.choice + " " + verify);
            put_target(64, false);
            const RunResult r = davod(c.choice, {verify}, "chksum32");
            EXPECT_TRUE(contains(r.out, "Warning unexpected error in check value calculation(" +
                                            std::to_string(c.status) + ") \n"))
                << r.out;
            EXPECT_FALSE(contains(r.out, "Updating Check Value")) << r.out;
            EXPECT_FALSE(contains(r.out, "successfully updated")) << r.out;
            EXPECT_TRUE(contains(r.out, "Exiting - operation not successful. \n")) << r.out;
            EXPECT_EQ(r.exit_code, 253);
            EXPECT_EQ(stored_value(), 0U);
        }
    }
}

// The block buffers: davod's check of its own file, then one per pass; a
// branding for crc32 takes its value from the search, so its verifying pass
// asks for the second, chksum32's for the third.
TEST_F(DavodAllocation, VerifyingPassWithoutABufferFails) {
    const std::string no_block =
        "Error 1 verifying check value \nStatus msg was \"No memory for "
        "buffer\" \nExiting - operation not successful. \n";
    const struct {
        std::string function;
        std::string choice;
        std::string lines;
    } cases[] = {
        {"crc32", kBlockBuffer + ":2", no_block},
        {"chksum32", kBlockBuffer + ":3", no_block},
        {"crc32", kVerifyBuffer,
         "Error 3 verifying check value \nStatus msg was \"No memory for file "
         "buffering\" \nExiting - operation not successful. \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function + " " + c.choice);
        put_target(64, false);
        const RunResult r = davod(c.choice, {}, c.function);
        EXPECT_TRUE(contains(r.out, "Verifying Check Value for file..\n" + c.lines)) << r.out;
        EXPECT_EQ(r.exit_code, 253);
    }
}

// No buffer for the search, no copy of the array, or no buffer for the user
// data: davod stops before anything is written.
TEST_F(DavodAllocation, NoMemoryForTheArrayOrTheUserDataLeavesTheTarget) {
    put_target(300, false);
    RunResult r = davod(std::to_string(kSearchChunk));
    EXPECT_TRUE(contains(r.out, "Error - Can't allocate " + std::to_string(kSearchChunk) +
                                    " bytes of memory.\n"
                                    "Signature string (" +
                                    kSig + ") not found.\n"))
        << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(target), target_bytes);

    r = davod("300");
    EXPECT_TRUE(contains(r.out,
                         "Signature found at offset 1000.\n"
                         "Error allocating 300 bytes of memory.\n"
                         "Error, signature array fails validity check (-2)\n"
                         "Exiting - operation not successful. \n"))
        << r.out;
    EXPECT_EQ(r.exit_code, 254);
    EXPECT_EQ(read_file(target), target_bytes);

    // 300 - 16 bytes of user space.
    put_target(300, true);
    r = davod("284", {"/us=user text"});
    EXPECT_TRUE(contains(r.out, "Error: [Out of memory in add_user_data()] Exiting...\n")) << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(target), target_bytes);
}

// No memory for the array (16 bytes more than the user area): hdrgen says so
// and leaves the earlier header, with no temporary file beside it.
TEST(HdrgenAllocation, NoMemoryForTheArrayLeavesTheEarlierHeader) {
    TempDir dir;
    const Bytes earlier = {'/', '*', ' ', 'o', 'l', 'd', ' ', '*', '/', '\n'};
    write_file(dir.file("sig.h"), earlier);
    const RunResult r = run_failing(
        {HDRGEN_FAILING_ALLOC, "Brown Fox Jumps", "/us=3000", "/o=sig.h"}, dir.path(), "3016");
    EXPECT_TRUE(contains(r.out, "Error, can't get memory for signature array.. \n")) << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file("sig.h")), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
