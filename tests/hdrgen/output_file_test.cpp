// The header file is replaced whole or not at all, under DOS-style names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hdrgen_harness.h"

using namespace hdrgen_test;
using morvex_test::TempDir;

namespace {

const std::string kEarlier = "earlier header\n";
// The messages a "Brown Fox" run prints before naming its output, including the growth of its
// array to 16 bytes.
const std::string kFoxRun =
    sig_set("Brown Fox") + "Array size too small for data - adjusting to 16 bytes. \n";

void write_text(const std::string &path, const std::string &text) {
    morvex_test::write_file(path, morvex_test::Bytes(text.begin(), text.end()));
}

// Runs hdrgen with a limit of blocks * 512 bytes on the files it writes, the
// signal of an exceeded limit ignored so that the write fails instead.  The
// limit holds for root as well.
morvex_test::RunResult run_with_file_limit(int blocks, const std::vector<std::string> &args,
                                           const std::string &cwd) {
    // Inside sh -c, $0 is the program path and "$@" its arguments; an ignored signal stays ignored
    // across exec, and exec makes hdrgen's exit code the run's exit code.
    std::vector<std::string> argv{
        "/bin/sh", "-c",
        "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"",
        HDRGEN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return morvex_test::run_program(argv, cwd);
}

// After a failed write hdrgen ends with 2 and the folder holds only the earlier SIGNATUR.H with
// its old text, so no partial or leftover file remains.
TEST(OutputFile, FailedWriteKeepsEarlierHeader) {
    const struct {
        int blocks;
        std::vector<std::string> args;
        std::string messages;
    } cases[] = {
        // The header fits the stream's buffer: the failure shows at the close.
        {0, {"Brown Fox"}, kFoxRun},
        // A large header: writes fail part way through.
        {1,
         {"Brown Fox", "/us=2000"},
         "Reserving 2000 bytes for user data..\n" + sig_set("Brown Fox")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocks);
        TempDir dir;
        write_text(dir.file("SIGNATUR.H"), kEarlier);
        const morvex_test::RunResult r = run_with_file_limit(c.blocks, c.args, dir.path());
        EXPECT_EQ(r.out, banner() + c.messages +
                             "Generating output file SIGNATUR.H ...\n"
                             "Unable to write SIGNATUR.H .\n");
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"SIGNATUR.H"});
        EXPECT_EQ(read_text(dir.file("SIGNATUR.H")), kEarlier);
    }
}

