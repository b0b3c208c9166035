// Finishing a staged tree: the array never branded found without its
// signature; each kind of marked file finished in process, every refusal
// leaving the file byte for byte as it was; and the command over a folder of
// real programs, as a packager runs it.
#include "davod/finish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/block_functions.h"
#include "common/tool_file_check.h"
#include "davod/unbranded_search.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using morvex_test::Bytes;
using morvex_test::read_file;
using morvex_test::RunResult;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

// ---- The array never branded. ----

std::vector<UnbrandedArray> arrays_in(const Bytes &bytes) {
    // Writes the bytes to a temporary file and scans all of them; the scan itself must succeed,
    // and the stream is closed before the folder is removed.
    TempDir dir;
    write_file(dir.file("f"), bytes);
    FILE *f = std::fopen(dir.file("f").c_str(), "rb");
    std::vector<UnbrandedArray> found;
    EXPECT_TRUE(find_unbranded_arrays(f, static_cast<int32_t>(bytes.size()), found));
    std::fclose(f);
    return found;
}

// A file of zeros with the bytes put at offset.
Bytes zeros_with(size_t size, size_t offset, const Bytes &put) {
    Bytes bytes(size, 0);
    std::copy(put.begin(), put.end(), bytes.begin() + static_cast<long>(offset));
    return bytes;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Each case places generated arrays in zero-filled files and checks every offset found, in file
// order, together with the signature of the first one.
TEST(UnbrandedSearch, FindsTheArrayAndItsSignature) {
    using davod_test::make_array;
    struct Case {
        const char *what;
        Bytes bytes;
        std::vector<int32_t> offsets;
        std::string signature;  // of the first found
    };
    // Ten digits end at 999, right before the array at 1000, yet the expected signature is still
    // chk_signature.
    Bytes after_text = zeros_with(4000, 990, text("0123456789"));  // printable just before
    const Bytes sig13 = make_array("chk_signature", 18);
    std::copy(sig13.begin(), sig13.end(), after_text.begin() + 1000);
    // Two copies, at 1000 and 3000, are both expected, in that order.
    Bytes two = zeros_with(4000, 1000, sig13);
    std::copy(sig13.begin(), sig13.end(), two.begin() + 3000);
    // The 14-character signature with size 56 fills bytes 1000 to 1055, and its header ends at
    // 1018, so byte 1040 lies in the zero fill; a 1 there makes the array unrecognised.
    Bytes filled = zeros_with(4000, 1000, make_array("with user area", 56, 1));
    filled[1040] = 1;
    // Notable cases: 40 characters is the longest signature a size of 45 holds; the 18-byte array
    // at 65530 spans byte 65536; a 41-character run is found from 1001 with its last 40
    // characters; and a 5-character signature, an array at 100, and 16 bytes of 7 all yield
    // nothing.
    const Case cases[] = {
        {"plain", zeros_with(4000, 1000, sig13), {1000}, "chk_signature"},
        {"with a user area",
         zeros_with(4000, 1000, make_array("with user area", 56, 1)),
         {1000},
         "with user area"},
        {"longest signature",
         zeros_with(4000, 1000, make_array(std::string(40, 'x'), 45)),
         {1000},
         std::string(40, 'x')},
        {"across the first read's end", zeros_with(70000, 65530, sig13), {65530}, "chk_signature"},
        {"printable bytes before a tight array", after_text, {1000}, "chk_signature"},
        {"two arrays", two, {1000, 3000}, "chk_signature"},
        {"a byte of the fill is not zero", filled, {}, ""},
        {"signature too short", zeros_with(4000, 1000, make_array("short", 16)), {}, ""},
        {"printable run too long",
         zeros_with(4000, 1000, make_array(std::string(41, 'x'), 45)),
         {1001},
         std::string(40, 'x')},
        {"below the lowest record offset", zeros_with(4000, 100, sig13), {}, ""},
        {"branded", zeros_with(4000, 1000, Bytes(16, 7)), {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UnbrandedArray> found = arrays_in(c.bytes);
        std::vector<int32_t> offsets;
        offsets.reserve(found.size());
        for (const UnbrandedArray &a : found) {
            offsets.push_back(a.offset);
        }
        EXPECT_EQ(offsets, c.offsets);
        // The signature is checked only when something was found.
        if (!found.empty()) {
            EXPECT_EQ(found.front().signature, c.signature);
        }
    }
}

// ---- One marked file. ----

constexpr uint32_t kArray = 1000;

// Looks up a block function by name; callers dereference the result, so the name must exist.
const morvex_common::BlockFunction *fn(const char *name) {
    return morvex_common::find_block_function(name);
}

// A mark that links only the named function; a false check_code describes a module that links it
// but never calls morvex().
morvex_common::ModuleMark linked(const char *name, bool check_code = true) {
    morvex_common::ModuleMark mark;
    mark.linked = morvex_common::function_bit(fn(name));
    mark.check_code = check_code;
    return mark;
}

// Checks the record at kArray with the named function and returns only the status, which is 0 when
// the file passes; the value and the record it fills are discarded.
int check_with(const std::string &path, const char *name) {
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    return morvex_common::tool_file_check(path.c_str(), kArray, 8000, fn(name)->fn, &value, record);
}

// Writes 4000 bytes with the default 18-byte array at 1000, which is kArray.
void unbranded(const std::string &path) { write_file(path, davod_test::default_target(4000)); }

void branded(const std::string &path) {
    unbranded(path);
    // blkfunc is set to crc32 before branding, so the record matches the function the cases later
    // check with.
    blkfunc = crc32;
    morvex_test::brand_file(path, kArray);
}

void branded_then_extended(const std::string &path) {
    branded(path);
    Bytes bytes = read_file(path);
    // Appending 100 bytes makes the branded record stale, which is the case finish_file must
    // rebrand.
    bytes.insert(bytes.end(), 100, 0x5A);
    write_file(path, bytes);
}

// A never-branded array must be branded, a stale record rebranded and a passing file left alone,
// and each file must then pass crc32.
TEST(Finish, EachKindOfMarkedFile) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        FinishResult result;
    };
    const Case cases[] = {
        {"never branded", unbranded, FinishResult::branded},
        {"changed after branding", branded_then_extended, FinishResult::rebranded},
        {"passes", branded, FinishResult::unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prog");
        c.make(path);
        // Read after make, so in the rebranded case before already holds the 100 extra bytes and
        // the sizes match.
        const Bytes before = read_file(path);
        const FinishOutcome out = finish_file(path, linked("crc32"), RebrandSettings{});
        ASSERT_EQ(out.result, c.result) << out.reason;
        EXPECT_STREQ(out.function->name, "crc32");
        EXPECT_EQ(check_with(path, "crc32"), 0);
        // Only the record's 16 bytes differ.
        Bytes after = read_file(path);
        ASSERT_EQ(after.size(), before.size());
        // Copying the old record over the new one makes the whole-file comparison ignore exactly
        // those 16 bytes.
        std::copy(before.begin() + kArray, before.begin() + kArray + BLK_RECORD_SIZE,
                  after.begin() + kArray);
        EXPECT_EQ(after, before);
    }
}

// A file check that always fails with BLK_ERR_READ_BLOCK after zeroing the value, driving the
// paths where no value can be computed.
int compute_fails(const char *, int32_t, uint16_t, blk_check_fn, uint32_t *value, unsigned char *) {
    *value = 0;
    return BLK_ERR_READ_BLOCK;
}

TEST(Finish, FilesItCannotFinishAreLeftAsTheyWere) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        morvex_common::ModuleMark mark;
        file_check_fn check;
        const char *reason;
    };
    // With two functions linked and neither of them named, finish_file has no single function to
    // choose.
    morvex_common::ModuleMark two_functions = linked("crc32");
    two_functions.linked |= morvex_common::function_bit(fn("chksum32"));
    // Version byte 21 at kArray+17 spoils the only array; byte 2999 is zeroed so the byte before
    // the second array does not depend on the seeded filler; a 1200-byte file leaves only 200
    // bytes after the array at 1000.
    const Case cases[] = {
        {"no record and no array",
         [](const std::string &p) {
             Bytes b = davod_test::default_target(4000);
             b[kArray + 17] = 21;  // another version
             write_file(p, b);
         },
         linked("crc32"), morvex_common::tool_file_check,
         "it holds no check record and no signature array as hdrgen writes it"},
        {"two arrays never branded",
         [](const std::string &p) {
             Bytes b = davod_test::default_target(4000);
             const Bytes array = davod_test::make_array(davod_test::kDefaultSig, 18);
             std::copy(array.begin(), array.end(), b.begin() + 3000);
             b[2999] = 0;
             write_file(p, b);
         },
         linked("crc32"), morvex_common::tool_file_check,
         "2 signature arrays never branded, at offsets 1000, 3000"},
        {"array too near the end",
         [](const std::string &p) { write_file(p, davod_test::default_target(1200)); },
         linked("crc32"), morvex_common::tool_file_check,
         "the signature array at offset 1000 is too near the end of the file"},
        {"several functions", unbranded, two_functions, morvex_common::tool_file_check,
         "the file links crc32 or chksum32 and names none of them with MORVEX_CHECK_FUNCTION"},
        {"value cannot be computed", unbranded, linked("crc32"), compute_fails,
         "; the old record is back in place"},
        {"changed, value cannot be computed", branded_then_extended, linked("crc32"), compute_fails,
         "cannot be computed"},
    };
    // Every refusal must report its reason and leave the file byte for byte as it was, including
    // the cases where computing the value fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prog");
        c.make(path);
        const Bytes before = read_file(path);
        RebrandSettings settings;
        // Each row supplies the file check that finish_file is to use.
        settings.file_check = c.check;
        const FinishOutcome out = finish_file(path, c.mark, settings);
        EXPECT_EQ(out.result, FinishResult::failed);
        EXPECT_NE(out.reason.find(c.reason), std::string::npos) << out.reason;
        EXPECT_EQ(read_file(path), before);
    }
}

