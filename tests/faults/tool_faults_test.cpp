// Faults around the tools as a user runs them: targets and user files that
// are missing, folders, empty, short, read-only or unreadable, writes that
// fail part-way, a target that changes between the search and the
// branding, and a file that blkcheck may not read.  Each run ends with a clear message and a
// nonzero exit code, and a target refused before its record is written is left byte for byte as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_helpers.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

const std::string kSig = "fault_case_sig";
constexpr size_t kOffset = 1000;

class DavodFaults : public ::testing::Test {
protected:
    RunResult davod(std::vector<std::string> args) {
        args.insert(args.begin(), DAVOD_PROGRAM);
        return run_program(args, dir.path());
    }
    std::vector<std::string> brand_args(const std::string &extra = "") {
        std::vector<std::string> a = {"prog", "/s=" + kSig, "/c=crc32"};
        if (!extra.empty()) {
            a.push_back(extra);
        }
        return a;
    }
    void put_target(const Bytes &bytes) {
        target_bytes = bytes;
        write_file(target, bytes);
    }

    TempDir dir;
    std::string target = dir.file("prog");
    Bytes target_bytes;
};

// A refused run: its message, a nonzero exit code that is not a crash, and
// no claim of success.
void expect_refused(const RunResult &r, const std::string &message) {
    EXPECT_NE(r.exit_code, 0) << r.out;
    EXPECT_NE(r.exit_code, -1) << "the program did not exit normally\n" << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << "expected: " << message << "\n" << r.out;
    EXPECT_EQ(r.out.find("successfully updated"), std::string::npos) << r.out;
}

TEST_F(DavodFaults, TargetsThatCannotBeBrandedAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char *what;
        size_t size;  // 0 with no array: an empty file
        uint16_t array_size;
        const char *message;
    };
    const Case cases[] = {
        {"empty", 0, 0, "not found"},
        {"ends inside the header read", kOffset + 40, 64, "Error reading signature area.."},
        {"ends inside the array", kOffset + 100, 300, "Can't read from file"},
        {"record too near the end", kOffset + 200, 64, "too near the end"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_target(c.size == 0 ? Bytes{} : make_target(c.size, kOffset, kSig, c.array_size, false));
        expect_refused(davod(brand_args()), c.message);
        EXPECT_EQ(read_file(target), target_bytes);
    }
}

TEST_F(DavodFaults, MissingTargetOrAFolderIsRefused) {
    expect_refused(davod(brand_args()), "Can't open file");
    ASSERT_TRUE(std::filesystem::create_directory(target));
    expect_refused(davod(brand_args()), "Can't open file");
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST_F(DavodFaults, TargetOf2GiBIsRefusedUnread) {
    // Sparse: nothing of it is read.
    constexpr uintmax_t kSize = uintmax_t{1} << 31U;
    write_file(target, {});
    std::filesystem::resize_file(target, kSize);
    expect_refused(davod(brand_args()), "too large or of unknown length.");
    EXPECT_EQ(std::filesystem::file_size(target), kSize);
}

TEST_F(DavodFaults, ReadOnlyTargetIsRefusedUnchanged) {
    put_target(make_target(4000, kOffset, kSig, 64, false));
    // Permission bits do not stop root: the file is made immutable instead.
    Immutable guard(target);
    if (!guard.ok()) {
        GTEST_SKIP() << "cannot make a file immutable here";
    }
    expect_refused(davod(brand_args()), "Can't open file");
    EXPECT_EQ(read_file(target), target_bytes);
}

TEST_F(DavodFaults, BadUserFilesAreRefusedBeforeAnythingIsWritten) {
    put_target(make_target(4000, kOffset, kSig, 64, true));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("datadir")));
    struct Case {
        const char *what;
        const char *arg;
        const char *message;
    };
    const Case cases[] = {
        {"missing", "/uf=nothere.dat", "Error: [Can't open file.] Exiting..."},
        {"a folder", "/uf=datadir", "Error: [Can't open file.] Exiting..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = davod(brand_args(c.arg));
        expect_refused(r, c.message);
        EXPECT_EQ(r.exit_code, 1) << r.out;
        EXPECT_EQ(read_file(target), target_bytes);
    }
}

TEST_F(DavodFaults, UnreadableUserFileIsRefusedBeforeAnythingIsWritten) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run the brander as another user";
    }
    // Root reads any file: the brander runs as an unprivileged user, for whom
    // the user file is unreadable and the target writable.
    put_target(make_target(4000, kOffset, kSig, 64, true));
    write_file(dir.file("secret.dat"), Bytes(10, 'x'));
    chmod(dir.path().c_str(), 0777);
    chmod(target.c_str(), 0666);
    chmod(dir.file("secret.dat").c_str(), 0);
    const RunResult r =
        run_program({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                     DAVOD_PROGRAM, "prog", "/s=" + kSig, "/uf=secret.dat"},
                    dir.path());
    expect_refused(r, "Error: [Can't open file.] Exiting...");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(target), target_bytes);
}

