// davod command lines with their exact output and exit codes, run as a user
// runs them.  Every row starts from a fresh folder with the target "prog".
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "davod_fixture.h"
#include "morvex.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::Fn;
using morvex_test::read_file;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

// The usage text expected after the banner when davod runs with no arguments; the row
// NoArgumentShowsTheHelp pairs it with exit code 1.
const std::string kHelp =
    "Syntax:  Didor  FILENAME \n\n"
    "Where  FILENAME : filename of the file to modify.\n"
    "Options:\n"
    "   /s=SIGNATURE   specify signature to search for,  \n"
    "                  otherwise default will be used.   \n"
    "   /c=chksum32        specify checksum32 algorithim.\n"
    "      chksum8         specify 8 bit checksum  algorithim.\n"
    "      crc32           specify 32 bit crc algorithim.\n"
    "   /n             Do not verify checkcode (faster).  \n"
    "   /uf=FILENAME   Insert data in FILENAME into user area \n"
    "   /us=STRING     Insert STRING into user area \n"
    "\n"
    "Example:  Didor   demo.exe  /s=\"my signature\" \n";

// The closing line of refused runs that end after the search or a validity check; fatal errors and
// argument errors print their own closing text instead.
const std::string kFailed = "Exiting - operation not successful. \n";

// The line naming the block function; chksum32 is the default whenever no /c switch picks another.
std::string using_fn(const std::string &fn = "chksum32") {
    return "Using function " + fn + "() for block check calculation.\n";
}

// The search line; the default file name is PROG.EXE because davod upper-cases the bare name
// "prog" and adds .EXE, as the BareNameBrandsProgAsProgExe row shows.
std::string searching(const std::string &sig = kDefaultSig, const std::string &file = "PROG.EXE") {
    return "Searching for signature (" + sig + ") in file " + file + "\n";
}

std::string found(long offset) {
    return "Signature found at offset " + std::to_string(offset) + ".\n";
}

// The lines of a successful branding, the closing line included.
std::string branded(const std::string &file = "PROG.EXE", bool verify = true) {
    // The verifying line appears only when verification is on; the closing line always reads "1
    // seconds" because the output goes through normalise_seconds before the compare.
    return std::string("Calculating Check Value for file..\n") + "Updating Check Value in file.\n" +
           (verify ? "Verifying Check Value for file..\n" : "") + "File (" + file +
           ") successfully updated. \n" + "1 seconds to brand " + file + ". \n";
}

// The record dump printed in verbose mode; "{crc}" is filled in later with the value decoded from
// the branded file, and fsize is the file length less one, 3999 for the usual 4000-byte target.
std::string dump(long fsize, long offset) {
    return "   CRC  = {crc} \t fsize  = " + std::to_string(fsize) +
           " \n offset = " + std::to_string(offset) + " \tfirstpt = 0 \tbufsize = 0 \n";
}

// UserFileOver31000Bytes passes an empty text, because its message is printed just before this
// line without a newline.
std::string fatal(const std::string &text) { return "Error: [" + text + "] Exiting...\n"; }

// 42 characters: the longest signature searched for.
const std::string kSig42 = "forty_two_character_signature_for_a_test__";
// sizeof counts the terminating zero, so 43 confirms that the literal holds exactly 42 characters.
static_assert(sizeof("forty_two_character_signature_for_a_test__") == 43);