TEST(OutputFile, ReplacesTheFileNamedAlikeButForCaseKeepingItsMode) {
    TempDir dir;
    write_text(dir.file("Signatur.h"), kEarlier);
    // The mode is set explicitly so the check below can see 0640 kept through the replacement,
    // whatever mode write_file gave the file.
    chmod(dir.file("Signatur.h").c_str(), 0640);
    const morvex_test::RunResult r = run_hdrgen({"Brown Fox"}, dir.path());
    EXPECT_EQ(r.out, banner() + kFoxRun + generated("SIGNATUR.H"));
    EXPECT_EQ(r.exit_code, exit_code(0));
    // The existing name keeps its case even though the run reports SIGNATUR.H, and no second file
    // appears.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"Signatur.h"});
    // The file holds the new signature, so its contents were replaced rather than left as they
    // were.
    EXPECT_NE(read_text(dir.file("Signatur.h")).find("'B','r','o','w','n'"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(dir.file("Signatur.h").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640U);
}

TEST(OutputFile, WritesThroughASymbolicLink) {
    TempDir dir;
    write_text(dir.file("real.h"), kEarlier);
    // The relative link target resolves inside dir, to real.h beside the link.
    ASSERT_EQ(symlink("real.h", dir.file("SIGNATUR.H").c_str()), 0);
    const morvex_test::RunResult r = run_hdrgen({"Brown Fox"}, dir.path());
    EXPECT_EQ(r.exit_code, exit_code(0)) << r.out;
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"SIGNATUR.H", "real.h"}));
    struct stat st;
    // lstat, unlike stat, reports on the link itself, so this shows the link was not replaced by a
    // regular file.
    ASSERT_EQ(lstat(dir.file("SIGNATUR.H").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(read_text(dir.file("real.h")).find("'B','r','o','w','n'"), std::string::npos);
}

TEST(OutputFile, BackslashSeparatesFoldersAndCaseIsIgnored) {
    TempDir dir;
    mkdir(dir.file("Sub").c_str(), 0755);
    // The C++ literal passes SUB\NEW.H with one backslash; hdrgen lowercases the name, as its
    // message shows, and still finds the existing folder Sub.
    const morvex_test::RunResult r = run_hdrgen({"Brown Fox", "/O=SUB\\NEW.H"}, dir.path());
    EXPECT_EQ(r.out, banner() + "Setting output file name to sub\\new.h.\n" + kFoxRun +
                         generated("sub\\new.h"));
    EXPECT_EQ(r.exit_code, exit_code(0));
    // The new file is created as new.h inside Sub.
    EXPECT_EQ(list_dir(dir.file("Sub")), std::vector<std::string>{"new.h"});
}

TEST(OutputFile, LeavesAStrayTemporaryFileAlone) {
    TempDir dir;
    // A file already named SIGNATUR.H.tmp0 must survive the run unchanged while the header is
    // still written.
    write_text(dir.file("SIGNATUR.H.tmp0"), kEarlier);
    const morvex_test::RunResult r = run_hdrgen({"Brown Fox"}, dir.path());
    EXPECT_EQ(r.exit_code, exit_code(0)) << r.out;
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"SIGNATUR.H", "SIGNATUR.H.tmp0"}));
    EXPECT_EQ(read_text(dir.file("SIGNATUR.H.tmp0")), kEarlier);
}

TEST(OutputFile, UnopenableTargetsWriteNothing) {
    const struct {
        const char *what;
        std::vector<std::string> present;  // files made first; a name ending in '/' is a folder
        std::vector<std::string> args;
        std::string messages;
    } cases[] = {
        {"several names alike but for case, none exact",
         {"signatur.h", "Signatur.H"},
         {"Brown Fox"},
         kFoxRun + "Unable to open SIGNATUR.H .\n"},
        {"a folder",
         {"out.h/"},
         {"Brown Fox", "/o=out.h"},
         "Setting output file name to out.h.\n" + kFoxRun + "Unable to open out.h .\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto &name : c.present) {
            if (name.back() == '/') {
                mkdir(dir.file(name).c_str(), 0755);
            } else {
                write_text(dir.file(name), kEarlier);
            }
        }
        // The listing taken before the run must equal the one after, so a refused run leaves no
        // new file behind.
        const auto before = list_dir(dir.path());
        const morvex_test::RunResult r = run_hdrgen(c.args, dir.path());
        EXPECT_EQ(r.out, banner() + c.messages);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(list_dir(dir.path()), before);
        for (const auto &name : c.present) {
            if (name.back() != '/') {
                EXPECT_EQ(read_text(dir.file(name)), kEarlier);
            }
        }
    }
}

TEST(OutputFile, InputErrorsLeaveEarlierHeader) {
    const std::vector<std::string> runs[] = {
        {"Seven c"},
        {"Brown Fox", "/c=a-b"},
    };
    for (const auto &args : runs) {
        // Failure messages label each run by its last argument.
        SCOPED_TRACE(args.back());
        TempDir dir;
        write_text(dir.file("SIGNATUR.H"), kEarlier);
        // Both command lines are refused with exit code 1, and the earlier header stays as it was.
        const morvex_test::RunResult r = run_hdrgen(args, dir.path());
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"SIGNATUR.H"});
        EXPECT_EQ(read_text(dir.file("SIGNATUR.H")), kEarlier);
    }
}

}  // namespace
