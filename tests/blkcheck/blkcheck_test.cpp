// blkcheck: the record scan, the verdicts of the command line for each block
// check function, and its usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "blkcheck/json_text.h"
#include "common/record_scan.h"
#include "morvex.h"
#include "object_fixture.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

const std::string kProgram = morvex_test::host_path(BLKCHECK_PROGRAM);

#ifdef BLKCHECK_BRANDED
constexpr bool kBranded = true;
#else
constexpr bool kBranded = false;
#endif

// Runs blkcheck and checks its verdict line and exit code.  Until the build
// brands blkcheck, every run that reaches a verdict first warns about
// blkcheck itself and ends with exit code 3.
void expect_verdict(const std::vector<std::string> &args, const std::string &line, int code) {
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = run_program(argv);
    if (kBranded) {
        EXPECT_EQ(r.out, line) << args[0];
        EXPECT_EQ(r.exit_code, code) << args[0];
    } else {
        const std::string warning = "Warning, changes detected to myself (";
        ASSERT_EQ(r.out.compare(0, warning.size(), warning), 0) << r.out;
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), line) << args[0];
        EXPECT_EQ(r.exit_code, 3) << args[0];
    }
}

// Usage errors end the run before any verdict, branded or not.
void expect_usage_error(const std::vector<std::string> &args, const std::string &line) {
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = run_program(argv);
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(kBranded ? r.out : last, line);
    EXPECT_EQ(r.exit_code, 2);
}

struct Function {
    const char *name;
    blk_check_fn fn;
};
constexpr Function kFunctions[] = {{"crc32", crc32}, {"chksum8", chksum8}, {"chksum32", chksum32}};
void PrintTo(const Function &f, std::ostream *os) { *os << f.name; }

morvex_common::RecordWindows scan(const std::string &path, size_t chunk) {
    morvex_common::RecordWindows w;
    FILE *f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(morvex_common::scan_record_windows(f, static_cast<int32_t>(read_file(path).size()),
                                                   w, chunk));
    fclose(f);
    return w;
}

TEST(RecordScan, FindsEveryWindowOnceAcrossChunkBoundaries) {
    TempDir dir;
    const std::string path = dir.file("f");
    // A small read size puts the window at every position relative to the
    // boundaries of the overlapping reads.
    for (uint32_t at = 256; at < 256 + 2 * 64 + 16; ++at) {
        Bytes bytes(600, 0);
        put_record(bytes, at, 0x12345678);
        write_file(path, bytes);
        const auto w = scan(path, 64);
        EXPECT_EQ(w.exact, std::vector<int32_t>{static_cast<int32_t>(at)}) << at;
        EXPECT_TRUE(w.misfit.empty()) << at;
    }
}

TEST(RecordScan, TellsExactWindowsFromMisfitsAndIgnoresTheRest) {
    TempDir dir;
    const std::string path = dir.file("f");
    Bytes bytes(4000, 0);
    put_record(bytes, 400, 1);  // exact
    put_record(bytes, 800, 2);
    bytes[800 + 4] ^= 1;  // fsize off by one: a misfit
    put_record(bytes, 1200, 3);
    bytes[1200 + 4] = 0x0F;  // claims a length that cannot hold the record
    bytes[1200 + 5] = bytes[1200 + 6] = bytes[1200 + 7] = 0;
    put_record(bytes, 1600, 4);
    bytes[1600 + 4] ^= 1;
    bytes[1600 + 12] = 1;  // first_pt set: not a record
    put_record(bytes, 2000, 5);
    bytes[2000 + 4] ^= 1;
    bytes[2000 + 14] = 1;        // bufsize set: not a record
    put_record(bytes, 100, 5);   // below 256: never a record
    put_record(bytes, 3984, 6);  // the file's last 16 bytes
    write_file(path, bytes);
    const auto w = scan(path, morvex_common::kScanChunk);
    EXPECT_EQ(w.exact, (std::vector<int32_t>{400, 3984}));
    EXPECT_EQ(w.misfit, std::vector<int32_t>{800});
}

