// Protected C programs end to end: built with a hand-made array, branded by
// davod as a user brands them, run.  Then changed, truncated and extended
// copies must notice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "davod_fixture.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::Fn;
using morvex_test::read_file;
using morvex_test::run_program;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

// One test row; the user switch is passed to davod only when it is not empty.
struct Program {
    Fn fn;
    int user_area;         // 0 or 40 bytes
    std::string user;      // user switch, or empty
    std::string expected;  // the program's output once branded
};

// Picks the prebuilt program for a row: for example, function crc32 with a 40-byte user area gives
// davod_target_crc32_40 under E2E_PROGRAM_DIR.
std::string program_path(Fn fn, int user_area) {
    return std::string(E2E_PROGRAM_DIR) + "/davod_target_" + morvex_test::fn_name(fn) + "_" +
           std::to_string(user_area);
}

// Three rows per block function: no user area, a 40-byte area filled from a /us= string, and one
// filled from licence.txt, whose text brand() writes before davod runs.
std::vector<Program> programs() {
    std::vector<Program> all;
    for (Fn fn : morvex_test::kAllFns) {
        all.push_back({fn, 0, "", "status 0: No error\n"});
        all.push_back(
            {fn, 40, "/us=licensed to ACME", "status 0: No error\nuser data: licensed to ACME\n"});
        all.push_back({fn, 40, "/uf=licence.txt",
                       "status 0: No error\nuser data: file data for the user area\n"});
    }
    return all;
}

// Lets gtest print a row in failure messages by its function, area size and switch.
void PrintTo(const Program &p, std::ostream *os) {
    *os << morvex_test::fn_name(p.fn) << " " << p.user_area << " " << p.user;
}

class EndToEnd : public ::testing::TestWithParam<Program> {
protected:
    // Copies the program to prog and brands it; returns the branded bytes.
    Bytes brand() {
        const Program &p = GetParam();
        // Works on a copy so the prebuilt program stays unbranded for the other rows; the copy
        // must be executable so it can be run afterwards.
        write_file(prog, read_file(program_path(p.fn, p.user_area)));
        chmod(prog.c_str(), 0755);
        const std::string data = "file data for the user area";
        write_file(dir.file("licence.txt"), Bytes(data.begin(), data.end()));
        std::vector<std::string> args{"prog", "/s=e2e_target_sig",
                                      std::string("/c=") + morvex_test::fn_name(p.fn)};
        if (!p.user.empty()) {
            args.push_back(p.user);
        }
        // EXPECT does not stop the test, so the bytes are returned even if branding failed, and
        // each failure message carries davod's output.
        const auto r = run_davod(args, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("File (PROG.EXE) successfully updated. \n"), std::string::npos)
            << r.out;
        return read_file(prog);
    }

    // A damaged copy must exit with 1; only the status line is returned, so any later output is
    // ignored.
    std::string first_line_of_run(const Bytes &bytes) {
        write_file(prog, bytes);
        const auto r = run_program({prog});
        EXPECT_EQ(r.exit_code, 1);
        return r.out.substr(0, r.out.find('\n'));
    }

    TempDir dir;
    // Initialised after dir because members are built in declaration order.
    std::string prog = dir.file("prog");
};

TEST_P(EndToEnd, BrandedProgramPassesAndReadsItsUserData) {
    brand();
    const auto r = run_program({prog});
    EXPECT_EQ(r.out, GetParam().expected);
    EXPECT_EQ(r.exit_code, 0);
}

// Without branding, the array is still as generated, so the first line must report status 7.
TEST_P(EndToEnd, UnbrandedProgramFails) {
    write_file(prog, read_file(program_path(GetParam().fn, GetParam().user_area)));
    chmod(prog.c_str(), 0755);
    const auto r = run_program({prog});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "status 7: Invalid data block info");
}

TEST_P(EndToEnd, ChangedTruncatedAndExtendedCopiesFail) {
    const Bytes branded = brand();

    // A byte the loader never looks at: the compiler's note in the file.
    const std::string note = "GCC: (";
    auto at = std::search(branded.begin(), branded.end(), note.begin(), note.end());
    ASSERT_NE(at, branded.end());
    Bytes changed = branded;
    // Flipping 0x20 changes the byte but not the file size, so only the check value can catch it.
    changed[static_cast<size_t>(at - branded.begin())] ^= 0x20;
    EXPECT_EQ(first_line_of_run(changed), "status -1: Check Value error");

    // One byte fewer and one byte more both change the length, which must show as a size error
    // rather than a check value error.
    Bytes truncated(branded.begin(), branded.end() - 1);
    EXPECT_EQ(first_line_of_run(truncated), "status -2: File size error");

    Bytes extended = branded;
    extended.push_back(0);
    EXPECT_EQ(first_line_of_run(extended), "status -2: File size error");
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEnd, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program> &row) {
                             // Names rows like <function>_UserFile; the two user-area rows differ
                             // only in their switch prefix, /us= or /uf=.
                             const Program &p = row.param;
                             std::string name = morvex_test::fn_name(p.fn);
                             if (p.user.empty()) {
                                 name += "_NoUserArea";
                             } else {
                                 name +=
                                     p.user.substr(0, 4) == "/us=" ? "_UserString" : "_UserFile";
                             }
                             return name;
                         });

}  // namespace