// A module that links a block function but never calls morvex(), with
// nothing to brand, is not protected; with an array it is finished.
TEST(Finish, ModuleWithoutCheckCodeIsFinishedOnlyWithSomethingToBrand) {
    // Byte 21 at kArray+17 leaves plain with no array, so a module without check code has nothing
    // to brand and must stay as it was.
    TempDir dir;
    Bytes plain = davod_test::default_target(4000);
    plain[kArray + 17] = 21;
    write_file(dir.file("plain"), plain);
    EXPECT_EQ(finish_file(dir.file("plain"), linked("crc32", false), RebrandSettings{}).result,
              FinishResult::not_protected);
    EXPECT_EQ(read_file(dir.file("plain")), plain);
    unbranded(dir.file("arrayed"));
    EXPECT_EQ(finish_file(dir.file("arrayed"), linked("crc32", false), RebrandSettings{}).result,
              FinishResult::branded);
}

// ---- The command over a folder of real programs. ----

std::string e2e_program(const char *name) {
    // exe_name gives each program's name as it is built on this platform.
    return std::string(E2E_PROGRAM_DIR) + "/" + morvex_test::exe_name(name);
}

void copy_program(const std::string &from, const std::string &to) {
    // The copy is made executable so it can be run after finishing.
    write_file(to, read_file(from));
    morvex_test::make_executable(to);
}

