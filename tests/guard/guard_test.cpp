// The start-up guard, as a user gets it from morvex_protect(... GUARD): a
// program or plugin checks its own file when it is loaded, prints one line
// and ends the process with exit code 3 when the file has changed, before any
// of its own code runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace morvex_test {
namespace {

constexpr int kGuardExitCode = 3;

// A copy of program in dir under the same name, with the first occurrence
// of marker changed in one byte (or, with append, one byte more at the end).
std::string changed_copy(const TempDir &dir, const std::string &program, const std::string &marker,
                         bool append = false) {
    Bytes bytes = read_file(program);
    if (append) {
        bytes.push_back(0);
    } else {
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker << " is not in " << program;
        if (at != std::string::npos) {
            bytes[at] ^= 0x20U;
        }
    }
    const std::string name = program.substr(program.find_last_of("/\\") + 1);
    std::string copy = host_path(dir.file(name));
    write_file(copy, bytes);
    make_executable(copy);
    return copy;
}

std::string guard_line(const std::string &status_text) {
    return ": self-check failed: " + status_text + "\n";
}

struct ProgramCase {
    const char *name;
    const char *program;
    const char *output;  // of the branded program
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.name; }

class GuardedProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(GuardedProgram, BrandedRunsSilently) {
    const RunResult run = run_program_with_stderr({GetParam().program});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, GetParam().output);
}

// The line names the file and the status, and nothing of the program ran.
TEST_P(GuardedProgram, ChangedStopsBeforeMain) {
    const TempDir dir;
    struct Change {
        bool append;
        const char *status_text;
    };
    for (const Change change :
         {Change{false, "Check Value error"}, Change{true, "File size error"}}) {
        const std::string copy = changed_copy(dir, GetParam().program, "main ran", change.append);
        const RunResult run = run_program_with_stderr({copy});
        EXPECT_EQ(run.exit_code, kGuardExitCode) << change.status_text;
        EXPECT_NE(run.out.find(copy.substr(copy.find_last_of("/\\") + 1)), std::string::npos)
            << run.out;
        EXPECT_TRUE(run.out.ends_with(guard_line(change.status_text))) << run.out;
        EXPECT_EQ(run.out.find("ran"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(CAndCxx, GuardedProgram,
                         ::testing::Values(ProgramCase{"c", GUARD_C_PROGRAM, "main ran\n"},
                                           ProgramCase{"cxx", GUARD_CXX_PROGRAM,
                                                       "constructor ran\nmain ran\n"}),
                         [](const ::testing::TestParamInfo<ProgramCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(GuardWarn, ChangedPrintsTheLineAndRunsOn) {
    const TempDir dir;
    const std::string copy = changed_copy(dir, GUARD_WARN_PROGRAM, "main ran");
    const RunResult run = run_program_with_stderr({copy});
    EXPECT_EQ(run.exit_code, 0);
    const std::string line = guard_line("Check Value error");
    ASSERT_NE(run.out.find(line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.find(line) + line.size()), "Main ran\n");

    const RunResult branded = run_program_with_stderr({GUARD_WARN_PROGRAM});
    EXPECT_EQ(branded.exit_code, 0);
    EXPECT_EQ(branded.out, "main ran\n");
}

// Linked but never branded (a configure script's test program, a run before
// branding): one line says so, and the program runs.  Once its array has
// changed in any way it is checked, and fails, as every damaged module does.
TEST(GuardUnbranded, RunsAfterOneLine) {
    const RunResult run = run_program_with_stderr({GUARD_UNBRANDED_PROGRAM});
    EXPECT_EQ(run.exit_code, 0);
    const std::string line = ": not branded yet, running unchecked\n";
    ASSERT_TRUE(run.out.ends_with(line + "main ran\n")) << run.out;
    const std::string path = run.out.substr(0, run.out.size() - line.size() - 9);
    const std::string program = GUARD_UNBRANDED_PROGRAM;
    EXPECT_TRUE(path.ends_with(program.substr(program.find_last_of("/\\") + 1))) << path;

    // The version byte after the signature, its terminator, size and flag.
    const TempDir dir;
    const std::string header = std::string("chk_") + "signature" + '\0';
    Bytes bytes = read_file(GUARD_UNBRANDED_PROGRAM);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    bytes[at + header.size() + 3] ^= 1U;
    const std::string copy = host_path(dir.file(exe_name("unbranded")));
    write_file(copy, bytes);
    make_executable(copy);
    const RunResult changed = run_program_with_stderr({copy});
    EXPECT_EQ(changed.exit_code, kGuardExitCode);
    EXPECT_TRUE(changed.out.ends_with(guard_line("Invalid data block info"))) << changed.out;
}

// A protected program loads two protected plugins, each branded with its
// own signature, function and user data; every module sees its own.
TEST(GuardedPlugins, EachModuleSeesItsOwnRecord) {
    const RunResult run =
        run_program_with_stderr({GUARD_PLUGIN_HOST, GUARD_PLUGIN_ONE, GUARD_PLUGIN_TWO});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out,
              "host: chksum32 the host's data\n"
              "guard plugin one: crc32 plugin one's data\n"
              "guard plugin two: chksum8 plugin two's data\n");
}

TEST(GuardedPlugins, ChangedPluginStopsTheProcessAtItsLoad) {
    const TempDir dir;
    const std::string copy = changed_copy(dir, GUARD_PLUGIN_TWO, "guard plugin two");
    const RunResult run = run_program_with_stderr({GUARD_PLUGIN_HOST, GUARD_PLUGIN_ONE, copy});
    EXPECT_EQ(run.exit_code, kGuardExitCode);
    const std::string before =
        "host: chksum32 the host's data\n"
        "guard plugin one: crc32 plugin one's data\n";
    ASSERT_TRUE(run.out.starts_with(before)) << run.out;
    const std::string line = run.out.substr(before.size());
    EXPECT_TRUE(line.ends_with(guard_line("Check Value error"))) << line;
    // The plugin's own file is named, not the program's.
    const std::string name = copy.substr(copy.find_last_of("/\\") + 1);
    EXPECT_NE(line.find(name), std::string::npos) << line;
    const std::string folder = dir.path().substr(dir.path().find_last_of("/\\") + 1);
    EXPECT_NE(line.find(folder), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

}  // namespace
}  // namespace morvex_test