void put_le32(Bytes &bytes, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// A record whose fsize field does not fit the file is what a cut or extended
// copy shows, but only while the length it claims holds the record itself:
// one that ends before its own end is no record at all.
TEST(RecordScan, MisfitMustClaimALengthThatHoldsItself) {
    TempDir dir;
    const std::string path = dir.file("f");
    constexpr uint32_t kAt = 1000;
    const struct {
        uint32_t claimed_length;  // fsize + 1
        bool misfit;
        std::string verdict;
        int code;
    } cases[] = {
        {kAt + 16, true, ": changed (File size error, record at offset 1000).\n", 1},
        {kAt + 15, false, ": carries no check record.\n", 2},
        {kAt, false, ": carries no check record.\n", 2},
        {1, false, ": carries no check record.\n", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimed_length);
        Bytes bytes = random_bytes(3000, 11);
        put_record(bytes, kAt, 0x12345678);
        put_le32(bytes, kAt + 4, c.claimed_length - 1);
        write_file(path, bytes);
        const auto w = scan(path, morvex_common::kScanChunk);
        EXPECT_TRUE(w.exact.empty());
        EXPECT_EQ(w.misfit, c.misfit ? std::vector<int32_t>{kAt} : std::vector<int32_t>{});
        expect_verdict({path}, path + c.verdict, c.code);
    }
}

class Verdicts : public ::testing::TestWithParam<Function> {
protected:
    // A file of random bytes branded at offset 3000 with the function under test.
    void SetUp() override {
        blkfunc = GetParam().fn;
        write_file(path, random_bytes(6000, 7));
        brand_file(path, 3000);
        branded = read_file(path);
    }
    std::string name() const { return GetParam().name; }

    TempDir dir;
    std::string path = dir.file("prog");
    Bytes branded;
};

TEST_P(Verdicts, BrandedFileIsUnchangedWithItsFunction) {
    const std::string line = path + ": unchanged (" + name() + ", record at offset 3000).\n";
    expect_verdict({path}, line, 0);
    expect_verdict({path, "/c=" + name()}, line, 0);
    std::string upper = "/C=" + name();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    expect_verdict({path, upper}, line, 0);
}

TEST_P(Verdicts, AnotherFunctionSeesAChangedFile) {
    for (const Function &other : kFunctions) {
        if (other.fn != GetParam().fn) {
            expect_verdict({path, std::string("/c=") + other.name},
                           path + ": changed (Check Value error, record at offset 3000).\n", 1);
        }
    }
}

TEST_P(Verdicts, ChangedTruncatedAndExtendedCopiesAreChanged) {
    const std::string value_error =
        path + ": changed (Check Value error, record at offset 3000).\n";
    const std::string size_error = path + ": changed (File size error, record at offset 3000).\n";
    for (const size_t at : {size_t{0}, size_t{2999}, size_t{3016}, size_t{5999}}) {
        Bytes changed = branded;
        changed[at] ^= 0x40;
        write_file(path, changed);
        expect_verdict({path}, value_error, 1);
    }
    Bytes truncated(branded.begin(), branded.end() - 1);
    write_file(path, truncated);
    expect_verdict({path}, size_error, 1);
    Bytes extended = branded;
    extended.push_back(0);
    write_file(path, extended);
    expect_verdict({path, "/c=" + name()}, size_error, 1);
}

TEST_P(Verdicts, NeverBrandedFileCarriesNoRecord) {
    write_file(path, random_bytes(6000, 7));
    expect_verdict({path}, path + ": carries no check record.\n", 2);
    expect_verdict({path, "/c=" + name()}, path + ": carries no check record.\n", 2);
}

// Any candidate window that verifies counts, wherever the others lie.
TEST_P(Verdicts, TwoCandidateWindows) {
    for (const uint32_t decoy : {1000u, 5000u}) {
        Bytes bytes = random_bytes(6000, 9);
        put_record(bytes, decoy, 0xDEADBEEF);
        write_file(path, bytes);
        brand_file(path, 3000);
        expect_verdict({path}, path + ": unchanged (" + name() + ", record at offset 3000).\n", 0);
    }
    Bytes bytes = random_bytes(6000, 9);
    put_record(bytes, 1000, 0xDEADBEEF);
    put_record(bytes, 5000, 0xFEEDFACE);
    write_file(path, bytes);
    expect_verdict({path}, path + ": changed (Check Value error, record at offset 1000).\n", 1);
}

INSTANTIATE_TEST_SUITE_P(EachFunction, Verdicts, ::testing::ValuesIn(kFunctions),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

// A file's mark names its function: blkcheck checks with it, refuses a /c=
// against it, and says when a marked file holds no check code.
TEST(BlkcheckMark, ChecksWithTheMarkedFunction) {
    const Bytes crc32_note = mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    const Bytes check_code = mark_note(BLK_MARK_CHECK_CODE, "morvex");
    struct Case {
        const char *what;
        std::vector<Bytes> notes;
        blk_check_fn brand_with;
        const char *c;  // "" for none
        const char *lines;
        int code;
    };
    const Case cases[] = {
        {"marked, no switch",
         {crc32_note, check_code},
         crc32,
         "",
         ": unchanged (crc32, record at offset 3000).\n",
         0},
        {"branded with another function",
         {crc32_note, check_code},
         chksum32,
         "",
         ": changed (Check Value error, record at offset 3000).\n",
         1},
        {"switch against the mark",
         {crc32_note, check_code},
         crc32,
         "/c=chksum8",
         " is marked as built with crc32, not /c=chksum8.\n",
         2},
        {"no check code",
         {crc32_note},
         crc32,
         "",
         ": unchanged (crc32, record at offset 3000).\nPATH: holds no check code: nothing in it "
         "calls morvex().\n",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prog");
        Bytes bytes = random_bytes(6000, 7);
        size_t at = 5000;
        for (const Bytes &n : c.notes) {
            std::copy(n.begin(), n.end(), bytes.begin() + static_cast<long>(at));
            at += n.size();
        }
        write_file(path, bytes);
        blkfunc = c.brand_with;
        brand_file(path, 3000);
        std::string lines = c.lines;
        const auto p = lines.find("PATH");
        if (p != std::string::npos) {
            lines.replace(p, 4, path);
        }
        std::vector<std::string> args{path};
        if (*c.c != '\0') {
            args.emplace_back(c.c);
        }
        std::string expected = c.code == 2 ? "Error, " : "";
        expected += path;
        expected += lines;
        expect_verdict(args, expected, c.code);
    }
}

TEST(BlkcheckCommandLine, UsageErrors) {
    TempDir dir;
    write_file(dir.file("prog"), random_bytes(1000, 1));
    const std::string prog = dir.file("prog");
    const std::string usage =
        "Usage: blkcheck FILE [/c=crc32|chksum8|chksum32]\n"
        "       blkcheck --recursive FILE|FOLDER... [/c=crc32|chksum8|chksum32]\n"
        "       blkcheck --mark FILE...\n";
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, usage},
        {{"/?"}, usage},
        {{prog, "/?"}, usage},
        {{prog, "/c=md5"},
         "Error, unknown block check function (/c=md5): use crc32, chksum8 or "
         "chksum32.\n"},
        {{prog, "/c="},
         "Error, unknown block check function (/c=): use crc32, chksum8 or "
         "chksum32.\n"},
        {{prog, "/x"}, "Error, unknown switch (/x).\n"},
        {{prog, prog}, "Error, only one file can be checked (" + prog + ").\n"},
        {{prog, "other"}, "Error, only one file can be checked (other).\n"},
        {{"/c=crc32", prog}, "Error, 1st argument needs to be a filename (/c=crc32).\n"},
        {{"--recursive"}, usage},
        {{"--mark"}, usage},
        {{"--recursive", "/c=crc32"}, usage},
        {{prog, "/?", "--recursive"}, usage},
        {{"--recursive", prog, "/c=md5"},
         "Error, unknown block check function (/c=md5): use crc32, chksum8 or "
         "chksum32.\n"},
    };
    for (const auto &c : cases) {
        expect_usage_error(c.args, c.line);
    }
}

TEST(BlkcheckCommandLine, FilesThatCannotBeChecked) {
    TempDir dir;
    expect_verdict({dir.file("none")}, "Error, " + dir.file("none") + " not found.\n", 2);
    expect_verdict({dir.path()}, "Error, " + dir.path() + " is not a file.\n", 2);
    // One byte past the largest length a record can hold; sparse where the
    // file system allows, and never read.
    const std::string big = dir.file("big.bin");
    write_file(big, {});
    std::filesystem::resize_file(big, uintmax_t{1} << 31U);
    expect_verdict(
        {big}, "Error, " + big + " cannot be checked: files of 2 GiB or more carry no record.\n",
        2);
    // Two names that differ in letter case alone, where the host tells them
    // apart: a DOS-style name cannot choose between them.
    write_file(dir.file("twin.bin"), random_bytes(100, 1));
    write_file(dir.file("TWIN.BIN"), random_bytes(100, 2));
    if (read_file(dir.file("twin.bin")) != read_file(dir.file("TWIN.BIN"))) {
        const std::string twin = dir.path() + "/Twin.bin";
        expect_verdict({twin}, "Error, " + twin + " names more than one file.\n", 2);
    }
}

// Names are DOS-style: letter case does not matter and PROG.EXE finds prog.
TEST(BlkcheckCommandLine, DosStyleNames) {
    TempDir dir;
    blkfunc = crc32;
    write_file(dir.file("prog"), random_bytes(3000, 3));
    brand_file(dir.file("prog"), 1000);
    const std::string name = dir.path() + "/PROG.EXE";
    expect_verdict({name}, name + ": unchanged (crc32, record at offset 1000).\n", 0);
}

// A tree as an install step leaves it: protected files at several depths,
// files without a record, a link to a protected file and an empty folder.
class Recursive : public ::testing::Test {
protected:
    void SetUp() override {
        blkfunc = crc32;
        make_dir(dir.file("tree"));
        make_dir(dir.file("tree/lib"));
        make_dir(dir.file("tree/lib/empty"));
        write_file(dir.file("tree/b-app"), random_bytes(3000, 1));
        brand_file(dir.file("tree/b-app"), 1000);
        write_file(dir.file("tree/a-notes"), random_bytes(2000, 2));
        write_file(dir.file("tree/lib/plugin"), random_bytes(4000, 3));
        brand_file(dir.file("tree/lib/plugin"), 2000);
        write_file(dir.file("tree/lib/data"), random_bytes(500, 4));
        std::error_code ec;
        std::filesystem::create_symlink("b-app", dir.file("tree/link"), ec);
        write_file(dir.file("plain"), random_bytes(1000, 5));
    }
    std::string tree() const { return dir.file("tree"); }

    TempDir dir;
};

TEST_F(Recursive, OneLinePerProtectedFileInSortedOrderThenASummary) {
    const std::string lines = tree() + "/b-app: unchanged (crc32, record at offset 1000).\n" +
                              tree() + "/lib/plugin: unchanged (crc32, record at offset 2000).\n";
    const std::string summary =
        "Summary: 2 unchanged, 0 changed, 0 without a record, 0 errors, 2 skipped.\n";
    expect_verdict({"--recursive", tree()}, lines + summary, 0);
    // The switch anywhere; a trailing separator is not doubled.
    expect_verdict({tree() + "/", "/c=crc32", "--recursive"}, lines + summary, 0);
}

// The exit code is the worst verdict; a file named is checked even without a
// record, and a tree without any protected file fails.
TEST_F(Recursive, ExitCodeIsTheWorstVerdict) {
    Bytes changed = read_file(dir.file("tree/lib/plugin"));
    changed[10] ^= 1;
    write_file(dir.file("changed"), changed);
    const std::string app = tree() + "/b-app: unchanged (crc32, record at offset 1000).\n";
    const std::string plugin = tree() + "/lib/plugin: unchanged (crc32, record at offset 2000).\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
        int code;
    } cases[] = {
        {{dir.file("changed"), tree()},
         dir.file("changed") + ": changed (Check Value error, record at offset 2000).\n" + app +
             plugin + "Summary: 2 unchanged, 1 changed, 0 without a record, 0 errors, 2 skipped.\n",
         1},
        {{dir.file("changed"), dir.file("plain")},
         dir.file("changed") + ": changed (Check Value error, record at offset 2000).\n" +
             dir.file("plain") + ": carries no check record.\n" +
             "Summary: 0 unchanged, 1 changed, 1 without a record, 0 errors, 0 skipped.\n",
         2},
        {{tree(), dir.file("none")},
         app + plugin + "Error, " + dir.file("none") + " not found.\n" +
             "Summary: 2 unchanged, 0 changed, 0 without a record, 1 errors, 2 skipped.\n",
         2},
        {{tree() + "/lib/empty"},
         "Summary: 0 unchanged, 0 changed, 0 without a record, 0 errors, 0 skipped.\n",
         2},
        {{tree() + "/lib/plugin", "/c=chksum8"},
         tree() + "/lib/plugin: changed (Check Value error, record at offset 2000).\n" +
             "Summary: 0 unchanged, 1 changed, 0 without a record, 0 errors, 0 skipped.\n",
         1},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"--recursive"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        expect_verdict(args, c.out, c.code);
    }
}

