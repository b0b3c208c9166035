// A file that another process keeps shortening and restoring while it is
// checked and branded: every check ends with a status, every run of a tool
// with an exit code of its own (a clear error or a verdict), none by a
// signal.  The check runs in this process, so a signal would end the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "common/tool_file_check.h"
#include "fault_helpers.h"
#include "host/tools/mapping_guard.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

const std::string kSig = "changing_file_sig";
constexpr size_t kSize = 3 * 1024 * 1024 + 777;  // several read windows
constexpr size_t kOffset = 1024 * 1024 + 300;
// Several mapped windows.
constexpr size_t kMappedSize = 9 * 1024 * 1024 + 777;
// What a check of a changing file may end with: 0 and -1 for a whole file,
// -2 for another length, 2 when it is replaced while opened, 5 to 10 for a
// file shorter than the record or a block than was measured.
const std::set<int> kStatuses = {0, -1, -2, 2, 5, 6, 7, 8, 9, 10};

// Shortens path to pseudo-random lengths and writes bytes back, in a loop,
// in a child process, until the object goes.
class Changer {
public:
    Changer(const std::string &path, const Bytes &bytes) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            uint32_t x = 12345;
            // Ends with the test, also when a signal ended the test.
            while (getppid() == parent) {
                x = x * 1664525U + 1013904223U;
                (void)!truncate(path.c_str(), static_cast<off_t>((x >> 8) % bytes.size()));
                usleep(200);
                FILE *f = fopen(path.c_str(), "r+b");
                if (f != nullptr) {
                    (void)!fwrite(bytes.data(), 1, bytes.size(), f);
                    fclose(f);
                }
                usleep(200);
            }
            _exit(0);
        }
    }
    ~Changer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Changer(const Changer &) = delete;
    Changer &operator=(const Changer &) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

TEST(ChangingFile, EveryCheckEndsWithAStatus) {
    // Several read windows, and a file short enough to be read whole.
    const struct {
        size_t size;
        size_t offset;
    } files[] = {{kSize, kOffset}, {100 * 1024 + 77, 40000}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.size);
        TempDir dir;
        const std::string path = dir.file("checked.bin");
        write_file(path, random_bytes(file.size, 5));
        blkfunc = crc32;
        brand_file(path, static_cast<uint32_t>(file.offset));
        const Bytes branded = read_file(path);

        const Changer changer(path, branded);
        ASSERT_TRUE(changer.started());
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            for (const blk_check_fn fn : {crc32, chksum8, chksum32}) {
                blkfunc = fn;
                uint32_t value = 0;
                unsigned char record[BLK_RECORD_SIZE];
                const int status = calc_crc_file(path.c_str(), static_cast<int32_t>(file.offset),
                                                 8000, &value, record);
                EXPECT_EQ(kStatuses.count(status), 1U) << status;
                seen.insert(status);
            }
        }
        blkfunc = crc32;
        // Whatever the timing, the file was seen whole or cut.
        EXPECT_FALSE(seen.empty());
    }
}

// The tools' own check, through mappings under their mapping guard: a page
// that vanishes under it ends the check with a status too.
TEST(ChangingFile, TheToolsMappedCheckEndsWithAStatus) {
    if (!mapping_guard::install()) {
        GTEST_SKIP() << "the tools read files on this host";
    }
    TempDir dir;
    const std::string path = dir.file("checked.bin");
    write_file(path, random_bytes(kMappedSize, 6));
    blkfunc = crc32;
    brand_file(path, static_cast<uint32_t>(kOffset));
    const Changer changer(path, read_file(path));
    ASSERT_TRUE(changer.started());
    for (int i = 0; i < 200; ++i) {
        for (const blk_check_fn fn : {crc32, chksum8, chksum32}) {
            uint32_t value = 0;
            unsigned char record[BLK_RECORD_SIZE];
            const int status = morvex_common::tool_file_check(
                path.c_str(), static_cast<int32_t>(kOffset), 8000, fn, &value, record);
            EXPECT_EQ(kStatuses.count(status), 1U) << status;
        }
    }
    blkfunc = crc32;
}

// A mapped read that met a vanished page computed its value over zeros, and
// zeros may happen to match: the check then fails as a short read does,
// whatever it computed.  A status that reports something else stands.
TEST(ChangingFile, AFaultedMappedCheckIsNeverAVerdict) {
    if (!mapping_guard::install()) {
        GTEST_SKIP() << "the tools read files on this host";
    }
    TempDir dir;
    blkfunc = crc32;
    const std::string branded = dir.file("branded.bin");
    write_file(branded, random_bytes(kMappedSize, 7));
    brand_file(branded, static_cast<uint32_t>(kOffset));
    Bytes bytes = read_file(branded);
    bytes[kMappedSize - 5] ^= 1U;
    const std::string changed = dir.file("changed.bin");
    write_file(changed, bytes);
    const std::string unbranded = dir.file("unbranded.bin");
    write_file(unbranded, random_bytes(kMappedSize, 8));
    const struct {
        std::string path;
        int whole;    // the status of the check that met no fault
        int faulted;  // that of the check whose read met one
    } cases[] = {
        {branded, BLK_OK, BLK_ERR_READ_BLOCK},
        {changed, BLK_ERR_CHECK_VALUE, BLK_ERR_READ_BLOCK},
        {unbranded, BLK_ERR_FILE_SIZE, BLK_ERR_READ_BLOCK},
        {dir.file("missing.bin"), BLK_ERR_OPEN, BLK_ERR_OPEN},
    };
    const auto check = [](const std::string &path) {
        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE];
        return morvex_common::tool_file_check(path.c_str(), static_cast<int32_t>(kOffset), 8000,
                                              crc32, &value, record);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(check(c.path), c.whole);
        mapping_guard::fault_next_scope();
        EXPECT_EQ(check(c.path), c.faulted);
        // The fault was that one check's.
        EXPECT_EQ(check(c.path), c.whole);
    }
}

TEST(ChangingFile, ToolsEndWithAnExitCodeOfTheirOwn) {
    TempDir dir;
    const Bytes target = make_target(kSize, kOffset, kSig, 40, false);
    write_file(dir.file("PROG.EXE"), target);
    const std::string checked = dir.file("checked.bin");
    write_file(checked, random_bytes(kSize, 9));
    blkfunc = crc32;
    brand_file(checked, static_cast<uint32_t>(kOffset));

    const Changer target_changer(dir.file("PROG.EXE"), target);
    const Changer checked_changer(checked, read_file(checked));
    ASSERT_TRUE(target_changer.started() && checked_changer.started());
    for (int i = 0; i < 8; ++i) {
        const RunResult brand =
            run_program({DAVOD_PROGRAM, "prog", "/s=" + kSig, "/c=crc32"}, dir.path());
        EXPECT_NE(brand.exit_code, -1) << brand.out;
        EXPECT_FALSE(brand.out.empty());
        const RunResult check = run_program({BLKCHECK_PROGRAM, checked, "/c=crc32"}, dir.path());
        EXPECT_NE(check.exit_code, -1) << check.out;
        EXPECT_FALSE(check.out.empty());
    }
}

}  // namespace
