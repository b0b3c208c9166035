/*
 * Lists the command lines whose headers the text and compile tests check, and gives helpers for
 * the date comment that opens every generated header. has_date_comment checks only the frame
 * around the date: a newline, the comment opening, a span as wide as the placeholder, and the
 * close. mask_date writes the placeholder over that span so a generated and an expected text
 * compare equal whatever their dates. dated_between checks that the date is the clock text of some
 * second inside a run.
 */
#include "header_cases.h"

#include <gtest/gtest.h>

#include "host/tools/host_clock.h"

namespace hdrgen_test {

std::vector<HeaderCase> header_cases() {
    const std::string dir = HDRGEN_EXPECTED_DIR "/";
    return {
        {"NoWords", {}, dir + "default.h", "chk_signature", 18, 0, "chksum32"},
        {"BrownFox", {"Brown Fox"}, dir + "brown_fox.h", "Brown Fox", 16, 0, "chksum32"},
        {"BrownFoxUs128",
         {"Brown Fox", "/US=128"},
         dir + "brown_fox_us128.h",
         "Brown Fox",
         144,
         128,
         "chksum32"},
        {"TwelveChars",
         {"Twelve chars"},
         dir + "twelve_chars.h",
         "Twelve chars",
         17,
         0,
         "chksum32"},
        {"TwentyCharsUs1",
         {"twenty character sig", "/us=1", "/c=chksum8"},
         dir + "twenty_chars_us1.h",
         "twenty character sig",
         25,
         1,
         "chksum8"},
        {"EightValues", {"Eight ch"}, dir + "eight_values.h", "Eight ch", 16, 0, "chksum32"},
        {"NineValues", {"Eight ch", "/us=1"}, dir + "nine_values.h", "Eight ch", 17, 1, "chksum32"},
        {"Size300",
         {"Brown Fox", "/us=284", "/c=crc32"},
         dir + "size300.h",
         "Brown Fox",
         300,
         284,
         "crc32"},
        {"QuoteAndBackslash",
         {"It's a \\ test"},
         dir + "quote_backslash.h",
         "It's a \\ test",
         18,
         0,
         "chksum32"},
        // hdrgen's own header is what hdrgen writes.
        {"OwnHeader",
         {"/c=crc32"},
         HDRGEN_SOURCE_DIR "/hdrgen_sig.h",
         "chk_signature",
         18,
         0,
         "crc32"},
    };
}

namespace {

const std::string kHead = "\n/*  ";
const std::string kTail = "  */ \n";
const std::string kPlaceholder = "Www Mmm dd hh:mm:ss yyyy";

bool has_date_comment(const std::string &text) {
    // The size test comes first so neither compare starts past the end of a short text, where
    // std::string::compare would throw.
    return text.size() >= kHead.size() + kPlaceholder.size() + kTail.size() &&
           text.compare(0, kHead.size(), kHead) == 0 &&
           text.compare(kHead.size() + kPlaceholder.size(), kTail.size(), kTail) == 0;
}

}  // namespace

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

std::string mask_date(const std::string &text) {
    if (!has_date_comment(text)) {
        // A non-fatal failure: the unmasked text is returned so the caller's equality check still
        // runs and shows the whole difference.
        ADD_FAILURE() << "no date comment at the start of:\n" << text;
        return text;
    }
    std::string masked = text;
    masked.replace(kHead.size(), kPlaceholder.size(), kPlaceholder);
    return masked;
}

::testing::AssertionResult dated_between(const std::string &text, long long from, long long to) {
    if (!has_date_comment(text)) {
        return ::testing::AssertionFailure() << "no date comment";
    }
    const std::string date = text.substr(kHead.size(), kPlaceholder.size());
    // Every second of the window is tried, from before the run started to after it ended; if from
    // is greater than to, nothing is tried and the result is a failure.
    for (long long t = from; t <= to; ++t) {
        char expected[80];
        host_clock::ctime_text(t, expected, sizeof expected);
        // The comparison needs the clock text to end with a newline after the date, so one is
        // added to the date taken from the header.
        if (date + "\n" == expected) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "date \"" << date << "\" is not the time of the run";
}

}  // namespace hdrgen_test