// Made files in one folder, each with the line a walk gives it (none for a
// skipped one): the rule of what counts as protected, and the verdicts of
// the files it keeps.
class TreeOfMadeFiles : public ::testing::Test {
protected:
    static constexpr uint32_t kAt = kObjectFreeAt + 100;

    void SetUp() override {
        blkfunc = crc32;
        make_dir(tree);
        const Bytes program = branded(make_elf({.type = 2}));
        const Bytes cut(program.begin(), program.end() - 1);
        Bytes extended = program;
        extended.push_back(0);
        Bytes changed = program;
        changed[3000] ^= 1;
        Bytes misfit = branded(random_bytes(5000, 1));
        misfit.push_back(0);
        Bytes fitting_data = random_bytes(5000, 2);
        put_record(fitting_data, kAt, 0x12345678);
        Bytes overwritten = make_elf({});
        const struct {
            const char *name;
            Bytes bytes;
            std::string line;  // after the path; empty: skipped
        } files[] = {
            {"a-program", program, ": unchanged (crc32, record at offset 1124)."},
            {"b-library.so", branded(make_elf({})), ": unchanged (crc32, record at offset 1124)."},
            {"c-changed", changed, ": changed (Check Value error, record at offset 1124)."},
            {"d-cut-short", cut, ": changed (File size error, record at offset 1124)."},
            {"e-extended", extended, ": changed (File size error, record at offset 1124)."},
            {"f-record-overwritten", overwritten, ": carries no check record."},
            {"g-unmarked-elf-with-record", branded(make_elf({.marked = false})), ""},
            {"h-debug-file", branded(make_elf({.code_nobits = true})), ""},
            {"i-object.o", branded(make_elf({.type = 1})), ""},
            {"j-data-with-record", branded(random_bytes(5000, 3)),
             ": unchanged (crc32, record at offset 1124)."},
            {"k-data-record-misfit", misfit, ""},
            {"l-data-record-wrong-value", fitting_data,
             ": changed (Check Value error, record at offset 1124)."},
            {"m-pe-image.exe", branded(make_pe({})), ": unchanged (crc32, record at offset 1124)."},
            // A PE link that drops unused sections drops the mark.
            {"n-pe-without-mark.exe", branded(make_pe({.marked = false})),
             ": unchanged (crc32, record at offset 1124)."},
            {"o-pe-without-mark-cut.exe", cut_one(branded(make_pe({.marked = false}))), ""},
            {"p-data", random_bytes(3000, 4), ""},
        };
        for (const auto &f : files) {
            write_file(tree + "/" + f.name, f.bytes);
            if (!f.line.empty()) {
                lines.push_back(tree + "/" + f.name + f.line + "\n");
            }
        }
    }