// ---- Targets.  "prog" is 4000 bytes with its array at offset 1000 unless
// the row says otherwise; an array with a user area has 26 bytes: 10 bytes
// of user space at offset 1016, whose first two hold the header's flag and
// version byte until user data covers them.
void put(const std::string &dir, const Bytes &bytes, const std::string &name = "prog") {
    // Writes bytes to the named file inside dir; "prog" is the target that every row runs against.
    write_file(dir + "/" + name, bytes);
}
void prog_default(const std::string &dir) { put(dir, default_target()); }
// The flag argument 1 gives the 26-byte array its user area, the 10 bytes at offset 1016 that the
// user switch rows fill.
Bytes user_area_target() { return make_target(4000, 1000, make_array(kDefaultSig, 26, 1)); }
void prog_user_area(const std::string &dir) { put(dir, user_area_target()); }
// Adds notes.dat, data_size bytes of 'd', next to the target for the /uf rows; sizes 9, 10, 0 and
// 31001 test the limits of the 10-byte user space and of the file size.
void prog_user_area_with_file(const std::string &dir, size_t data_size) {
    put(dir, user_area_target());
    put(dir, Bytes(data_size, 'd'), "notes.dat");
}

using Setup = void (*)(const std::string &dir);

// The constructor takes the five fields that every row sets; record, in and user add optional
// checks and return the row itself, so they can be chained onto it.
struct CliCase {
    CliCase(const char *name_, Setup setup_, std::vector<std::string> args_, std::string expected_,
            int exit_code_)
        : name(name_),
          setup(setup_),
          args(std::move(args_)),
          expected(std::move(expected_)),
          exit_code(exit_code_) {}

    // A successful branding with the record at offset at in "prog".
    CliCase &record(long at, Fn with = Fn::chksum32) {
        // A record_at of 0 or more switches the check from "file unchanged" to decoding and
        // checking the record at that offset.
        record_at = at;
        fn = with;
        return *this;
    }
    CliCase &in(const char *subfolder) {
        run_in = subfolder;
        return *this;
    }
    CliCase &user(std::string bytes) {
        user_area = std::move(bytes);
        return *this;
    }

    const char *name;
    Setup setup;
    std::vector<std::string> args;  // "{dir}" stands for the folder
                                    // "{rooted_dir}" for it written from the root, with '/' first
    std::string expected;           // after the banner; "{crc}" the stored value
    int exit_code;
    // With a record: the stored record is checked against the reference
    // value of block function fn, and nothing outside the array may change.
    // Without one, "prog" must be byte for byte as before the run.
    long record_at = -1;
    Fn fn = Fn::chksum32;
    const char *run_in = "";  // subfolder of the folder to run in
    std::string user_area;    // expected at offset 1016 after the run
};

