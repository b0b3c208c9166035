// The tree rule: what an object's headers say about its mark, the scan for a
// window that fits a file exactly, the role of each kind of file in a walk,
// and the walk's order.
#include "common/tree_rule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/exact_fit_scan.h"
#include "common/object_mark.h"
#include "common/record_scan.h"
#include "common/tree_walk.h"
#include "object_fixture.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;
using morvex_common::ObjectFormat;
using morvex_common::ObjectMark;
using morvex_common::TreeRole;

namespace {

// Loads the whole file with read_file only to learn its length, then hands the open stream and
// that length to read_object_mark, which fills out. The bool result reaches the caller only when
// read_ok is given, so callers that pass nothing still get whatever out holds after a failed read.
ObjectMark object_of(const std::string &path, bool *read_ok = nullptr) {
    ObjectMark out;
    FILE *f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    const bool ok =
        morvex_common::read_object_mark(f, static_cast<int64_t>(read_file(path).size()), out);
    fclose(f);
    if (read_ok != nullptr) {
        *read_ok = ok;
    }
    return out;
}

// Takes the bytes by value and resizes the copy to n, giving the first n bytes of a file as a
// truncated version of it; the caller's vector is left unchanged.
Bytes cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// Each kind of object, as its headers are read: format, module, marked.
TEST(ObjectMark, TellsModulesAndTheirMarkFromTheHeaders) {
    // The default make_elf output is the marked shared object that the cut and edited rows start
    // from, so each of them differs from a known good module in one way.
    const Bytes dyn64 = make_elf({});
    // lying is a separate copy, so changing two of its bytes leaves dyn64 intact for the rows that
    // cut it.
    Bytes lying = dyn64;
    lying[60] = 0xFF;  // e_shnum far beyond the file: the segment still tells
    lying[61] = 0xFF;
    // Each row gives a name, the file's bytes and the format, module flag and mark expected from
    // them; the name is streamed into every failed expectation so rows can be told apart.
    const struct {
        const char *name;
        Bytes bytes;
        ObjectFormat format;
        bool module;
        bool marked;
    } cases[] = {
        {"ELF64 shared object", dyn64, ObjectFormat::kElf, true, true},
        {"ELF32 big-endian program", make_elf({.elf64 = false, .big_endian = true, .type = 2}),
         ObjectFormat::kElf, true, true},
        {"section table only", make_elf({.segments = false}), ObjectFormat::kElf, true, true},
        {"section table stripped", make_elf({.elf64 = false, .section_table = false}),
         ObjectFormat::kElf, true, true},
        {"cut short before its section table", cut(dyn64, 3000), ObjectFormat::kElf, true, true},
        {"lying section count", lying, ObjectFormat::kElf, true, true},
        {"unmarked", make_elf({.marked = false}), ObjectFormat::kElf, true, false},
        {"relocatable object", make_elf({.type = 1}), ObjectFormat::kElf, false, true},
        {"separate debug file", make_elf({.code_nobits = true}), ObjectFormat::kElf, false, true},
        {"big-endian debug file", make_elf({.big_endian = true, .code_nobits = true}),
         ObjectFormat::kElf, false, true},
        {"ELF header cut short", cut(dyn64, 40), ObjectFormat::kOther, false, false},
        {"PE image", make_pe({}), ObjectFormat::kPe, true, true},
        {"PE image without the section", make_pe({.marked = false}), ObjectFormat::kPe, true,
         false},
        {"PE file that is no image", make_pe({.image = false}), ObjectFormat::kPe, false, true},
        {"PE header cut short", cut(make_pe({}), 0x90), ObjectFormat::kOther, false, false},
        {"DOS program", cut(make_pe({}), 0x80), ObjectFormat::kOther, false, false},
        {"empty file", {}, ObjectFormat::kOther, false, false},
    };
    // Every row writes to the same name in one temporary folder, each write replacing the previous
    // file.
    TempDir dir;
    for (const auto &c : cases) {
        write_file(dir.file("f"), c.bytes);
        bool ok = false;
        const ObjectMark got = object_of(dir.file("f"), &ok);
        // Reading must succeed for every row, the empty and cut files included: a file too short
        // or foreign to parse comes back as kOther rather than as a failed read.
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(got.format, c.format) << c.name;
        EXPECT_EQ(got.module, c.module) << c.name;
        EXPECT_EQ(got.marked(), c.marked) << c.name;
        // The mark's content is checked only on marked rows, where the fixtures' mark is expected
        // to carry chosen 1 and check_code set.
        if (c.marked) {
            EXPECT_EQ(got.mark.chosen, 1u) << c.name;
            EXPECT_TRUE(got.mark.check_code) << c.name;
        }
    }
}

// An archive of the library's objects holds the notes, but it is no ELF file.
TEST(ObjectMark, ArchiveIsNoObject) {
    // The archive magic is eight bytes, so the relocatable member's ELF header starts at offset 8,
    // not 0, and the whole file is expected to count as kOther.
    Bytes ar = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};
    const Bytes member = make_elf({.type = 1});
    ar.insert(ar.end(), member.begin(), member.end());
    TempDir dir;
    write_file(dir.file("libx.a"), ar);
    EXPECT_EQ(object_of(dir.file("libx.a")).format, ObjectFormat::kOther);
}