    Bytes branded(const Bytes &bytes) {
        write_file(dir.file("scratch"), bytes);
        brand_file(dir.file("scratch"), kAt);
        return read_file(dir.file("scratch"));
    }
    static Bytes cut_one(Bytes b) {
        b.pop_back();
        return b;
    }

    TempDir dir;
    std::string tree = dir.file("tree");
    std::vector<std::string> lines;
    static constexpr const char *kSummary =
        "Summary: 5 unchanged, 4 changed, 1 without a record, 0 errors, 6 skipped.\n";
};

TEST_F(TreeOfMadeFiles, OnlyProtectedFilesHaveALine) {
    std::string out;
    for (const std::string &l : lines) {
        out += l;
    }
    expect_verdict({"--recursive", tree}, out + kSummary, 2);
}

// --quiet: what is not unchanged, and the summary.
TEST_F(TreeOfMadeFiles, QuietLeavesOutUnchangedFiles) {
    std::string out;
    for (const std::string &l : lines) {
        if (l.find(": unchanged (") == std::string::npos) {
            out += l;
        }
    }
    expect_verdict({"--quiet", "--recursive", tree}, out + kSummary, 2);
}

// --json: one object per line, every key on every line, then the summary.
TEST_F(TreeOfMadeFiles, JsonLines) {
    const std::string p = tree + "/";
    const auto path = [&](const char *name) { return blkcheck::json_string(p + name); };
    const std::string expected =
        "{\"path\":" + path("c-changed") +
        ",\"verdict\":\"changed\",\"function\":null,\"offset\":1124,"
        "\"status\":\"Check Value error\",\"warning\":null}\n"
        "{\"path\":" +
        path("f-record-overwritten") +
        ",\"verdict\":\"no_record\",\"function\":null,\"offset\":null,"
        "\"status\":null,\"warning\":null}\n"
        "{\"path\":" +
        path("j-data-with-record") +
        ",\"verdict\":\"unchanged\",\"function\":\"crc32\",\"offset\":1124,"
        "\"status\":null,\"warning\":null}\n"
        "{\"summary\":{\"unchanged\":1,\"changed\":1,\"no_record\":1,\"errors\":0,"
        "\"skipped\":0}}\n";
    expect_verdict({"--recursive", "--json", p + "c-changed", p + "f-record-overwritten",
                    p + "j-data-with-record"},
                   expected, 2);
    const RunResult r = run_program({kProgram, "--recursive", "--json", "--quiet", tree});
    EXPECT_EQ(r.out.substr(r.out.rfind("{\"summary")),
              "{\"summary\":{\"unchanged\":5,\"changed\":4,\"no_record\":1,\"errors\":0,"
              "\"skipped\":6}}\n");
}