// ok holds the three lines that every default run prints before acting: the function, the search
// in PROG.EXE and the find at offset 1000.
std::vector<CliCase> cases() {
    const std::string ok = using_fn() + searching() + found(1000);
    return {
        {"NoArgumentShowsTheHelp", prog_default, {}, kHelp, 1},
        {"SwitchFirstIsRefused",
         prog_default,
         {"/s=abcdefgh", "prog"},
         "Error, 1st argument needs to be a filename. Exiting...\n",
         2},
        CliCase("BareNameBrandsProgAsProgExe", prog_default, {"prog"}, ok + branded(), 0)
            .record(1000),
        CliCase(
            "DirectoryPartWithDotGetsNoSuffix",
            [](const std::string &dir) {
                prog_default(dir);
                // The run starts in sub, so "..\\prog" reaches the target; the expected output
                // keeps the name as ..\\PROG, with no .EXE added.
                std::filesystem::create_directory(dir + "/sub");
            },
            {"..\\prog"},
            using_fn() + searching(kDefaultSig, "..\\PROG") + found(1000) + branded("..\\PROG"), 0)
            .record(1000)
            .in("sub"),
        CliCase("AbsolutePathOfAnExistingFileIsTheTarget", prog_default, {"{dir}/prog"},
                using_fn() + searching(kDefaultSig, "{DIR}/PROG.EXE") + found(1000) +
                    branded("{DIR}/PROG.EXE"),
                0)
            .record(1000),
        {"AbsolutePathOfNoFileIsRefused",
         prog_default,
         {"{rooted_dir}/missing", "/n"},
         "Error, 1st argument needs to be a filename. Exiting...\n",
         2},
        CliCase(
            "SwitchesIgnoreCase",
            [](const std::string &dir) {
                put(dir, make_target(4000, 1000, make_array("ABCDEFGH", 16), 'A'));
            },
            {"prog", "/S=ABCDEFGH", "/C=CRC32", "/VB"},
            using_fn("crc32") + searching("ABCDEFGH") + found(1000) + branded() + dump(3999, 1000),
            0)
            .record(1000, Fn::crc32),
        CliCase("ChecksumEight", prog_default, {"prog", "/c=chksum8"},
                using_fn("chksum8") + searching() + found(1000) + branded(), 0)
            .record(1000, Fn::chksum8),
        CliCase(
            "SignatureValueBeginningWithNTurnsVerificationOff",
            [](const std::string &dir) {
                // The signature starts with 'n', and the expected output lacks the verifying line
                // even though no /n is given.
                put(dir, make_target(4000, 1000, make_array("nosig123", 16), 'n'));
            },
            {"prog", "/s=nosig123"},
            using_fn() + searching("nosig123") + found(1000) + branded("PROG.EXE", false), 0)
            .record(1000),
        CliCase("UserStringVbxAlsoSetsVerbose", prog_user_area, {"prog", "/us=vbx"},
                "User string data  \"vbx\"  specified.\n" + ok +
                    "10 bytes of user space available at offset 1016.\n" + branded() +
                    dump(3999, 1000),
                0)
            .record(1000)
            .user(std::string("vbx") + '\0'),
        CliCase("UnknownFunctionIsReportedAndIgnored", prog_default, {"prog", "/c=md5"},
                "Error in chkblock function switch (/c=md5) \n" + ok + branded(), 0)
            .record(1000),
        CliCase("UnknownFunctionKeepsTheEarlierChoice", prog_default,
                {"prog", "/c=crc32", "/C=MD5"},
                "Error in chkblock function switch (/C=md5) \n" + using_fn("crc32") + searching() +
                    found(1000) + branded(),
                0)
            .record(1000, Fn::crc32),
        {"ShortSignatureIsRefused",
         prog_default,
         {"prog", "/s=abc"},
         using_fn() + "Error - Signature string (abc) must be at least (8) chars.\n" + kFailed,
         2},
        {"EmptySignatureIsRefused",
         prog_default,
         {"prog", "/s="},
         using_fn() + "Error - Signature string () must be at least (8) chars.\n" + kFailed,
         2},
        CliCase(
            "LongSignatureIsCutTo42Characters",
            [](const std::string &dir) {
                // The 47-byte array holds only the 42-character signature; the longer /s value is
                // expected to be cut to those 42, so the search still finds the array at 1000.
                put(dir, make_target(4000, 1000, make_array(kSig42, 47), kSig42[0]));
            },
            {"prog", "/s=" + kSig42 + "_cut_off"},
            using_fn() + searching(kSig42) + found(1000) + branded(), 0)
            .record(1000),
        {"SignatureNotFound",
         [](const std::string &dir) { put(dir, filler(4000, 'c', 7)); },
         {"prog"},
         using_fn() + searching() + "Signature string (chk_signature) not found.\n" + kFailed,
         1},
        {"MissingTargetIsNotFound",
         prog_default,
         {"other"},
         using_fn() + "Error - Can't open file (OTHER.EXE).\n" +
             "Signature string (chk_signature) not found.\n" + kFailed,
         1},
        {"SignatureFoundTwiceInOneChunk",
         [](const std::string &dir) {
             // A second copy of the array goes to offset 2000 of the 4000-byte target, so both
             // copies lie close together in the one file.
             Bytes bytes = default_target();
             const Bytes array = make_array(kDefaultSig, 18);
             std::copy(array.begin(), array.end(), bytes.begin() + 2000);
             put(dir, bytes);
         },
         {"prog"},
         using_fn() + searching() + "Error, Signature found 2 times.\n" +
             "Make string longer or different.\n" + kFailed,
         1},
        {"SignatureFoundTwiceInTwoChunks",
         [](const std::string &dir) {
             // In a 40000-byte target the copies at 1000 and 30000 lie far apart; the row's name
             // says they fall into separate search chunks.
             Bytes bytes = default_target(40000, 1000);
             const Bytes array = make_array(kDefaultSig, 18);
             std::copy(array.begin(), array.end(), bytes.begin() + 30000);
             put(dir, bytes);
         },
         {"prog"},
         using_fn() + searching() + "Error, Signature found 2 times.\n" +
             "Make string longer or different.\n" + kFailed,
         1},
        {"BrandedFileIsNotBrandedAgain",
         [](const std::string &dir) {
             prog_default(dir);
             // The target is branded once during setup, so the row's own run meets a file in which
             // the signature is no longer found.
             const auto first = run_davod({"prog"}, dir);
             ASSERT_EQ(first.exit_code, 0) << first.out;
         },
         {"prog"},
         using_fn() + searching() + "Signature string (chk_signature) not found.\n" + kFailed,
         1},
        CliCase(
            "SignatureStraddlingTwoChunksIsFoundOnce",
            [](const std::string &dir) { put(dir, default_target(40000, 18096 - 6)); }, {"prog"},
            using_fn() + searching() + ".\n" + found(18090) + branded(), 0)
            .record(18090),
        CliCase(
            "OffsetBeyond65535",
            [](const std::string &dir) { put(dir, default_target(80000, 70000)); }, {"prog"},
            using_fn() + searching() + found(70000) + branded(), 0)
            .record(70000),
        {"ArraySizeOutOfRange",
         [](const std::string &dir) {
             Bytes array = make_array(kDefaultSig, 18);
             // Array bytes 14 and 15 are overwritten; the expected message reads the array size
             // from them as -32768 against the 18 expected.
             array[14] = 0x80;
             array[15] = 0x00;
             put(dir, make_target(4000, 1000, array));
         },
         {"prog"},
         ok + "Error in signature array size assignment: -32768 vs. 18 expected\n" +
             "Error, signature array fails validity check (-1)\n" + kFailed,
         254},
        {"ArrayShorterThanTheRecord",
         [](const std::string &dir) {
             // An 8-character signature in a 14-byte array: the expected message asks for a size
             // of 16.
             put(dir, make_target(4000, 1000, make_array("eight_ch", 14), 'e'));
         },
         {"prog", "/s=eight_ch"},
         using_fn() + searching("eight_ch") + found(1000) +
             "Error in signature array size assignment: 14 vs. 16 expected\n" +
             "Error, signature array fails validity check (-1)\n" + kFailed,
         254},
        {"ZeroFillNotZero",
         [](const std::string &dir) {
             Bytes array = make_array(kDefaultSig, 24);
             // Element 20 lies in the zero-filled part of a 24-byte array; any non-zero byte there
             // fails the validity check with code -3.
             array[20] = 7;
             put(dir, make_target(4000, 1000, array));
         },
         {"prog"},
         ok + "Error, signature array element 20 not zero.\n" +
             "All user space elements must be 0 at initialization.\n" +
             "Error, signature array fails validity check (-3)\n" + kFailed,
         254},
        {"SignatureAreaCutByTheEndOfTheFile",
         [](const std::string &dir) { put(dir, default_target(1050, 1000)); },
         {"prog"},
         ok + "Error reading signature area..\n" +
             "Error, signature array fails validity check (-2)\n" + kFailed,
         254},
        CliCase("UserStringThatFits", prog_user_area, {"prog", "/us=123456789"},
                "User string data  \"123456789\"  specified.\n" + ok +
                    "10 bytes of user space available at offset 1016.\n" + branded(),
                0)
            .record(1000)
            .user(std::string("123456789") + '\0'),
        {"UserStringTooLong",
         prog_user_area,
         {"prog", "/us=1234567890"},
         "User string data  \"1234567890\"  specified.\n" + ok +
             "10 bytes of user space available at offset 1016.\n" +
             fatal("Not enough user space for user string"),
         1},
        CliCase(
            "UserFileThatFits", [](const std::string &dir) { prog_user_area_with_file(dir, 9); },
            {"prog", "/uf=notes.dat"},
            "User data file NOTES.DAT specified.\n" + ok +
                "10 bytes of user space available at offset 1016.\n" + branded("PROG.EXE", false),
            0)
            .record(1000)
            .user(std::string(9, 'd')),
        {"UserFileAsLongAsTheUserSpace",
         [](const std::string &dir) { prog_user_area_with_file(dir, 10); },
         {"prog", "/uf=notes.dat"},
         "User data file NOTES.DAT specified.\n" + ok +
             "10 bytes of user space available at offset 1016.\n" +
             fatal("Not enough user space for user file data"),
         1},
        {"UserFileOver31000Bytes",
         [](const std::string &dir) { prog_user_area_with_file(dir, 31001); },
         {"prog", "/uf=notes.dat"},
         "User data file NOTES.DAT specified.\n" + ok +
             "10 bytes of user space available at offset 1016.\n" +
             "User file bigger than 31000 bytes" + fatal(""),
         1},
        {"UserFileMissing",
         prog_user_area,
         {"prog", "/uf=missing.dat"},
         "User data file MISSING.DAT specified.\n" + ok +
             "10 bytes of user space available at offset 1016.\n" + fatal("Can't open file."),
         1},
        CliCase(
            "EmptyUserFileWritesNothing",
            [](const std::string &dir) { prog_user_area_with_file(dir, 0); },
            {"prog", "/uf=notes.dat"},
            "User data file NOTES.DAT specified.\n" + ok +
                "10 bytes of user space available at offset 1016.\n" + branded("PROG.EXE", false),
            0)
            .record(1000)
            .user(std::string("\x01\x14", 2) + std::string(8, '\0')),
        {"BothUserSwitches",
         [](const std::string &dir) { prog_user_area_with_file(dir, 3); },
         {"prog", "/us=abc", "/uf=notes.dat"},
         "User string data  \"abc\"  specified.\n" +
             std::string("User data file NOTES.DAT specified.\n") + ok +
             "10 bytes of user space available at offset 1016.\n" +
             fatal("User filename and user string both specified"),
         1},
        // One character is a value too, on either side.
        {"BothUserSwitchesOneCharacterEach",
         prog_user_area,
         {"prog", "/us=a", "/uf=n"},
         "User string data  \"a\"  specified.\n" + std::string("User data file N specified.\n") +
             ok + "10 bytes of user space available at offset 1016.\n" +
             fatal("User filename and user string both specified"),
         1},
        CliCase("UserDataForAnArrayWithoutUserArea", prog_default, {"prog", "/us=hello"},
                "User string data  \"hello\"  specified.\n" + ok +
                    "Warning, user data spec'd on cmd line but no room in signature array..\n" +
                    branded(),
                0)
            .record(1000),
        CliCase("UserAreaWithoutUserData", prog_user_area, {"prog"},
                ok + "Warning, user data needed but not spec'd on cmd line..\n" +
                    "10 bytes of user space available at offset 1016.\n" + branded(),
                0)
            .record(1000)
            .user(std::string("\x01\x14", 2) + std::string(8, '\0')),
        {"SixteenByteArrayWithTheFlagSet",
         [](const std::string &dir) {
             // A 16-byte array with the user flag set: the run warns that user data is needed,
             // then ends through fatal in add_user_data.
             put(dir, make_target(4000, 1000, make_array("sixteen_sig", 16, 1), 's'));
         },
         {"prog", "/s=sixteen_sig"},
         using_fn() + searching("sixteen_sig") + found(1000) +
             "Warning, user data needed but not spec'd on cmd line..\n" +
             fatal("Out of memory in add_user_data()"),
         1},
        CliCase("NoVerification", prog_default, {"prog", "/n"}, ok + branded("PROG.EXE", false), 0)
            .record(1000),
        {"FirstArgumentTooLongForItsSuffix",
         prog_default,
         {std::string(76, 'p')},
         "Error, 1st argument too long: at most 79 characters with its extension. Exiting...\n",
         2},
        {"FirstArgumentTooLongWithADot",
         prog_default,
         {std::string(76, 'p') + ".exe"},
         "Error, 1st argument too long: at most 79 characters with its extension. Exiting...\n",
         2},
        {"FirstArgumentThatJustFits",
         prog_default,
         {std::string(75, 'q')},
         using_fn() + "Error - Can't open file (" + std::string(75, 'Q') + ".EXE).\n" +
             "Signature string (chk_signature) not found.\n" + kFailed,
         1},
        {"SwitchTooLong",
         prog_default,
         {"prog", "/n", "/us=" + std::string(75, 'x')},
         "Error, argument 3 too long: at most 78 characters for a switch. Exiting...\n",
         2},
        CliCase("SwitchThatJustFits", prog_default, {"prog", "/us=" + std::string(74, 'x')},
                "User string data  \"" + std::string(74, 'x') + "\"  specified.\n" + ok +
                    "Warning, user data spec'd on cmd line but no room in signature array..\n" +
                    branded(),
                0)
            .record(1000),
        {"ArrayBelowOffset256IsRefused",
         [](const std::string &dir) { put(dir, default_target(4000, 100)); },
         {"prog"},
         using_fn() + searching() + found(100) +
             "Error, signature array at offset 100: a check record needs offset 256 or more.\n" +
             kFailed,
         254},
        CliCase(
            "ArrayAtOffset256", [](const std::string &dir) { put(dir, default_target(4000, 256)); },
            {"prog"}, using_fn() + searching() + found(256) + branded(), 0)
            .record(256),
        {"RecordInTheLastBlockIsRefused",
         [](const std::string &dir) { put(dir, default_target(1256, 1000)); },
         {"prog"},
         ok +
             "Error, signature array at offset 1000 too near the end of the file: 256 bytes "
             "from there, more than 256 needed.\n" +
             kFailed,
         254},
        CliCase(
            "RecordBlockEndingJustBeforeTheEnd",
            [](const std::string &dir) { put(dir, default_target(1257, 1000)); }, {"prog"},
            ok + branded(), 0)
            .record(1000),
        {"RecordInTheLastBlockWithShiftedGridIsRefused",
         [](const std::string &dir) { put(dir, default_target(1262, 1003)); },
         {"prog"},
         using_fn() + searching() + found(1003) +
             "Error, signature array at offset 1003 too near the end of the file: 259 bytes "
             "from there, more than 259 needed.\n" +
             kFailed,
         254},
        CliCase(
            "RecordBlockWithShiftedGridEndingJustBeforeTheEnd",
            [](const std::string &dir) { put(dir, default_target(1263, 1003)); }, {"prog"},
            using_fn() + searching() + found(1003) + branded(), 0)
            .record(1003),
    };
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    // Searching resumes after the inserted text, so a replacement that itself contains from is not
    // replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Upper-cases ASCII letters only and leaves every other byte as it is; the folder path is
// upper-cased this way to match the upper-case names that davod prints.
std::string upper(std::string text) {
    for (char &c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Lets gtest describe a row by its name in failure messages instead of dumping the struct's raw
// bytes.
void PrintTo(const CliCase &c, std::ostream *os) { *os << c.name; }

class DavodCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(DavodCommandLine, PrintsAndExitsAsExpected) {
    const CliCase &c = GetParam();
    TempDir dir;
    // The setup writes the row's files, and for some rows runs davod once, into the fresh folder.
    c.setup(dir.path());
    // An ASSERT inside a setup lambda returns only from that lambda, so a fatal failure there must
    // stop the row here before it is run.
    if (HasFatalFailure()) {
        return;
    }
    const std::string prog = dir.file("prog");
    // The target is read before any skip or run, so the unchanged-file checks compare against the
    // target exactly as setup left it.
    const Bytes before = read_file(prog);
    for (const auto &a : c.args) {
        // A row whose argument starts with "{dir}" needs the folder to appear in the root listing;
        // where root_listing_shows says it does not, the row is skipped rather than failed.
        if (a.rfind("{dir}", 0) == 0 && !morvex_test::root_listing_shows(dir.path())) {
            GTEST_SKIP() << "the root folder does not list " << dir.path() << " here";
        }
    }

    std::vector<std::string> args;
    for (const auto &a : c.args) {
        args.push_back(replace_all(replace_all(a, "{dir}", dir.path()), "{rooted_dir}",
                                   morvex_test::from_root(dir.path())));
    }
    // An empty run_in means the run starts in the folder itself.
    const std::string cwd = *c.run_in ? dir.file(c.run_in) : dir.path();
    const auto r = run_davod(args, cwd);
    const Bytes after = read_file(prog);

    // The banner is put in front of every expectation, and "{DIR}" becomes the folder path
    // upper-cased, the way davod prints it.
    std::string expected = replace_all(kBanner + c.expected, "{DIR}", upper(dir.path()));
    if (c.record_at >= 0) {
        const auto at = static_cast<uint32_t>(c.record_at);
        // The ASSERT stops the row before decoding when the file is too short to hold a whole
        // record at that offset.
        ASSERT_GE(after.size(), at + BLK_RECORD_SIZE);
        struct novblk rec;
        blk_record_decode(after.data() + at, &rec);
        // The reference value is computed again from the branded bytes with the row's function and
        // the record's offset, so the check does not depend on davod's own passes.
        EXPECT_EQ(rec.crc, morvex_test::ref_file_value(c.fn, after, at));
        // fsize is stored as the length less one: 3999 for a 4000-byte target, 1256 for a
        // 1257-byte one.
        EXPECT_EQ(rec.fsize, after.size() - 1);
        EXPECT_EQ(rec.offset, c.record_at);
        EXPECT_EQ(rec.first_pt, 0);
        EXPECT_EQ(rec.bufsize, 0);
        expected = replace_all(expected, "{crc}", std::to_string(rec.crc));
        // Nothing changes outside the array (every array here is shorter than
        // 60 bytes).
        Bytes outside_before = before;
        Bytes outside_after = after;
        // The window is clipped to the end of the file: an array at 1000 in a 1257-byte file
        // leaves 257 bytes, so the window is 60; a shorter tail would cut it down.
        const size_t window = std::min<size_t>(60, after.size() - at);
        // The same window is zeroed in both copies, so only the bytes outside the array take part
        // in the compare.
        std::fill_n(outside_before.begin() + at, window, 0);
        std::fill_n(outside_after.begin() + at, window, 0);
        EXPECT_EQ(outside_before, outside_after);
    } else {
        EXPECT_EQ(before, after) << "the target changed";
    }
    if (!c.user_area.empty()) {
        // The length is checked first, so comparing the user area at offset 1016 cannot read past
        // the end of the file.
        ASSERT_GE(after.size(), 1016 + c.user_area.size());
        EXPECT_EQ(std::string(after.begin() + 1016,
                              after.begin() + 1016 + static_cast<long>(c.user_area.size())),
                  c.user_area);
    }
    // normalise_seconds replaces the timed count in the closing line, so the "1 seconds" in the
    // expectation matches however long the run took.
    EXPECT_EQ(normalise_seconds(r.out), expected);
    EXPECT_EQ(r.exit_code, c.exit_code);
}

// Each row's name becomes its test name, which is why every row name is a single camel-case word.
INSTANTIATE_TEST_SUITE_P(Rows, DavodCommandLine, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CliCase> &row) {
                             return std::string(row.param.name);
                         });

}  // namespace