// Runs scan_exact_fit over the whole file with reads of chunk bytes and returns whether a fitting
// window was found; the length is narrowed to int32_t, which holds for the small files written
// here.
bool fits(const std::string &path, size_t chunk) {
    bool found = false;
    FILE *f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(morvex_common::scan_exact_fit(f, static_cast<int32_t>(read_file(path).size()),
                                              found, chunk));
    fclose(f);
    return found;
}

// The scan agrees with the full record scan's exact windows wherever the
// window lies against the read size, and sees no misfit.
TEST(ExactFitScan, FindsTheWindowAcrossReadBoundaries) {
    TempDir dir;
    const std::string path = dir.file("f");
    // Chunks of 8 and 13 bytes split a record across several reads at varying phases, 64 splits it
    // less often, and 256 KiB reads the 700-byte file in one go.
    for (const size_t chunk : {size_t{8}, size_t{13}, size_t{64}, size_t{256} * 1024}) {
        // Offsets from 250 to 298 in steps of 3 fall on both sides of 256, the lowest offset at
        // which the expectations below accept a fit.
        for (size_t at = 250; at < 300; at += 3) {
            // Filled with the low byte of the length less one (699): every place
            // is a candidate that the compare must reject.
            Bytes bytes(700, 0xBB);
            put_record(bytes, static_cast<uint32_t>(at), 0xBBBBBBBB);
            write_file(path, bytes);
            FILE *f = fopen(path.c_str(), "rb");
            morvex_common::RecordWindows w;
            // The full record scan is the reference: the chunked scan must find a fit exactly when
            // its exact list is non-empty.
            ASSERT_TRUE(morvex_common::scan_record_windows(f, 700, w));
            fclose(f);
            EXPECT_EQ(fits(path, chunk), !w.exact.empty()) << at << " " << chunk;
            EXPECT_EQ(fits(path, chunk), at >= 256) << at << " " << chunk;
        }
    }
    // The right offset with another length is no fit.
    Bytes bytes = random_bytes(3000, 4);
    put_record(bytes, 1000, 0);
    // One byte appended after the record is written makes the file one byte longer than the length
    // the record was built for, so the window at offset 1000 is expected not to fit.
    bytes.push_back(0);
    write_file(path, bytes);
    EXPECT_FALSE(fits(path, 64));
}

// Classifies the file as classify_tree_member sees it from a stream and its full length, and
// returns only the role; a failed classification fails the test through EXPECT_TRUE.
TreeRole role_of(const std::string &path) {
    morvex_common::TreeMember m;
    FILE *f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(
        morvex_common::classify_tree_member(f, static_cast<int64_t>(read_file(path).size()), m));
    fclose(f);
    return m.role;
}