// Names that need escaping, and bytes that are not UTF-8, in a JSON string.
TEST(BlkcheckJson, EscapesNames) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain/name", "\"plain/name\""},
        {"q\"b\\s\n\t\x01", "\"q\\\"b\\\\s\\n\\t\\u0001\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"latin1-caf\xe9", "\"latin1-caf\\udce9\""},
        {"overlong-\xc0\xaf", "\"overlong-\\udcc0\\udcaf\""},
        {"surrogate-\xed\xa0\x80", "\"surrogate-\\udced\\udca0\\udc80\""},
        {"cut-\xe2\x82", "\"cut-\\udce2\\udc82\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(blkcheck::json_string(c.in), c.out) << c.in;
    }
}

// This build's own modules in a folder: blkcheck (marked, branded) is
// checked; a separate debug file made from it keeps the mark but is no
// module, and is skipped.
TEST(BlkcheckTree, RealModuleAndItsDebugFile) {
#ifdef _WIN32
    GTEST_SKIP() << "separate debug files are made from ELF files";
#endif
    if (!kBranded) {
        GTEST_SKIP() << "blkcheck is not branded in this build";
    }
    TempDir dir;
    make_dir(dir.file("tree"));
    const std::string copy = dir.file("tree/blkcheck");
    write_file(copy, read_file(kProgram));
    const std::string line = run_program({kProgram, copy}).out;
    ASSERT_NE(line.find(": unchanged ("), std::string::npos) << line;
    const RunResult debug =
        run_build_tool({"objcopy", "--only-keep-debug", kProgram, dir.file("tree/blkcheck.debug")});
    if (debug.exit_code != 0) {
        GTEST_SKIP() << "no objcopy for this build's objects";
    }
    expect_verdict({"--recursive", dir.file("tree")},
                   line +
                       "Summary: 1 unchanged, 0 changed, 0 without a record, 0 errors, "
                       "1 skipped.\n",
                   0);
}

