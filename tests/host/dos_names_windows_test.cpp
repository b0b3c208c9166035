// DOS-style names on Windows: the system itself ignores letter case and takes
// '\' and '/' as separators, so names pass through unchanged.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/tools/dos_names.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// Builds a fresh Sub folder for each test, holding data.Bin (one byte, 2) and Prog (one byte, 1).
class DosNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.file("Sub"));
        write_file(dir.file("Sub/data.Bin"), {2});
        write_file(dir.file("Sub/Prog"), {1});
    }
    // Joins the temporary directory and rest with a backslash. rest may still use '/', so one name
    // can mix both separators.
    std::string name(const std::string &rest) const { return dir.path() + "\\" + rest; }
    TempDir dir;
};

TEST_F(DosNames, NamesPassThroughAndOpenWithoutRegardToCase) {
    // Three spellings that differ in case and separator must each resolve to themselves unchanged
    // and open the same file, whose first byte is 2.
    for (const char *rest : {"SUB\\DATA.BIN", "sub\\data.bin", "Sub/data.Bin"}) {
        const auto resolved = dos_names::resolve(name(rest).c_str());
        ASSERT_TRUE(resolved.has_value()) << rest;
        EXPECT_EQ(*resolved, name(rest));
        FILE *f = dos_names::open(name(rest).c_str(), "rb");
        ASSERT_NE(f, nullptr) << rest;
        EXPECT_EQ(fgetc(f), 2);
        fclose(f);
    }
    EXPECT_TRUE(dos_names::exists(name("SUB").c_str()));
    EXPECT_FALSE(dos_names::exists(name("SUB\\NOTHING").c_str()));
    // A name with no file behind it still resolves, unchanged, so a caller can create a file under
    // it.
    EXPECT_EQ(*dos_names::resolve(name("SUB\\NEW.H").c_str()), name("SUB\\NEW.H"));
}

TEST_F(DosNames, ANameBeginningWithSlashIsNoFile) {
    std::string rooted = dir.file("Sub/data.Bin");
    // resolve, exists and open all refuse the rooted name, even though the file it points at is
    // present.
    rooted.erase(0, rooted.find('/'));  // the same file from the current drive's root
    EXPECT_FALSE(dos_names::resolve(rooted.c_str()).has_value());
    EXPECT_FALSE(dos_names::exists(rooted.c_str()));
    EXPECT_EQ(dos_names::open(rooted.c_str(), "rb"), nullptr);
}

TEST_F(DosNames, ExeFallbackTakesTheNameWithoutItsExtension) {
    // With the exe flag, a .EXE name that has no file falls back to the bare name when that file
    // exists. Without the flag, or when the bare name is missing too, the name is returned as
    // given.
    EXPECT_EQ(*dos_names::resolve(name("SUB\\PROG.EXE").c_str(), {true}), name("SUB\\PROG"));
    EXPECT_EQ(*dos_names::resolve(name("SUB\\PROG.EXE").c_str()), name("SUB\\PROG.EXE"));
    EXPECT_EQ(*dos_names::resolve(name("SUB\\NONE.EXE").c_str(), {true}), name("SUB\\NONE.EXE"));
}

// Mode "wx" must fail with EEXIST on an existing file and leave its byte alone, yet create a file
// that does not exist.
TEST_F(DosNames, ExclusiveCreateNeverReusesAFile) {
    const std::string existing = name("SUB\\DATA.BIN");
    errno = 0;
    EXPECT_EQ(dos_names::open(existing.c_str(), "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(dir.file("Sub/data.Bin")), Bytes{2});
    FILE *f = dos_names::open(dir.file("Sub/fresh.h").c_str(), "wx");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(fputs("new\n", f), 0);
    fclose(f);
    EXPECT_EQ(read_text_file(dir.file("Sub/fresh.h")), "new\n");
}

}  // namespace