// Puts a record at kObjectFreeAt + 100 and then grows the file by length_change zero bytes: with
// the default 0 the record fits the file, with 1 the file is one byte longer than the record
// expects.
Bytes with_record(Bytes bytes, size_t length_change = 0) {
    put_record(bytes, kObjectFreeAt + 100, 0);
    bytes.resize(bytes.size() + length_change);
    return bytes;
}

// Which files of a tree are protected.
TEST(TreeRule, RoleOfEachKindOfFile) {
    // A fitting record makes a PE image or plain data an exact fit, but an ELF file holding one is
    // skipped here whether it is unmarked or a marked debug file; only marked modules get
    // kMarkedModule.
    const struct {
        const char *name;
        Bytes bytes;
        TreeRole role;
    } cases[] = {
        {"marked ELF module", make_elf({}), TreeRole::kMarkedModule},
        {"unmarked ELF holding a fitting record", with_record(make_elf({.marked = false})),
         TreeRole::kSkip},
        {"marked debug file holding a fitting record", with_record(make_elf({.code_nobits = true})),
         TreeRole::kSkip},
        {"marked PE image", make_pe({}), TreeRole::kMarkedModule},
        {"unmarked PE image holding a fitting record", with_record(make_pe({.marked = false})),
         TreeRole::kExactFit},
        {"unmarked PE image", make_pe({.marked = false}), TreeRole::kSkip},
        {"data holding a fitting record", with_record(random_bytes(5000, 1)), TreeRole::kExactFit},
        {"data holding a record of another length", with_record(random_bytes(5000, 1), 1),
         TreeRole::kSkip},
        {"data", random_bytes(5000, 2), TreeRole::kSkip},
        {"short file", random_bytes(100, 3), TreeRole::kSkip},
    };
    TempDir dir;
    for (const auto &c : cases) {
        write_file(dir.file("f"), c.bytes);
        EXPECT_EQ(role_of(dir.file("f")), c.role) << c.name;
    }
}

// Files in the order of the sorted listings, folders entered where they
// sort; links are not followed.
TEST(TreeWalk, VisitsRegularFilesInSortedOrder) {
    TempDir dir;
    const std::string root = dir.file("t");
    std::filesystem::create_directories(root + "/b/d");
    std::filesystem::create_directories(root + "/a");
    // "/Z" is expected first, before "/a", so the listing is sorted by byte value, with uppercase
    // letters ahead of lowercase ones.
    for (const char *f : {"/c", "/b/d/e", "/b/a", "/a/z", "/Z"}) {
        write_file(root + f, {1});
    }
    std::error_code ec;
    // The error code absorbs a failure to create the link, so the test still runs where links
    // cannot be made; either way nothing under T/l may appear in the expected list.
    std::filesystem::create_directory_symlink(root + "/b", root + "/l", ec);
    std::vector<std::string> seen;
    std::vector<std::string> unreadable;
    // Each file is reported under the prefix "T/" followed by its path below root; the second
    // callback gathers names that could not be read.
    morvex_common::walk_tree(
        "T/", root, [&](const std::string &name, const std::string &) { seen.push_back(name); },
        [&](const std::string &name, const std::string &) { unreadable.push_back(name); });
    EXPECT_EQ(seen, (std::vector<std::string>{"T/Z", "T/a/z", "T/b/a", "T/b/d/e", "T/c"}));
    EXPECT_TRUE(unreadable.empty());
    // A root that does not exist is reported once through the unreadable callback, under the
    // prefix "none" itself.
    morvex_common::walk_tree(
        "none", root + "/none", [&](const std::string &, const std::string &) {},
        [&](const std::string &name, const std::string &) { unreadable.push_back(name); });
    EXPECT_EQ(unreadable, std::vector<std::string>{"none"});
}

}  // namespace
