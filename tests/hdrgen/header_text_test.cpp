// Generated headers against their expected texts, the date line masked.
#include <gtest/gtest.h>

#include "hdrgen_harness.h"
#include "header_cases.h"
#include "host/tools/host_clock.h"

using namespace hdrgen_test;

namespace {

class HeaderText : public ::testing::TestWithParam<HeaderCase> {};

// Reads the clock just before and after the run so dated_between accepts any second hdrgen could
// have stamped, then masks both texts; masking the expected file also fails the test if that file
// lacks the date frame.
TEST_P(HeaderText, MatchesExpectedText) {
    const HeaderCase &c = GetParam();
    morvex_test::TempDir dir;
    const long long from = host_clock::now();
    const morvex_test::RunResult r = run_hdrgen(c.args, dir.path());
    const long long to = host_clock::now();
    ASSERT_EQ(r.exit_code, exit_code(0)) << r.out;
    const std::string text = read_text(dir.file("SIGNATUR.H"));
    const std::string expected = read_text(c.expected);
    EXPECT_TRUE(dated_between(text, from, to));
    EXPECT_EQ(mask_date(text), mask_date(expected)) << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Hdrgen, HeaderText, ::testing::ValuesIn(header_cases()),
                         [](const auto &param_info) { return param_info.param.name; });

}  // namespace
