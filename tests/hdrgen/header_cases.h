// Command lines whose headers are checked as text and compiled.
#ifndef MORVEX_TESTS_HDRGEN_HEADER_CASES_H
#define MORVEX_TESTS_HDRGEN_HEADER_CASES_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace hdrgen_test {

struct HeaderCase {
    std::string name;
    std::vector<std::string> args;  // all write SIGNATUR.H
    std::string expected;           // file with the expected text
    // What the array must hold.
    std::string sig;
    int arsize = 0;
    int user_size = 0;
    std::string blkfunc;
};

std::vector<HeaderCase> header_cases();

// Test names show the case's name.
void PrintTo(const HeaderCase &c, std::ostream *os);

// text with the date of its leading date comment replaced by the placeholder
// of the expected files.
std::string mask_date(const std::string &text);

// The date of text's leading date comment is the date text of a calendar
// time from from to to.
::testing::AssertionResult dated_between(const std::string &text, long long from, long long to);

}  // namespace hdrgen_test

#endif
