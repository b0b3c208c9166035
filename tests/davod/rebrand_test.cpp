// Branding a branded file again: real programs changed after branding as
// packaging changes them, rebranded and run; synthetic files for every
// refusal, each left byte for byte as it was; the command line's exit codes
// and lines.
#include "davod/rebrand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/block_functions.h"
#include "common/tool_file_check.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using morvex_test::Bytes;
using morvex_test::mark_note;
using morvex_test::read_file;
using morvex_test::RunResult;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

// Looks up a block check function by name. Every caller here dereferences the result at once, so
// only names the library knows may be passed.
const morvex_common::BlockFunction *fn(const char *name) {
    return morvex_common::find_block_function(name);
}

// ---- Real programs, changed after branding. ----

struct Change {
    // Label of the change. It appears in the skip message and, with spaces turned to underscores,
    // in the test's name.
    const char *what;
    // Changes the file at path; false where this build cannot (the test skips).
    std::function<bool(const std::string &path)> apply;
};

// Returns false when the build named no such tool (an empty name) or cannot reach its build tools,
// so the test skips rather than fails. It returns true only when the tool exits with 0.
bool run_tool(const char *tool, const std::vector<std::string> &args) {
    if (std::string(tool).empty() || !morvex_test::build_tools_reachable()) {
        return false;
    }
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return morvex_test::run_build_tool(argv).exit_code == 0;
}

// A one-byte edit of the compiler's version text, as a rewrite of a string
// in a section that nothing checks (a run path) is.
bool edit_compiler_text(const std::string &path) {
    // The whole program is read into memory and written back only when one of the two texts is
    // found.
    Bytes bytes = read_file(path);
    // The texts are tried in order, and only the first one found is edited.
    for (const std::string text : {"GCC: (", "clang version"}) {
        const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
        if (at != bytes.end()) {
            // Flipping bit 0x20 of the second character changes its case: "GCC: (" becomes "GcC:
            // (" and "clang version" becomes "cLang version". The length and layout of the file
            // stay the same.
            at[1] ^= 0x20;
            write_file(path, bytes);
            return true;
        }
    }
    // Neither text is present, so the test skips this change.
    return false;
}

// Each change alters the bytes after branding, so the stored check value no longer matches the
// program.
const Change kChanges[] = {
    {"strip", [](const std::string &p) { return run_tool(STRIP_PROGRAM, {p}); }},
    {"debug link",
     [](const std::string &p) {
         const std::string debug = p + ".debug";
         // A five-byte file for objcopy to link; only its existence and contents matter to objcopy
         // here.
         write_file(debug, Bytes{'d', 'e', 'b', 'u', 'g'});
         return run_tool(OBJCOPY_PROGRAM, {"--add-gnu-debuglink=" + debug, p});
     }},
    {"edited compiler text", edit_compiler_text},
};

// Lets gtest print a parameter by its label instead of dumping the struct's bytes.
void PrintTo(const Change &c, std::ostream *os) { *os << c.what; }

class RebrandProgram : public ::testing::TestWithParam<Change> {};

TEST_P(RebrandProgram, RunsAndVerifiesAfterTheChange) {
    TempDir dir;
    const std::string name = morvex_test::exe_name("prog");
    const std::string prog = dir.file(name);
    // Branding works on a copy in the temporary folder, never on the prebuilt program itself.
    write_file(prog, read_file(std::string(E2E_PROGRAM_DIR) + "/" +
                               morvex_test::exe_name("davod_target_crc32_40")));
    morvex_test::make_executable(prog);
    const RunResult brand = davod_test::run_davod(
        {name, "/s=e2e_target_sig", "/c=crc32", "/us=licensed to ACME"}, dir.path());
    ASSERT_EQ(brand.exit_code, 0) << brand.out;
    const Bytes branded = read_file(prog);
    // The change is applied only after the branded bytes are saved, so the next line can prove the
    // change did something.
    if (!GetParam().apply(prog)) {
        GTEST_SKIP() << "no " << GetParam().what << " here";
    }
    ASSERT_NE(read_file(prog), branded);
    // The branded program checks itself when run, and exit code 1 shows it saw the change.
    ASSERT_EQ(morvex_test::run_program({prog}).exit_code, 1) << "the change went unnoticed";

    // No /c= is given, so the function reported as crc32 must come from the program itself.
    const RunResult r = morvex_test::run_program({DAVOD_PROGRAM, "--rebrand", name}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, name + ": rebranded (crc32)\n");
    // A separate checker confirms the new record with crc32.
    const RunResult check =
        morvex_test::run_program({BLKCHECK_PROGRAM, name, "/c=crc32"}, dir.path());
    EXPECT_EQ(check.exit_code, 0) << check.out;
    const RunResult run = morvex_test::run_program({prog});
    EXPECT_EQ(run.exit_code, 0);
    // The user string set at the first branding must survive the rebranding unchanged.
    EXPECT_EQ(run.out, "status 0: No error\nuser data: licensed to ACME\n");
}

