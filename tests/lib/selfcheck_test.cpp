// A C program with a hand-made signature array, branded by the test with the
// library's own computation, checks its own executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

uint32_t find_once(const Bytes &bytes, const std::string &needle_with_nul) {
    const auto first =
        std::search(bytes.begin(), bytes.end(), needle_with_nul.begin(), needle_with_nul.end());
    EXPECT_NE(first, bytes.end());
    EXPECT_EQ(std::search(first + 1, bytes.end(), needle_with_nul.begin(), needle_with_nul.end()),
              bytes.end());
    return static_cast<uint32_t>(first - bytes.begin());
}

class SelfCheck : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(prog, read_file(SELFCHECK_PROGRAM));
        make_executable(prog);
        blkfunc = crc32;
        brand_file(prog, find_once(read_file(prog), std::string("hand_made_sig") + '\0'));
        branded = read_file(prog);
    }

    TempDir dir;
    // Not the build's own name: Windows looks for a bare name in the test
    // program's folder before PATH, and finds the unbranded build there.
    std::string prog = dir.file(exe_name("branded_selfcheck"));
    Bytes branded;
};

TEST_F(SelfCheck, BrandedProgramPassesAndReadsItsUserData) {
    const RunResult r = run_program({prog});
    EXPECT_EQ(r.out, "status 0: No error\nuser data (9 bytes): user data\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(SelfCheck, BareNameFoundOnPathStillFindsItsOwnFile) {
    const char *old = getenv("PATH");
    const std::string saved = old ? old : "";
    set_env("PATH", dir.path() + path_list_separator() + saved);
    TempDir elsewhere;  // the program is not in the folder it starts in
    const RunResult r = run_program({"branded_selfcheck"}, elsewhere.path());
    set_env("PATH", saved);
    EXPECT_EQ(r.out.substr(0, 19), "status 0: No error\n");
}

TEST_F(SelfCheck, ChangedOrExtendedCopiesFail) {
    Bytes changed = branded;
    const uint32_t at =
        find_once(branded, std::string("user data") + '\0');  // inside the array's user area
    changed[at] = 'U';
    write_file(prog, changed);
    RunResult r = run_program({prog});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "status -1: Check Value error");
    EXPECT_EQ(r.exit_code, 1);

    Bytes extended = branded;
    extended.push_back(0);
    write_file(prog, extended);
    r = run_program({prog});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "status -2: File size error");
}

}  // namespace
