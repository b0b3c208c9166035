// Command lines with their exact standard output, exit code and the file
// they write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hdrgen_harness.h"

using namespace hdrgen_test;

namespace {

// One hdrgen command line and everything it must produce; fields for the file are unused when file
// is empty.
struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string out;      // standard output after the banner
    // Passed through exit_code() before it is compared with the run's code.
    int exit = 0;         // exit code of a branded hdrgen
    std::string file;     // the one file written, "" for none
    // Checked against the whole #define line of the file.
    int arsize = 0;       // its SIG_AR_SIZE
    // Checked against the very end of the file's text.
    std::string blkfunc;  // the function it assigns to blkfunc
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// k40 has 40 characters, the longest signature taken (Signature40 writes, Signature41 fails); k41
// is one more.
const std::string kFox = "Brown Fox";
const std::string k40 = "0123456789abcdefghijABCDEFGHIJ!#$%&()*+-";
const std::string k41 = k40 + "Z";
const std::string kTooLong = "Error, signature string too long \n";
const std::string kTooShort = "Error, signature string too short \n";
const std::string kNonPrintable = "Error, Non printable character in signature string \n";
const std::string kData16 = "Array size too small for data - adjusting to 16 bytes. \n";
// Printed for /? and also when the output name is "?".
const std::string kHelp = "?????????????\n";

// The cases size such an array at signature length plus 5: "Twelve chars" gives 17, k40 gives 45.
std::string room(int size) {
    return "Array size too small for signature - adjusting to " + std::to_string(size) +
           " bytes. \n";
}

std::string reserving(int size) {
    return "Reserving " + std::to_string(size) + " bytes for user data..\n";
}

std::string out_name(const std::string &name) {
    return "Setting output file name to " + name + ".\n";
}

std::string function(const std::string &name) {
    return "Setting block check function to " + name + ".\n";
}

std::string refused(const std::string &name) {
    return "Error, block check function name \"" + name + "\" is not a C identifier \n";
}

// A run that writes file: the switch messages, the signature report, the
// size adjustments, then the file.
Case writes(std::string name, std::vector<std::string> args, const std::string &switches,
            const std::string &sig, const std::string &sizing, int arsize,
            std::string file = "SIGNATUR.H", std::string blkfunc = "chksum32") {
    // The banner is not part of out; the test puts it in front.
    std::string out = switches + sig_set(sig) + sizing + generated(file);
    return {std::move(name), std::move(args), std::move(out),    0,
            std::move(file), arsize,          std::move(blkfunc)};
}

// "Brown Fox" in 16 bytes, after the switch messages.
Case fox(std::string name, std::vector<std::string> switches, const std::string &messages) {
    switches.insert(switches.begin(), kFox);
    // A 9-character signature gets the 16-byte array with the data message; the messages must
    // match the switches added after the signature.
    return writes(std::move(name), std::move(switches), messages, kFox, kData16, 16);
}

// "Brown Fox" with a user area of size bytes.
Case fox_user(std::string name, std::vector<std::string> switches, const std::string &messages,
              int size) {
    switches.insert(switches.begin(), kFox);
    // No sizing message and an array of user size plus 16: /us=24 gives 40, /US=128 gives 144.
    return writes(std::move(name), std::move(switches), messages, kFox, "", size + 16);
}

// A run that stops before any file is written.
Case fails(std::string name, std::vector<std::string> args, std::string out, int exit) {
    // Only out and exit are checked for these, together with an empty folder.
    return {std::move(name), std::move(args), std::move(out), exit, "", 0, ""};
}

std::vector<Case> cases() {
    // k41 as /o= gives: cut to 39 characters and upper case lowered, "ABCDEFGHIJ" to "abcdefghij",
    // as "/O=SIG.H" gives "sig.h".
    const std::string cut39 = "0123456789abcdefghijabcdefghij!#$%&()*+";
    // With no words at all the usage text comes first, then the default signature, an 18-byte
    // array and SIGNATUR.H.
    return {
        {"NoWords",
         {},
         kUsage + sig_set(kDefaultSig) + generated("SIGNATUR.H"),
         0,
         "SIGNATUR.H",
         18,
         "chksum32"},
        writes("UsageExample", {kFox, "/US=128", "/O=SIG.H"}, reserving(128) + out_name("sig.h"),
               kFox, "", 144, "sig.h"),
        writes("FirstWordIsASwitch", {"/O=x.h"}, out_name("x.h"), kDefaultSig, "", 18, "x.h"),
        writes("DefaultSignatureSizedQuietly", {"/us=1"}, reserving(1), kDefaultSig, "", 18),

        // /us=
        fox("UsZero", {"/us=0"}, ""),
        fox("UsNegative", {"/us=-5"}, ""),
        fox("UsNoDigits", {"/us=abc"}, ""),
        fox_user("UsBlanksSignAndTrailingText", {"/us=  +24x"}, reserving(24), 24),
        fox_user("UsAbove31000", {"/us=31001"}, reserving(31000), 31000),
        fox_user("UsFarAbove31000", {"/us=70000"}, reserving(31000), 31000),
        fox_user("UsBeyondAnyInteger", {"/us=99999999999999999999"}, reserving(31000), 31000),
        fox_user("UsSecondWins", {"/us=100", "/us=20"}, reserving(100) + reserving(20), 20),
        fox_user("UsNonPositiveKeepsEarlier", {"/us=100", "/us=0"}, reserving(100), 100),
        fox_user("UsUpperCase", {"/US=128"}, reserving(128), 128),
        // Words are cut to 79 characters: the 5 in place 80 is never read.
        fox("WordCutTo79", {"/us=" + std::string(75, '0') + "5"}, ""),

        // /?, /o=, /uf= and other words
        fox("Help", {"/?"}, kHelp),
        writes("OutputQuestionMarkAlsoAsksForHelp", {kFox, "/o=?"}, out_name("?") + kHelp, kFox,
               kData16, 16, "?"),
        fox("OutputEmptyKeepsDefault", {"/o="}, out_name("")),
        writes("OutputCutTo39", {kFox, "/o=" + k41}, out_name(cut39), kFox, kData16, 16, cut39),
        fox("OtherWordsIgnored", {"third", "/zz=1", "/uf=user.dat", "fourth"}, ""),

        // The signature
        fails("Signature7", {"Seven c"}, kTooShort, 1),
        writes("Signature8", {"Eight ch"}, "", "Eight ch", kData16, 16),
        writes("Signature12", {"Twelve chars"}, "", "Twelve chars", kData16 + room(17), 17),
        writes("Signature20WithUs1", {"twenty character sig", "/us=1"}, reserving(1),
               "twenty character sig", room(25), 25),
        writes("Signature40", {k40}, "", k40, kData16 + room(45), 45),
        fails("Signature41", {k41}, kTooLong, 1),
        fails("Signature60", {k40 + "01234567890123456789"}, kTooLong, 1),
        // Longer than the signature field as typed, but no longer than 40
        // once cleaned up: taken whole, never cut.
        writes("PaddedSignature40", {"  " + k40 + " \t"}, "", k40, kData16 + room(45), 45),
        writes("QuotedSignature40", {"\"" + k40 + "\""}, "", k40, kData16 + room(45), 45),
        fails("PaddedSignature41", {"   " + k41 + "   "}, kTooLong, 1),
        fails("QuotedSignature41", {"\"" + k41 + "\""}, kTooLong, 1),
        fails("BlanksOnly", {"          "}, kTooShort, 1),
        // Blanks only, around a pair of quotes or not: too short however
        // long the word, also when it is longer than the signature field.
        fails("BlanksOnly41", {std::string(41, ' ')}, kTooShort, 1),
        fails("BlanksOnly50", {std::string(50, ' ')}, kTooShort, 1),
        fails("QuotePairInBlanks41", {std::string(19, ' ') + "\"\"" + std::string(20, ' ')},
              kTooShort, 1),
        fails("QuotePairInBlanks50", {std::string(24, ' ') + "\"\"" + std::string(24, ' ')},
              kTooShort, 1),
        fails("TabInside", {"Brown\tFox"}, kNonPrintable, 1),
        fails("HighByteInside",
              {"Brown\xC8"
               "Fox"},
              kNonPrintable, 1),
        writes("BlanksAndTabsAtEndsTrimmed", {"\t Brown Fox \t"}, "", kFox, kData16, 16),
        writes("BothQuotesGo", {"\"Brown Fox\""}, "", kFox, kData16, 16),
        writes("LeadingQuoteGoes", {"\"Brown Fox"}, "", kFox, kData16, 16),
        writes("TrailingQuoteGoes", {"Brown Fox\""}, "", kFox, kData16, 16),
        writes("BlanksInsideQuotesStay", {"\" Brown Fox \""}, "", " Brown Fox ", kData16, 16),

        // /c=
        writes("FunctionLowerCased", {kFox, "/C=_My_Check9"}, function("_my_check9"), kFox, kData16,
               16, "SIGNATUR.H", "_my_check9"),
        writes("FunctionEmptyKeepsDefault", {kFox, "/c="}, function(""), kFox, kData16, 16),
        writes("FunctionCutTo31", {kFox, "/c=" + std::string(40, 'f')},
               function(std::string(31, 'f')), kFox, kData16, 16, "SIGNATUR.H",
               std::string(31, 'f')),
        fails("FunctionLeadingDigit", {kFox, "/c=1abc"},
              function("1abc") + sig_set(kFox) + refused("1abc"), 1),
        fails("FunctionWithDash", {kFox, "/c=crc-32"},
              function("crc-32") + sig_set(kFox) + refused("crc-32"), 1),
        fails("FunctionWithCode", {kFox, "/c=crc32; int x"},
              function("crc32; int x") + sig_set(kFox) + refused("crc32; int x"), 1),
        fails("FunctionWithHighByte", {kFox, "/c=crc\xC8"},
              function("crc\xC8") + sig_set(kFox) + refused("crc\xC8"), 1),
        fails("SignatureErrorComesFirst", {"short", "/c=1x"}, function("1x") + kTooShort, 1),

        // The output file
        fails("NoSuchFolder", {kFox, "/o=nodir/x.h"},
              out_name("nodir/x.h") + sig_set(kFox) + kData16 + "Unable to open nodir/x.h .\n", 2),
    };
}

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, PrintsExitsAndWrites) {
    const Case &c = GetParam();
    // A name such as "?" that this system cannot give a file skips the case instead of failing it.
    if (!c.file.empty() && !morvex_test::can_make_file_named(c.file)) {
        GTEST_SKIP() << "no file can be named " << c.file << " here";
    }
    morvex_test::TempDir dir;
    // Running in an empty temp folder makes every file there one that hdrgen wrote.
    const morvex_test::RunResult r = run_hdrgen(c.args, dir.path());
    EXPECT_EQ(r.out, banner() + c.out);
    EXPECT_EQ(r.exit_code, exit_code(c.exit));
    if (c.file.empty()) {
        // A failing run, including one stopped at opening the file, leaves nothing behind.
        EXPECT_TRUE(list_dir(dir.path()).empty());
        return;
    }
    // Exactly one file, with the name's case as expected: "sig.h", not "SIG.H".
    ASSERT_EQ(list_dir(dir.path()), std::vector<std::string>{c.file});
    const std::string text = read_text(dir.file(c.file));
    // The leading and trailing newline keep a longer number, such as 144 for 14, from matching.
    EXPECT_NE(text.find("\n#define  SIG_AR_SIZE  " + std::to_string(c.arsize) + "\n"),
              std::string::npos);
    // min keeps substr in range when the file is shorter than the expected ending.
    const std::string last = "=  " + c.blkfunc + " ; \n";
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), last.size())), last);
}

// Case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Hdrgen, CommandLine, ::testing::ValuesIn(cases()),
                         [](const auto &param_info) { return param_info.param.name; });

}  // namespace