// A protected program linked with --gc-sections, in a folder: checked by its
// mark where the link keeps it (ELF), by its exact fit where it drops it (PE).
TEST(BlkcheckTree, ProgramLinkedWithUnusedSectionsDropped) {
#ifndef BLKCHECK_GC_PROGRAM
    GTEST_SKIP() << "no brander or guard in this build";
#else
    TempDir dir;
    make_dir(dir.file("tree"));
    const std::string copy = dir.file("tree/" + exe_name("program"));
    write_file(copy, read_file(host_path(BLKCHECK_GC_PROGRAM)));
    const std::string line = run_program({kProgram, copy}).out;
    ASSERT_NE(line.find(": unchanged (crc32, record at offset "), std::string::npos) << line;
    expect_verdict({"--recursive", dir.file("tree")},
                   line +
                       "Summary: 1 unchanged, 0 changed, 0 without a record, 0 errors, "
                       "0 skipped.\n",
                   0);
#endif
}

// Whatever this machine's /usr/lib holds, nothing in it is called changed:
// none of it is protected, and no file there fits a record by chance.  Run
// natively only, not under an emulator or a memory checker.
TEST(BlkcheckTree, SystemLibrariesAreNeverCalledChanged) {
#ifndef BLKCHECK_SYSTEM_WALK
    GTEST_SKIP() << "a cross build";
#else
    std::error_code ec;
    if (getenv("MORVEX_RUN_WRAPPER") != nullptr || !std::filesystem::is_directory("/usr/lib", ec)) {
        GTEST_SKIP() << "under a memory checker, or no /usr/lib";
    }
    const RunResult r = run_program({kProgram, "--recursive", "--quiet", "--json", "/usr/lib"});
    EXPECT_EQ(r.out.find("\"verdict\":\"changed\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"summary\":"), std::string::npos) << r.out;
    EXPECT_NE(r.exit_code, 1) << r.out;
#endif
}

