// The module's mark as the tools read it: notes of either byte order found
// anywhere in a file, across read boundaries; near misses ignored; the
// reader's rule for the function; and the marks of real built modules.
#include "common/module_mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using morvex_common::MarkReading;
using morvex_common::ModuleMark;
using morvex_test::Bytes;

namespace {

constexpr uint8_t kCrc32 = 1;
constexpr uint8_t kChksum8 = 2;
constexpr uint8_t kChksum32 = 4;

using morvex_test::mark_note;

// The notes in bytes: read from a file (chunk 0), or handed to a scanner in
// runs of chunk bytes as a pass over the file for another purpose would,
// each run starting a byte before the first start not looked at yet.
ModuleMark scan_bytes(const Bytes &bytes, size_t chunk) {
    if (chunk > 0) {
        morvex_common::MarkScanner scanner;
        const auto size = static_cast<int32_t>(bytes.size());
        int32_t pos = 0;
        while (pos < size) {
            const int32_t n = std::min(static_cast<int32_t>(chunk), size - pos);
            scanner.feed(bytes.data() + pos, pos, n);
            if (pos + n == size) {
                break;
            }
            pos = std::max(0, scanner.next() - 1);
        }
        return scanner.mark();
    }
    morvex_test::TempDir dir;
    const std::string path = dir.file("module");
    morvex_test::write_file(path, bytes);
    ModuleMark mark;
    FILE *f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(morvex_common::scan_module_mark(f, static_cast<int32_t>(bytes.size()), mark));
    std::fclose(f);
    return mark;
}

ModuleMark scan_path(const std::string &path) {
    ModuleMark mark;
    FILE *f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        EXPECT_TRUE(morvex_common::scan_module_mark(f, blk_fsize(f), mark));
        std::fclose(f);
    }
    return mark;
}

TEST(ModuleMark, NotesAreFoundInEitherByteOrderAndNearMissesAreNot) {
    struct Case {
        const char *what;
        Bytes bytes;
        uint8_t chosen, linked;
        bool check_code;
    };
    Bytes padded = mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    padded[31] = 1;
    const Case cases[] = {
        {"linked, little-endian", mark_note(BLK_MARK_FUNCTION_LINKED, "crc32"), 0, kCrc32, false},
        {"chosen, big-endian", mark_note(BLK_MARK_FUNCTION_CHOSEN, "chksum8", true), kChksum8, 0,
         false},
        {"check code", mark_note(BLK_MARK_CHECK_CODE, "morvex", true), 0, 0, true},
        {"name length 8", mark_note(BLK_MARK_FUNCTION_LINKED, "crc32", false, 8), 0, 0, false},
        {"other name", mark_note(BLK_MARK_FUNCTION_LINKED, "crc32", false, 7, "Morvey"), 0, 0,
         false},
        {"unknown type", mark_note(BLK_MARK_FUNCTION_LINKED + 7, "crc32"), 0, 0, false},
        {"unknown function", mark_note(BLK_MARK_FUNCTION_LINKED, "crc32x"), 0, 0, false},
        {"a prefix of a function", mark_note(BLK_MARK_FUNCTION_LINKED, "chksum"), 0, 0, false},
        {"padding not zero", padded, 0, 0, false},
        {"check code naming a function", mark_note(BLK_MARK_CHECK_CODE, "crc32"), 0, 0, false},
    };
    for (const Case &c : cases) {
        // At the start, inside and at the very end of the file, and read in
        // pieces that cut the note in two.
        for (const auto &[at, tail] : {std::pair<size_t, size_t>{0, 300}, {76, 300}, {1000, 0}}) {
            for (const size_t chunk : {size_t{33}, size_t{102}, size_t{0}}) {
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(at) + " in reads of " +
                             std::to_string(chunk));
                Bytes file = davod_test::filler(at + 32 + tail, 'M', 7);
                std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(at));
                const ModuleMark mark = scan_bytes(file, chunk);
                EXPECT_EQ(mark.chosen, c.chosen);
                EXPECT_EQ(mark.linked, c.linked);
                EXPECT_EQ(mark.check_code, c.check_code);
            }
        }
    }
}

// A linked file keeps its notes 4-aligned; the same bytes anywhere else are
// not a note.
TEST(ModuleMark, OnlyNotesAtMultiplesOfFourCount) {
    const Bytes n = mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    for (const size_t at : {size_t{1}, size_t{2}, size_t{3}, size_t{1001}}) {
        Bytes file = davod_test::filler(2000, 'M', 7);
        std::copy(n.begin(), n.end(), file.begin() + static_cast<long>(at));
        EXPECT_EQ(scan_bytes(file, 0).linked, 0) << at;
    }
}

TEST(ModuleMark, ChosenNotesWinThenASingleLinkedFunction) {
    struct Case {
        uint8_t chosen, linked;
        MarkReading reading;
        const char *function;  // kOne
        const char *names;     // of the candidates
    };
    const Case cases[] = {
        {0, 0, MarkReading::kNone, nullptr, ""},
        {0, kChksum8, MarkReading::kOne, "chksum8", "chksum8"},
        {0, kCrc32 | kChksum32, MarkReading::kAmbiguous, nullptr, "crc32 or chksum32"},
        {kChksum32, kCrc32 | kChksum8 | kChksum32, MarkReading::kOne, "chksum32", "chksum32"},
        {kChksum32, kCrc32, MarkReading::kOne, "chksum32", "chksum32"},
        {kCrc32 | kChksum8, kCrc32, MarkReading::kAmbiguous, nullptr, "crc32 or chksum8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.chosen) + "/" + std::to_string(c.linked));
        ModuleMark mark;
        mark.chosen = c.chosen;
        mark.linked = c.linked;
        const auto m = morvex_common::marked_function(mark);
        EXPECT_EQ(m.reading, c.reading);
        EXPECT_STREQ(m.function == nullptr ? "" : m.function->name,
                     c.function == nullptr ? "" : c.function);
        EXPECT_EQ(morvex_common::function_names(m.candidates), c.names);
    }
}

// The tools link all three functions and name theirs; their own code (the
// reader's key among it) holds nothing that reads as another note.  A
// program that links one function carries that one and the check code.
TEST(ModuleMark, BuiltModulesCarryExactlyTheirOwnNotes) {
    const ModuleMark davod = scan_path(DAVOD_PROGRAM);
    EXPECT_EQ(davod.chosen, kChksum32);
    EXPECT_EQ(davod.linked, kCrc32 | kChksum8 | kChksum32);
    EXPECT_TRUE(davod.check_code);

    const ModuleMark program = scan_path(std::string(E2E_PROGRAM_DIR) + "/" +
                                         morvex_test::exe_name("davod_target_chksum8_0"));
    EXPECT_EQ(program.chosen, 0);
    EXPECT_EQ(program.linked, kChksum8);
    EXPECT_TRUE(program.check_code);
}

}  // namespace
