// davod checks its own file at every start: the build brands it, the install
// keeps it intact, and a changed copy warns and ends with exit code 3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "davod_fixture.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::read_file;
using morvex_test::run_program;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

const std::string kHelpStart = "Syntax:  Didor  FILENAME \n\n";
const std::string kBranded =
    "Using function chksum32() for block check calculation.\n"
    "Searching for signature (chk_signature) in file PROG.EXE\n"
    "Signature found at offset 1000.\n"
    "Calculating Check Value for file..\n"
    "Updating Check Value in file.\n"
    "Verifying Check Value for file..\n"
    "File (PROG.EXE) successfully updated. \n"
    "1 seconds to brand PROG.EXE. \n";

// Runs the davod at program on a fresh target in dir.
morvex_test::RunResult brand_with(const std::string &program, const TempDir &dir,
                                  std::vector<std::string> args = {"prog"}) {
    write_file(dir.file("prog"), default_target());
    args.insert(args.begin(), program);
    auto r = run_program(args, dir.path());
    r.out = normalise_seconds(r.out);
    return r;
}

TEST(DavodSelfCheck, BuiltDavodPassesItsOwnCheck) {
    TempDir dir;
    const auto help = run_program({DAVOD_PROGRAM});
    EXPECT_EQ(help.out.substr(0, kBanner.size() + kHelpStart.size()), kBanner + kHelpStart);
    EXPECT_EQ(help.exit_code, 1);
    const auto r = brand_with(DAVOD_PROGRAM, dir);
    EXPECT_EQ(r.out, kBanner + kBranded);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(DavodSelfCheck, InstalledDavodIsTheBrandedFileAndPassesItsOwnCheck) {
    TempDir dir;
    const auto install =
        run_program({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", dir.file("prefix")});
    ASSERT_EQ(install.exit_code, 0) << install.out;
    const std::string installed = dir.file("prefix/bin/davod");
    EXPECT_TRUE(read_file(installed) == read_file(DAVOD_PROGRAM));
    const auto r = brand_with(installed, dir);
    EXPECT_EQ(r.out, kBanner + kBranded);
    EXPECT_EQ(r.exit_code, 0);
}

TEST(DavodSelfCheck, ChangedDavodWarnsAndEndsWithExitCode3) {
    TempDir dir;
    const std::string copy = dir.file("davod");
    Bytes bytes = read_file(DAVOD_PROGRAM);
    bytes.push_back(0);
    write_file(copy, bytes);
    chmod(copy.c_str(), 0755);
    const std::string warning = "*** Warning, corrupted file (File size error).***\n\a";

    // The help path keeps its own exit code.
    const auto help = run_program({copy});
    EXPECT_EQ(help.out.substr(0, kBanner.size() + warning.size() + kHelpStart.size()),
              kBanner + warning + kHelpStart);
    EXPECT_EQ(help.exit_code, 1);

    // A successful branding, and a run refused for its signature, end with 3.
    auto r = brand_with(copy, dir);
    EXPECT_EQ(r.out, kBanner + warning + kBranded);
    EXPECT_EQ(r.exit_code, 3);
    r = brand_with(copy, dir, {"prog", "/s=short"});
    EXPECT_EQ(r.exit_code, 3);

    // A command line refused at once keeps its exit code.
    r = brand_with(copy, dir, {"/s=abcdefgh"});
    EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