void put_mark_note(Bytes &bytes, size_t at, uint32_t type, const char *desc) {
    const Bytes note = mark_note(type, desc);
    std::copy(note.begin(), note.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// --mark names the function a module's mark settles on, or all it leaves
// open; a file without one is the exit code 1 that a packaging tool tests.
TEST(BlkcheckMark, TellsMarkedFilesFromOthers) {
    TempDir dir;
    Bytes chosen = random_bytes(3000, 1);
    put_mark_note(chosen, 1000, BLK_MARK_FUNCTION_LINKED, "crc32");
    put_mark_note(chosen, 1032, BLK_MARK_FUNCTION_LINKED, "chksum8");
    put_mark_note(chosen, 1064, BLK_MARK_FUNCTION_CHOSEN, "chksum8");
    write_file(dir.file("chosen"), chosen);
    Bytes open = random_bytes(3000, 2);
    put_mark_note(open, 100, BLK_MARK_FUNCTION_LINKED, "crc32");
    put_mark_note(open, 2000, BLK_MARK_FUNCTION_LINKED, "chksum32");
    write_file(dir.file("open"), open);
    write_file(dir.file("plain"), random_bytes(3000, 3));
    const std::string marked = dir.file("chosen") + ": marked (chksum8).\n" + dir.file("open") +
                               ": marked (crc32 or chksum32).\n";
    expect_verdict({"--mark", dir.file("chosen"), dir.file("open")}, marked, 0);
    expect_verdict({"--mark", dir.file("chosen"), dir.file("open"), dir.file("plain")},
                   marked + dir.file("plain") + ": carries no mark.\n", 1);
    expect_verdict(
        {"--mark", dir.file("plain"), dir.file("none")},
        dir.file("plain") + ": carries no mark.\nError, " + dir.file("none") + " not found.\n", 2);
    // The tool itself: it links all three functions and names one.
    if (kBranded) {
        const RunResult r = run_program({kProgram, "--mark", kProgram});
        EXPECT_EQ(r.out, kProgram + ": marked (crc32).\n");
    }
}

// blkcheck carries its own signature array: once, whole, until the build
// brands it; then the record has replaced it and blkcheck passes its own check.
TEST(BlkcheckSelf, CarriesOneArrayAndPassesOnceBranded) {
    const Bytes self = read_file(kProgram);
    const std::string sig = std::string("chk_") + "signature";
    const std::string needle(sig.c_str(), sig.size() + 1);
    size_t count = 0;
    for (auto it = self.begin();
         (it = std::search(it, self.end(), needle.begin(), needle.end())) != self.end(); ++it) {
        ++count;
    }
    if (kBranded) {
        EXPECT_EQ(count, 0u);
        const RunResult r = run_program({kProgram, kProgram, "/c=crc32"});
        EXPECT_EQ(r.out.find(": unchanged (crc32, record at offset "), kProgram.size()) << r.out;
        EXPECT_EQ(r.exit_code, 0);
    } else {
        EXPECT_EQ(count, 1u);
    }
}

}  // namespace
