// An ordinary branding reads the target's mark: without /c= it brands with
// the marked function, a /c= against the mark is refused with the file left
// as it was, and a target that links several functions needs /c=.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using morvex_test::Bytes;
using morvex_test::mark_note;

namespace {

// Each case brands a fresh copy of the same default target, and only the notes placed in it and
// the /c= switch vary.
TEST(MarkedBranding, FunctionFromTheMarkOrRefused) {
    const Bytes crc32_note = mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    const Bytes chksum8_note = mark_note(BLK_MARK_FUNCTION_LINKED, "chksum8");
    struct Case {
        const char *what;
        std::vector<Bytes> notes;
        const char *c;  // "" for none
        int code;
        const char *line;      // in the output
        blk_check_fn branded;  // the function the file then verifies with, or none
    };
    // A case with branded set to nullptr is a refusal, so it must also leave the file byte for
    // byte as written.
    const Case cases[] = {
        {"marked, no switch",
         {crc32_note},
         "",
         0,
         "Using function crc32() for block check calculation.\n",
         crc32},
        {"switch agrees", {crc32_note}, "/c=crc32", 0, "Using function crc32()", crc32},
        {"switch against the mark",
         {crc32_note},
         "/c=chksum8",
         1,
         "Error - File (PROG.EXE) is marked as built with crc32, not /c=chksum8.\n"
         "Exiting - operation not successful. \n",
         nullptr},
        {"several linked, no switch",
         {crc32_note, chksum8_note},
         "",
         1,
         "Error - File (PROG.EXE) links crc32 or chksum8: name its function with /c=.\n",
         nullptr},
        {"several linked, switch picks",
         {crc32_note, chksum8_note},
         "/c=chksum8",
         0,
         "Using function chksum8()",
         chksum8},
        {"chosen beats linked",
         {crc32_note, chksum8_note, mark_note(BLK_MARK_FUNCTION_CHOSEN, "chksum8")},
         "",
         0,
         "Using function chksum8()",
         chksum8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        morvex_test::TempDir dir;
        const std::string path = dir.file("prog");
        // 2400 is a multiple of four and the notes are 32 bytes each, laid end to end, so every
        // note stays 4-aligned, which the mark scanner requires for a note to count.
        Bytes bytes = davod_test::default_target(4000, 1000);
        size_t at = 2400;
        for (const Bytes &n : c.notes) {
            std::copy(n.begin(), n.end(), bytes.begin() + static_cast<long>(at));
            at += n.size();
        }
        morvex_test::write_file(path, bytes);
        std::vector<std::string> args{"prog"};
        // An empty c means no /c= switch, so the command line holds only the target's name.
        if (*c.c != '\0') {
            args.emplace_back(c.c);
        }
        const auto r = davod_test::run_davod(args, dir.path());
        EXPECT_EQ(r.exit_code, c.code) << r.out;
        // Only a substring is sought, so a case can name just the leading part of a longer line.
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        if (c.branded == nullptr) {
            EXPECT_EQ(morvex_test::read_file(path), bytes);
            continue;
        }
        // blkfunc decides which function calc_crc_file uses. A status of 0 for the record at
        // offset 1000 therefore shows that the file was branded with the expected function and not
        // with another that was linked.
        blkfunc = c.branded;
        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE];
        EXPECT_EQ(calc_crc_file(path.c_str(), 1000, 8000, &value, record), 0);
    }
}

}  // namespace
