// --help and --version as a command-line user types them: answered on
// standard output with exit code 0 where the tools' usual reading of the
// word would only fail, and read as before where it means something.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "temp_dir.h"

namespace morvex_test {
namespace {

struct Answer {
    const char *name;
    const char *program;
    const char *word;
    const char *shows;  // text the answer holds
};

void PrintTo(const Answer &a, std::ostream *os) { *os << a.name; }

class LongOption : public ::testing::TestWithParam<Answer> {};

TEST_P(LongOption, AnswersOnStandardOutputWithExitCodeZero) {
    const TempDir dir;  // nothing is written: an empty folder shows it
    const RunResult run = run_program({GetParam().program, GetParam().word}, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(GetParam().shows), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, LongOption,
    ::testing::Values(Answer{"hdrgen_help", HDRGEN_PROGRAM, "--help", "Usage: hdrgen [SIGNATURE]"},
                      Answer{"davod_help", DAVOD_PROGRAM, "--help", "/s=SIGNATURE"},
                      Answer{"davod_version", DAVOD_PROGRAM, "--version", "Davod ver 2.0"},
                      Answer{"blkcheck_help", BLKCHECK_PROGRAM, "--help", "Usage: blkcheck FILE"},
                      Answer{"blkcheck_version", BLKCHECK_PROGRAM, "--version",
                             "blkcheck (Morvex) 2."}),
    [](const ::testing::TestParamInfo<Answer> &param) { return std::string(param.param.name); });

// A valid signature stays a signature.
TEST(LongOptionKept, HdrgenVersionIsStillASignature) {
    const TempDir dir;
    const RunResult run = run_program({HDRGEN_PROGRAM, "--version", "/o=sig.h"}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(read_text_file(dir.file("sig.h")).find("'-','-','v'"), std::string::npos);
}

// A file of that name stays the file to check.
TEST(LongOptionKept, AnExistingFileIsStillTheTarget) {
    const TempDir dir;
    write_file(dir.file("--help"), Bytes(600, 'x'));
    const RunResult blkcheck = run_program({BLKCHECK_PROGRAM, "--help"}, dir.path());
    EXPECT_EQ(blkcheck.exit_code, 2);
    EXPECT_EQ(blkcheck.out.find("Usage"), std::string::npos) << blkcheck.out;
    const RunResult davod = run_program({DAVOD_PROGRAM, "--help"}, dir.path());
    EXPECT_EQ(davod.exit_code, 1);
    EXPECT_NE(davod.out.find("not found"), std::string::npos) << davod.out;
}

}  // namespace
}  // namespace morvex_test
