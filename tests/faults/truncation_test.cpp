// A target that another process truncates after the brander's search found
// its array and before the branding: the branding runs on the file as it
// then is, refuses it with a message and writes nothing.  The search and the
// branding run in this process, as the brander's driver runs them, with the
// truncation between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "davod/branding.h"
#include "davod/settings.h"
#include "davod/signature_search.h"
#include "fault_helpers.h"
#include "morvex.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

const std::string kSig = "truncated_sig";
constexpr size_t kOffset = 2000;

class TruncatedTarget : public ::testing::Test {
protected:
    // The driver's settings for a run on path, then the search.
    int32_t search(const Bytes &bytes) {
        write_file(path, bytes);
        run = Settings{};
        set_defaults(run);
        snprintf(run.search_sig, sizeof run.search_sig, "%s", kSig.c_str());
        snprintf(run.target_file, sizeof run.target_file, "%s", path.c_str());
        run.target_path = path;
        run.siglen = static_cast<uint16_t>(kSig.size());
        run.sig_hdr_len = static_cast<int16_t>(run.siglen + 5);
        blkfunc = crc32;
        int count = 0;
        offset = find_signature(run, &count);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(offset, static_cast<int32_t>(kOffset));
        return offset;
    }
    // The branding on the target's update stream, as the driver runs it.
    int brand() {
        FILE *stream = fopen(path.c_str(), "r+b");
        EXPECT_NE(stream, nullptr);
        struct novblk record = {};
        const int result = davod_file(run, stream, offset, &record);
        fclose(stream);
        return result;
    }
    void truncate_to(size_t size) {
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
        truncated = read_file(path);
    }

    TempDir dir;
    std::string path = dir.file("PROG.EXE");
    Bytes truncated;
    Settings run;
    int32_t offset = 0;
};

TEST_F(TruncatedTarget, RefusedWithoutWriting) {
    struct Case {
        size_t size;
        const char *what;
    };
    const Case cases[] = {
        {0, "emptied"},
        {kOffset, "cut at the array"},
        {kOffset + 30, "cut inside the array header"},
        {kOffset + 200, "cut too near the array for a record"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        search(make_target(8000, kOffset, kSig, 64, false));
        truncate_to(c.size);
        EXPECT_EQ(brand(), -2);
        EXPECT_EQ(read_file(path), truncated);
    }
}

TEST_F(TruncatedTarget, CutInsideTheArrayEndsTheRunWithoutWriting) {
    search(make_target(8000, kOffset, kSig, 400, false));
    truncate_to(kOffset + 100);
    EXPECT_EXIT(brand(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file(path), truncated);
}

TEST_F(TruncatedTarget, StillLongEnoughIsBrandedAndVerifies) {
    search(make_target(8000, kOffset, kSig, 64, false));
    truncate_to(5000);
    ASSERT_EQ(brand(), 0);
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    blkfunc = run.block_fn;
    EXPECT_EQ(calc_crc_file(path.c_str(), offset, 8000, &value, record), 0);
}

}  // namespace