TEST(FinishCommandLine, FinishesATreeAndLeavesTheRestAlone) {
    TempDir dir;
    const std::string tree = dir.file("stage");
    std::filesystem::create_directories(tree + "/bin");
    std::filesystem::create_directories(tree + "/share/doc");
    const std::string bin = tree + "/bin/";
    const std::string never = morvex_test::exe_name("never");
    const std::string changed = morvex_test::exe_name("changed");
    const std::string intact = morvex_test::exe_name("intact");
    const std::string user = morvex_test::exe_name("user8");
    // never and intact come from the crc32 program with a 40-byte user area, and user8 from the
    // chksum8 program with none.
    copy_program(e2e_program("davod_target_crc32_40"), bin + never);
    copy_program(e2e_program("davod_target_chksum8_0"), bin + user);
    copy_program(e2e_program("davod_target_crc32_40"), bin + intact);
    // Branding intact with davod itself gives a file that already passes, which is the unchanged
    // case.
    ASSERT_EQ(davod_test::run_davod({intact, "/s=e2e_target_sig", "/us=licensed"}, bin).exit_code,
              0);
    // changed is intact plus 64 bytes, so its record is stale while the user data stays in it.
    copy_program(bin + intact, bin + changed);
    Bytes bytes = read_file(bin + changed);
    bytes.insert(bytes.end(), 64, 0x5A);  // as a signature or debug link appended
    write_file(bin + changed, bytes);
    // Not protected: a text file, and a file whose record looks changed but
    // that is not a linked module.
    write_file(tree + "/share/doc/README", Bytes{'h', 'i', '\n'});
    Bytes not_module = read_file(bin + changed);
    // Changing the first byte keeps the stale record but stops the file from being a linked
    // module.
    not_module[0] = 'X';
    write_file(tree + "/share/doc/data", not_module);
    const Bytes intact_bytes = read_file(bin + intact);

    // Runs from dir with a relative folder, so the reported paths start with stage/.
    RunResult r = morvex_test::run_program({DAVOD_PROGRAM, "--finish", "stage"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // Only files that were written get a line, here in the order changed, never, user8; intact
    // counts as unchanged, and README and data are the two not protected.
    EXPECT_EQ(r.out, "stage/bin/" + changed + ": rebranded (crc32)\n" + "stage/bin/" + never +
                         ": branded (crc32)\n" + "stage/bin/" + user +
                         ": branded (chksum8)\n"
                         "Summary: 2 branded, 1 rebranded, 1 unchanged, 0 not finished, 2 not "
                         "protected.\n");
    EXPECT_EQ(read_file(bin + intact), intact_bytes);
    EXPECT_EQ(read_file(tree + "/share/doc/data"), not_module);
    for (const std::string &name : {never, changed, intact, user}) {
        const RunResult run = morvex_test::run_program({bin + name});
        EXPECT_EQ(run.exit_code, 0) << name << ": " << run.out;
    }
    // The rebranded copy keeps the user data that davod wrote into intact.
    EXPECT_EQ(morvex_test::run_program({bin + changed}).out,
              "status 0: No error\nuser data: licensed\n");

    // Finished: a second run changes nothing.
    r = morvex_test::run_program({DAVOD_PROGRAM, "--finish", "stage", "stage/bin/" + intact},
                                 dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              "Summary: 0 branded, 0 rebranded, 5 unchanged, 0 not finished, 2 not protected.\n");
}

TEST(FinishCommandLine, AFileItCannotFinishFailsTheRunByName) {
    TempDir dir;
    const std::string prog = morvex_test::exe_name("prog");
    copy_program(e2e_program("davod_target_crc32_0"), dir.file(prog));
    Bytes bytes = read_file(dir.file(prog));
    const std::string sig = "e2e_target_sig";
    const auto at = std::search(bytes.begin(), bytes.end(), sig.begin(), sig.end());
    ASSERT_NE(at, bytes.end());
    // With the 14-character signature, the version byte sits 18 bytes after its start, and a 21
    // there spoils the array.
    at[static_cast<long>(sig.size()) + 4] = 21;  // no longer as hdrgen writes it
    write_file(dir.file(prog), bytes);

    // missing does not exist; it is reported by name and counted with prog as not finished, and
    // any such file makes the exit code 1.
    RunResult r = morvex_test::run_program_with_stderr({DAVOD_PROGRAM, "--finish", prog, "missing"},
                                                       dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Error, " + prog +
                         " not finished: it holds no check record and no signature array as "
                         "hdrgen writes it.\n"
                         "Error, missing not found.\n"
                         "Summary: 0 branded, 0 rebranded, 0 unchanged, 2 not finished, 0 not "
                         "protected.\n");
    // The refused file must be left untouched.
    EXPECT_EQ(read_file(dir.file(prog)), bytes);

    r = morvex_test::run_program_with_stderr({DAVOD_PROGRAM, "--finish"}, dir.path());
    // With no path the run stops with exit code 2; rfind at 0 checks only that the output starts
    // with the error.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out.rfind("Error, --finish needs a folder or a file.\n", 0), 0U) << r.out;
}

}  // namespace
