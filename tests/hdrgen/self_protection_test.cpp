// hdrgen checks its own executable, which holds the default signature only
// inside its signature array.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hdrgen_harness.h"
#include "temp_dir.h"

using namespace hdrgen_test;
using morvex_test::Bytes;

namespace {

// The default signature with its terminator, as the brander searches for it.
const std::string kNeedle = std::string(kDefaultSig) + '\0';

std::vector<size_t> find_all(const Bytes &bytes, const std::string &needle) {
    std::vector<size_t> at;
    for (auto it = bytes.begin();
         (it = std::search(it, bytes.end(), needle.begin(), needle.end())) != bytes.end(); ++it) {
        at.push_back(static_cast<size_t>(it - bytes.begin()));
    }
    return at;
}

// What a run without words prints after the banner and any warning.
std::string no_words_run() { return kUsage + sig_set(kDefaultSig) + generated("SIGNATUR.H"); }

// A copy of hdrgen in dir.
std::string copy_program(const morvex_test::TempDir &dir) {
    std::string copy = dir.file("hdrgen");
    morvex_test::write_file(copy, morvex_test::read_file(HDRGEN_PROGRAM));
    morvex_test::make_executable(copy);
    return copy;
}

void change_last_byte(const std::string &path) {
    Bytes bytes = morvex_test::read_file(path);
    bytes.back() ^= 0x5a;
    morvex_test::write_file(path, bytes);
}

const char *const kChanged = "Warning, changes detected to myself (Check Value error).\n";

TEST(SelfProtection, DefaultSignatureOnlyInsideTheArray) {
    // Branding overwrites the array's start with the check record.
    EXPECT_EQ(find_all(morvex_test::read_file(HDRGEN_PROGRAM), kNeedle).size(), kBranded ? 0U : 1U);
}

TEST(SelfProtection, ChangedCopyWarnsAndEndsWithThree) {
    if (!kBranded) {
        GTEST_SKIP() << "this build does not brand hdrgen";
    }
    morvex_test::TempDir dir;
    const std::string copy = copy_program(dir);
    change_last_byte(copy);
    const morvex_test::RunResult r = morvex_test::run_program({copy}, dir.path());
    EXPECT_EQ(r.out, kBanner + std::string(kChanged) + no_words_run());
    EXPECT_EQ(r.exit_code, 3);
}

}  // namespace
