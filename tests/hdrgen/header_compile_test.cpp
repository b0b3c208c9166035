// Generated headers compile without a warning as C and as C++ behind
// morvex.h, and the compiled sig_array holds the array layout: signature, 0,
// size high byte, size low byte, user-data flag, 20, zeros.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hdrgen_harness.h"
#include "header_cases.h"

using namespace hdrgen_test;

namespace {

// Breaks the configured flag string at whitespace into separate arguments; an empty string gives
// none.
std::vector<std::string> split(const std::string &flags) {
    std::istringstream in(flags);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// What print_sig_array prints for the case.
std::string expected_print(const HeaderCase &c) {
    // Traced for EightValues ("Eight ch", arsize 16, no user data): bytes 0 to 7 hold the letters,
    // byte 8 stays 0, bytes 9 to 12 become 0, 16, 0, 20, and the first line reads "0 16 0 -1"; for
    // Size300 the two size bytes are 300/256 = 1 and 300%256 = 44.
    std::vector<int> bytes(static_cast<size_t>(c.arsize), 0);
    const size_t n = c.sig.size();
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>(c.sig[i]);
    }
    bytes[n + 1] = c.arsize / 256;
    bytes[n + 2] = c.arsize % 256;
    bytes[n + 3] = c.user_size > 0 ? 1 : 0;
    bytes[n + 4] = 20;
    // The first line is user_size, arsize, user_size again, then 16 when user data is reserved and
    // -1 otherwise.
    std::string out = std::to_string(c.user_size) + " " + std::to_string(c.arsize) + " " +
                      std::to_string(c.user_size) + " " + (c.user_size > 0 ? "16" : "-1") + "\n";
    for (int b : bytes) {
        out += std::to_string(b) + " ";
    }
    return out + "\n" + c.blkfunc + "\n";
}

class HeaderCompile : public ::testing::TestWithParam<HeaderCase> {
protected:
    // Each test needs hdrgen to have written its header into dir first; an ASSERT_EQ failure in
    // SetUp ends the test before any compile.
    void SetUp() override {
        if (!morvex_test::build_tools_reachable()) {
            GTEST_SKIP() << "the build machine's compiler cannot be started from here";
        }
        const morvex_test::RunResult r = run_hdrgen(GetParam().args, dir.path());
        ASSERT_EQ(r.exit_code, exit_code(0)) << r.out;
    }

    // Compiles and links print_sig_array with compiler, flags and the
    // language options, runs it and returns its output.
    std::string build_and_run(const std::string &compiler, const std::string &flags,
                              const std::vector<std::string> &language) {
        const std::string program = dir.file("print_sig_array");
        std::vector<std::string> cmd{compiler};
        for (const auto &f : split(flags)) {
            cmd.push_back(f);
        }
        cmd.insert(cmd.end(), language.begin(), language.end());
        // -Werror turns any warning into a failed build; -x none after the source makes the
        // library be taken by its file suffix again rather than as C or C++ source; dir, where
        // hdrgen just wrote the header, goes on the include path.
        cmd.insert(cmd.end(), {"-Wall", "-Wextra", "-pedantic", "-Werror", std::string("-I") + MORVEX_INCLUDE_DIR,
                               "-I" + dir.path(), PRINT_SIG_ARRAY_SOURCE, "-x", "none",
                               MORVEX_LIBRARY, "-o", program});
        const morvex_test::RunResult built = morvex_test::run_build_tool(cmd, dir.path());
        EXPECT_EQ(built.exit_code, 0) << "compiler output is on standard error";
        if (built.exit_code != 0) {
            // An empty result never equals expected_print, whose text always holds numbers, so the
            // test also fails at its comparison.
            return "";
        }
        return morvex_test::run_program({program}).out;
    }

    morvex_test::TempDir dir;
};

TEST_P(HeaderCompile, AsC) {
    EXPECT_EQ(build_and_run(TEST_C_COMPILER, TEST_C_FLAGS, {"-x", "c", "-std=c99"}),
              expected_print(GetParam()));
}

TEST_P(HeaderCompile, AsCxx) {
    EXPECT_EQ(build_and_run(TEST_CXX_COMPILER, TEST_CXX_FLAGS, {"-x", "c++", "-std=c++20"}),
              expected_print(GetParam()));
}

// Test names come from the case names, which gtest requires to consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Hdrgen, HeaderCompile, ::testing::ValuesIn(header_cases()),
                         [](const auto &param_info) { return param_info.param.name; });

}  // namespace
