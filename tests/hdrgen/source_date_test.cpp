// SOURCE_DATE_EPOCH, as reproducible builds set it, fixes the header's date
// comment; a value that names no time is refused before any file is written.
#include <gtest/gtest.h>

#include <string>

#include "common/ascii_text.h"
#include "hdrgen/header_date.h"
#include "hdrgen_harness.h"
#include "header_cases.h"
#include "host/tools/host_clock.h"

using namespace hdrgen_test;

namespace {

// One command line serves all these tests, so only SOURCE_DATE_EPOCH differs between runs.
const std::vector<std::string> kArgs{"Brown Fox jumps", "/c=crc32", "/o=sig.h"};

TEST(SourceDateEpoch, FixesTheDateInUtc) {
    const struct {
        const char *epoch;
        const char *date;
    } cases[] = {
        {"0", "Thu Jan  1 00:00:00 1970"},
        {"1700000000", "Tue Nov 14 22:13:20 2023"},
        {"951825599", "Tue Feb 29 11:59:59 2000"},   // a leap day of a 400-year leap year
        {"4107542400", "Mon Mar  1 00:00:00 2100"},  // 2100 has no 29 February
        {"0000000086399", "Thu Jan  1 23:59:59 1970"},
        {"253402300799", "Fri Dec 31 23:59:59 9999"},  // the last date that fits
    };
    // Leading zeros are accepted: "0000000086399" is 86399, the last second of the first day.
    for (const auto &c : cases) {
        morvex_test::TempDir dir;
        const morvex_test::RunResult r = run_hdrgen(kArgs, dir.path(), c.epoch);
        ASSERT_EQ(r.exit_code, exit_code(0)) << c.epoch << "\n" << r.out;
        const std::string text = read_text(dir.file("sig.h"));
        // rfind with a start position of 0 can only match at the start, so a result of 0 means the
        // text begins with the date comment.
        EXPECT_EQ(text.rfind("\n/*  " + std::string(c.date) + "  */ \n", 0), 0u)
            << c.epoch << "\n"
            << text.substr(0, 40);
    }
}

// Two runs in separate folders with the same epoch must give byte-identical headers.
TEST(SourceDateEpoch, SameSourcesGiveTheSameHeader) {
    morvex_test::TempDir first;
    morvex_test::TempDir second;
    ASSERT_EQ(run_hdrgen(kArgs, first.path(), "1765000000").exit_code, exit_code(0));
    ASSERT_EQ(run_hdrgen(kArgs, second.path(), "1765000000").exit_code, exit_code(0));
    EXPECT_EQ(read_text(first.file("sig.h")), read_text(second.file("sig.h")));
}

TEST(SourceDateEpoch, EmptyMeansTheTimeOfTheRun) {
    morvex_test::TempDir dir;
    const long long from = host_clock::now();
    // An empty value is passed explicitly here; the date must then be some second between the
    // clock readings around the run.
    const morvex_test::RunResult r = run_hdrgen(kArgs, dir.path(), "");
    const long long to = host_clock::now();
    ASSERT_EQ(r.exit_code, exit_code(0)) << r.out;
    EXPECT_TRUE(dated_between(read_text(dir.file("sig.h")), from, to));
}

TEST(SourceDateEpoch, NoValueIsNoTime) {
    // seconds starts at 7 so the last check shows that a refused value leaves the output
    // untouched.
    int64_t seconds = 7;
    EXPECT_FALSE(hdrgen::parse_source_date_epoch(nullptr, seconds));
    EXPECT_FALSE(hdrgen::parse_source_date_epoch("", seconds));
    EXPECT_EQ(seconds, 7);
}

// The text helpers write nothing at all to a buffer of no bytes, not even a
// terminator.
TEST(DateText, BufferOfNoBytesIsLeftAlone) {
    // The canary bytes reveal any write through a size of 0, terminator included.
    char canary[2] = {'x', 'x'};
    EXPECT_FALSE(hdrgen::header_date("0", canary, 0));
    EXPECT_FALSE(hdrgen::header_date(nullptr, canary, 0));
    hdrgen::utc_date_text(0, canary, 0);
    host_clock::ctime_text(0, canary, 0);
    morvex_common::copy_field(canary, 0, "text");
    EXPECT_EQ(canary[0], 'x');
    EXPECT_EQ(canary[1], 'x');
}

TEST(SourceDateEpoch, RefusesWhatNamesNoTime) {
    const std::string kEarlier = "earlier header\n";
    // Each value is refused: a sign, a space before or after, a fraction, trailing letters, hex
    // notation, one second past the last date that fits, and a value too large for a 64-bit
    // integer.
    for (const char *epoch : {"-1", "+5", " 5", "5 ", "1.5", "12a", "0x10", "253402300800",
                              "99999999999999999999999999"}) {
        morvex_test::TempDir dir;
        morvex_test::write_file(dir.file("sig.h"),
                                morvex_test::Bytes(kEarlier.begin(), kEarlier.end()));
        const morvex_test::RunResult r = run_hdrgen(kArgs, dir.path(), epoch);
        EXPECT_EQ(r.exit_code, 1) << epoch;
        const std::string error =
            "Error, SOURCE_DATE_EPOCH is not a whole number of seconds since 1970.\n";
        // The error must be the last text printed; it is checked as a suffix, with the size test
        // first so compare never starts before the output.
        EXPECT_TRUE(r.out.size() >= error.size() &&
                    r.out.compare(r.out.size() - error.size(), error.size(), error) == 0)
            << epoch << "\n"
            << r.out;
        // No "Generating" line means hdrgen stopped before it started writing.
        EXPECT_EQ(r.out.find("Generating"), std::string::npos) << epoch;
        EXPECT_EQ(read_text(dir.file("sig.h")), kEarlier)
            << epoch << ": the earlier header changed";
    }
}

}  // namespace