INSTANTIATE_TEST_SUITE_P(Changes, RebrandProgram, ::testing::ValuesIn(kChanges),
                         [](const auto &param_info) {
                             // gtest parameter names may not hold spaces, so "debug link" becomes
                             // "debug_link".
                             std::string n = param_info.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// ---- Synthetic files. ----

constexpr uint32_t kRecord = 1000;
// Notes go here, after the record at kRecord and inside the 4000-byte target, so the notes passed
// must fit before its end.
constexpr size_t kNotes = 2400;

// A file with an array at kRecord, the notes at kNotes, branded with the
// function named, then extended by 100 bytes as a change after branding.
Bytes branded_then_changed(const std::string &path, const char *brand_with,
                           const std::vector<Bytes> &notes) {
    Bytes bytes = davod_test::default_target(4000, kRecord);
    // Notes are laid end to end from kNotes in the order given.
    size_t at = kNotes;
    for (const Bytes &n : notes) {
        std::copy(n.begin(), n.end(), bytes.begin() + static_cast<long>(at));
        at += n.size();
    }
    write_file(path, bytes);
    // The global blkfunc is set before brand_file, so each call brands with its own function and
    // not with the previous case's.
    blkfunc = fn(brand_with)->fn;
    morvex_test::brand_file(path, kRecord);
    bytes = read_file(path);
    // The 100 bytes of 0x5A make the stored value stale. The returned bytes are exactly what
    // rebrand_file will see.
    bytes.insert(bytes.end(), 100, 0x5A);
    write_file(path, bytes);
    return bytes;
}

// Whether the file now verifies with the named function.
int check_with(const std::string &path, const char *name) {
    // Value and record are outputs that are thrown away; only the status matters, and 0 means the
    // file verifies.
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    return morvex_common::tool_file_check(path.c_str(), kRecord, 8000, fn(name)->fn, &value,
                                          record);
}

RebrandSettings settings_with(const char *c) {
    RebrandSettings s;
    // A null name stands for no /c= switch, which leaves the function to be found from the file's
    // marks.
    s.function = c == nullptr ? nullptr : fn(c);
    return s;
}

TEST(Rebrand, FunctionComesFromTheMarkOrFromAgreeingSwitch) {
    struct Case {
        const char *what;
        std::vector<Bytes> notes;
        const char *brand_with;  // also the function expected
        const char *c;           // /c=, or none
    };
    // Cases cover a single linked mark, a mark written big-endian, a chosen mark that wins over
    // two linked ones, and a switch that agrees with or picks among the marks.
    const Case cases[] = {
        {"one linked function",
         {mark_note(BLK_MARK_FUNCTION_LINKED, "chksum8")},
         "chksum8",
         nullptr},
        {"big-endian note", {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32", true)}, "crc32", nullptr},
        {"chosen beats linked",
         {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32"),
          mark_note(BLK_MARK_FUNCTION_LINKED, "chksum32"),
          mark_note(BLK_MARK_FUNCTION_CHOSEN, "chksum32")},
         "chksum32",
         nullptr},
        {"switch agrees", {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32")}, "crc32", "crc32"},
        {"switch picks among linked",
         {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32"),
          mark_note(BLK_MARK_FUNCTION_LINKED, "chksum8")},
         "chksum8",
         "chksum8"},
        {"no mark, switch given", {}, "chksum32", "chksum32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prog");
        const Bytes before = branded_then_changed(path, c.brand_with, c.notes);
        const RebrandOutcome out = rebrand_file(path, settings_with(c.c));
        // The reason is printed only when the rebranding is not accepted.
        ASSERT_EQ(out.code, kRebranded) << out.reason;
        EXPECT_STREQ(out.function->name, c.brand_with);
        EXPECT_EQ(out.offset, static_cast<int32_t>(kRecord));
        EXPECT_EQ(check_with(path, c.brand_with), 0);
        // Only the record changed.
        Bytes after = read_file(path);
        ASSERT_EQ(after.size(), before.size());
        // The old record is copied over the new one, so the equality that follows proves that no
        // byte outside the record changed and the size stayed the same.
        std::copy(before.begin() + kRecord, before.begin() + kRecord + BLK_RECORD_SIZE,
                  after.begin() + kRecord);
        EXPECT_EQ(after, before);
    }
}

// Counts the calls to verify_fails; each case resets it before rebranding.
int g_calls = 0;
// Fails every call with a read error and a zero value, so no value can be computed.
int compute_fails(const char *, int32_t, uint16_t, blk_check_fn, uint32_t *value, unsigned char *) {
    *value = 0;
    return BLK_ERR_READ_BLOCK;
}
int verify_fails(const char *name, int32_t offset, uint16_t size, blk_check_fn f, uint32_t *value,
                 unsigned char *record) {
    const int status = morvex_common::tool_file_check(name, offset, size, f, value, record);
    // The first call passes through to the real check, so the value is computed. Every later call
    // reports a wrong check value, so the verification after the update fails, and the case still
    // expects the file to be unchanged.
    return ++g_calls == 1 ? status : BLK_ERR_CHECK_VALUE;
}

TEST(Rebrand, RefusedFilesAreLeftAsTheyWere) {
    const Bytes crc32_note = mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        const char *c;
        file_check_fn check;
        int code;
        const char *reason;
    };
    // Every case expects a refusal or a failed check, and afterwards the file must be identical
    // byte for byte.
    const Case cases[] = {
        {"no record",
         [](const std::string &p) { write_file(p, davod_test::default_target(4000, kRecord)); },
         "crc32", morvex_common::tool_file_check, kRebrandRefused, "no check record found"},
        {"two candidates",
         [&](const std::string &p) {
             Bytes b = branded_then_changed(p, "crc32", {crc32_note});
             // A second record at 3000 makes two candidates, and the reason lists both offsets.
             morvex_test::put_record(b, 3000, 0);
             write_file(p, b);
         },
         "crc32", morvex_common::tool_file_check, kRebrandRefused,
         "2 candidate check records, at offsets 1000, 3000"},
        {"no mark and no switch",
         [](const std::string &p) { branded_then_changed(p, "crc32", {}); }, nullptr,
         morvex_common::tool_file_check, kRebrandRefused,
         "carries no mark of its block check function; name it with /c="},
        {"switch contradicts the mark",
         [&](const std::string &p) { branded_then_changed(p, "crc32", {crc32_note}); }, "chksum8",
         morvex_common::tool_file_check, kRebrandRefused,
         "marked as built with crc32, not /c=chksum8"},
        {"several linked, no switch",
         [&](const std::string &p) {
             branded_then_changed(p, "crc32",
                                  {crc32_note, mark_note(BLK_MARK_FUNCTION_LINKED, "chksum32")});
         },
         nullptr, morvex_common::tool_file_check, kRebrandRefused,
         "links crc32 or chksum32; name its function with /c="},
        {"record too near the end",
         [&](const std::string &p) {
             Bytes b = branded_then_changed(p, "crc32", {crc32_note});
             // Cutting the file to 200 bytes past the record leaves the record too near the end.
             b.resize(kRecord + 200);
             write_file(p, b);
         },
         "crc32", morvex_common::tool_file_check, kRebrandRefused, "too near the end"},
        {"value cannot be computed",
         [&](const std::string &p) { branded_then_changed(p, "crc32", {crc32_note}); }, nullptr,
         compute_fails, kRebrandCheckFailed, "cannot be computed"},
        {"value does not verify",
         [&](const std::string &p) { branded_then_changed(p, "crc32", {crc32_note}); }, nullptr,
         verify_fails, kRebrandCheckFailed, "does not verify"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prog");
        c.make(path);
        const Bytes before = read_file(path);
        RebrandSettings s = settings_with(c.c);
        s.file_check = c.check;
        // The reset lets verify_fails pass through exactly once in each case.
        g_calls = 0;
        const RebrandOutcome out = rebrand_file(path, s);
        EXPECT_EQ(out.code, c.code);
        // The reason is matched as a substring, since the full reason may carry more text around
        // it.
        EXPECT_NE(out.reason.find(c.reason), std::string::npos) << out.reason;
        EXPECT_EQ(read_file(path), before);
    }
}

TEST(Rebrand, FoldersAndMissingFilesAreRefused) {
    TempDir dir;
    // Both reasons are compared whole: a folder and a missing path are each refused before any
    // reading.
    EXPECT_EQ(rebrand_file(dir.path(), settings_with("crc32")).reason, "not a regular file");
    EXPECT_EQ(rebrand_file(dir.file("none"), settings_with("crc32")).reason, "no such file");
}

// A file this process cannot write: read-only, and immutable for root.
TEST(Rebrand, FileWithoutWriteAccessIsRefused) {
#ifdef _WIN32
    // The test relies on POSIX permission bits and chattr.
    GTEST_SKIP() << "POSIX permissions";
#else
    TempDir dir;
    const std::string path = dir.file("prog");
    branded_then_changed(path, "crc32", {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32")});
    const Bytes before = read_file(path);
    // Only read bits are left, with no write bit for anyone.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    bool immutable = false;
    // If the file still opens for update, the process ignores permission bits (as root does), so
    // the file is made immutable instead. If chattr fails, the test is skipped.
    FILE *probe = std::fopen(path.c_str(), "r+b");
    if (probe != nullptr) {
        std::fclose(probe);
        immutable = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
        if (!immutable) {
            GTEST_SKIP() << "this process writes read-only files";
        }
    }
    // The attribute is removed right after the call, before the assertions, so that TempDir can
    // delete the file even when an assertion fails.
    const RebrandOutcome out = rebrand_file(path, settings_with(nullptr));
    if (immutable) {
        (void)!std::system(("chattr -i '" + path + "'").c_str());
    }
    // Refused because the file cannot be written, and again the contents must be untouched.
    EXPECT_EQ(out.code, kRebrandNoUpdate);
    EXPECT_NE(out.reason.find("cannot be opened for update"), std::string::npos) << out.reason;
    EXPECT_EQ(read_file(path), before);
#endif
}

// ---- The command line. ----

TEST(RebrandCommandLine, OneLinePerFileAndTheFirstFailuresCode) {
    TempDir dir;
    // "good" carries a chosen mark, while "plain" carries no mark at all.
    branded_then_changed(dir.file("good"), "chksum8",
                         {mark_note(BLK_MARK_FUNCTION_CHOSEN, "chksum8")});
    branded_then_changed(dir.file("plain"), "crc32", {});
    const Bytes plain = read_file(dir.file("plain"));

    RunResult r =
        morvex_test::run_program({DAVOD_PROGRAM, "--rebrand", "good", "plain"}, dir.path());
    // The run goes on past nothing and reports one line per file rebranded. The exit code 1 comes
    // from "plain", which fails, and "plain" stays unchanged.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "good: rebranded (chksum8)\n");
    EXPECT_EQ(read_file(dir.file("plain")), plain);
    // The failure line for "plain" is captured together with stderr.
    r = morvex_test::run_program_with_stderr({DAVOD_PROGRAM, "--rebrand", "plain"}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Error, plain not rebranded: the file carries no mark of its block check function; "
              "name it with /c=.\n");

    // The switch is accepted in upper case, and the function is reported by its lower-case name.
    r = morvex_test::run_program({DAVOD_PROGRAM, "--rebrand", "/C=CRC32", "plain"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "plain: rebranded (crc32)\n");
}

TEST(RebrandCommandLine, BadCommandLinesOpenNoFile) {
    TempDir dir;
    branded_then_changed(dir.file("prog"), "crc32", {});
    const Bytes before = read_file(dir.file("prog"));
    // Three bad command lines: no file at all, a switch but no file, and an unknown function.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--rebrand"},
                                                 {"--rebrand", "/c=crc32"},
                                                 {"--rebrand", "/c=md5", "prog"}}) {
        std::vector<std::string> argv{DAVOD_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult r = morvex_test::run_program(argv, dir.path());
        // The last argument identifies the failing case in the message.
        EXPECT_EQ(r.exit_code, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
    }
    EXPECT_EQ(read_file(dir.file("prog")), before);
}

}  // namespace