TEST_F(DavodFaults, WriteRefusedByTheFileSizeLimitLeavesTheFileAsItWas) {
    // Nothing at or past the array's offset can be written.
    for (const char *extra : {"", "/us=some user text"}) {
        SCOPED_TRACE(extra);
        put_target(make_target(4000, kOffset, kSig, 64, true));
        std::vector<std::string> argv = brand_args(extra);
        argv.insert(argv.begin(), DAVOD_PROGRAM);
        const RunResult r = run_with_file_limit(argv, dir.path(), kOffset);
        expect_refused(r, "Error");
        EXPECT_EQ(read_file(target), target_bytes);
    }
    // User data larger than the stream's buffer is written at once, and
    // refused at once.
    put_target(make_target(20000, kOffset, kSig, 8000, true));
    write_file(dir.file("user.dat"), Bytes(6000, 'u'));
    const RunResult r = run_with_file_limit({DAVOD_PROGRAM, "prog", "/s=" + kSig, "/uf=user.dat"},
                                            dir.path(), kOffset);
    expect_refused(r, "Error: [Can't write to file] Exiting...");
    EXPECT_EQ(read_file(target), target_bytes);
}

TEST_F(DavodFaults, WriteThatFailsPartWayIsReportedAsAFailure) {
    // The record's first 8 bytes fit under the limit, the rest does not: the
    // run fails, and nothing outside the array changes.
    put_target(make_target(4000, kOffset, kSig, 64, false));
    std::vector<std::string> argv = brand_args();
    argv.insert(argv.begin(), DAVOD_PROGRAM);
    const RunResult r = run_with_file_limit(argv, dir.path(), kOffset + 8);
    expect_refused(r, "Error");
    const Bytes after = read_file(target);
    ASSERT_EQ(after.size(), target_bytes.size());
    for (size_t i = 0; i < after.size(); ++i) {
        if (i < kOffset || i >= kOffset + 64) {
            ASSERT_EQ(after[i], target_bytes[i]) << "byte " << i;
        }
    }
}

TEST(BlkcheckFaults, UnreadableFileIsReported) {
    // Root reads any file: then blkcheck runs as an unprivileged user, from a
    // copy beside the file (the build tree may lie in a folder that user
    // cannot enter, and blkcheck reads its own file).
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    std::vector<std::string> argv = {BLKCHECK_PROGRAM, "secret.bin"};
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "needs setpriv to run blkcheck as another user";
        }
        const std::string copy = dir.file("blkcheck");
        std::filesystem::copy_file(BLKCHECK_PROGRAM, copy);
        chmod(copy.c_str(), 0755);
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", copy,
                "secret.bin"};
    }
    write_file(dir.file("secret.bin"), Bytes(3000, 'x'));
    chmod(dir.file("secret.bin").c_str(), 0);
    const RunResult r = run_program(argv, dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("Error, can't open secret.bin.\n"), std::string::npos) << r.out;
}

class HdrgenFaults : public ::testing::Test {
protected:
    RunResult hdrgen(std::vector<std::string> args) {
        args.insert(args.begin(), HDRGEN_PROGRAM);
        return run_program(args, dir.path());
    }
    TempDir dir;
};

TEST_F(HdrgenFaults, OutputThatCannotBeOpenedIsRefused) {
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("adir")));
    for (const char *out : {"/o=nodir/sig.h", "/o=adir"}) {
        SCOPED_TRACE(out);
        const RunResult r = hdrgen({"Brown Fox Jumps", out});
        EXPECT_EQ(r.exit_code, 2) << r.out;
        EXPECT_NE(r.out.find("Unable to "), std::string::npos) << r.out;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("adir")));
}

TEST_F(HdrgenFaults, FailedWriteLeavesTheEarlierHeader) {
    const Bytes earlier = {'/', '*', ' ', 'o', 'l', 'd', ' ', '*', '/', '\n'};
    write_file(dir.file("sig.h"), earlier);
    const RunResult r = run_with_file_limit(
        {HDRGEN_PROGRAM, "Brown Fox Jumps", "/us=2000", "/o=sig.h"}, dir.path(), 200);
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("Unable to write sig.h ."), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file("sig.h")), earlier);
    size_t files = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1U) << "a temporary file was left behind";
}

TEST_F(HdrgenFaults, ReadOnlyHeaderIsNotReplaced) {
    const Bytes earlier = {'/', '*', ' ', 'o', 'l', 'd', ' ', '*', '/', '\n'};
    write_file(dir.file("sig.h"), earlier);
    Immutable guard(dir.file("sig.h"));
    if (!guard.ok()) {
        GTEST_SKIP() << "cannot make a file immutable here";
    }
    const RunResult r = hdrgen({"Brown Fox Jumps", "/o=sig.h"});
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("Unable to "), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file("sig.h")), earlier);
}

}  // namespace
