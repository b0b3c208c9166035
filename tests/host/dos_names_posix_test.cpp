// DOS-style names on a case-sensitive file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/tools/dos_names.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

class DosNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.file("Sub"));
        write_file(dir.file("Sub/Prog"), {1});
        write_file(dir.file("Sub/data.Bin"), {2});
        write_file(dir.file("twin"), {3});
        write_file(dir.file("TWIN"), {4});
        write_file(dir.file("Twin.txt"), {5});
        write_file(dir.file("tWIN.TXT"), {6});
    }
    std::string resolve(const std::string &name, bool exe = false) {
        const auto r = dos_names::resolve((dir.path() + "/" + name).c_str(), {exe});
        return r ? r->substr(dir.path().size() + 1) : "<none>";
    }
    TempDir dir;
};

TEST_F(DosNames, ResolvesEachComponentWithoutRegardToCase) {
    const struct {
        const char *name;
        bool exe;
        const char *expected;
    } cases[] = {
        {"Sub/Prog", false, "Sub/Prog"},           // exact
        {"SUB/DATA.BIN", false, "Sub/data.Bin"},   // case-blind, per component
        {"sub\\data.bin", false, "Sub/data.Bin"},  // backslash separates folders
        {"twin", false, "twin"},                   // exact wins over case variants
        {"Twin", false, "<none>"},                 // several variants, none exact
        {"TWIN.txt", false, "<none>"},
        {"SUB/NEW.H", false, "Sub/NEW.H"},  // a new file keeps the name as typed
        {"NoDir/x", false, "NoDir/x"},
        {"sub/prog/X", false, "Sub/Prog/X"},       // a file holds no names
        {"SUB//DATA.BIN", false, "Sub/data.Bin"},  // a doubled separator is one
        {"SUB/PROG.EXE", true, "Sub/Prog"},        // host executables carry no extension
        {"SUB/PROG.EXE", false, "Sub/PROG.EXE"},
        {"SUB/NONE.EXE", true, "Sub/NONE.EXE"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(resolve(c.name, c.exe), c.expected) << c.name;
    }
}

TEST_F(DosNames, OpensTheResolvedFile) {
    FILE *f = dos_names::open((dir.path() + "/SUB/DATA.BIN").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 2);
    fclose(f);
    EXPECT_EQ(dos_names::open((dir.path() + "/Twin").c_str(), "rb"), nullptr);
    // A folder exists but is never opened as a file, not even for reading.
    EXPECT_EQ(dos_names::open((dir.path() + "/sub").c_str(), "rb"), nullptr);
    EXPECT_TRUE(dos_names::exists((dir.path() + "/sub").c_str()));
    EXPECT_FALSE(dos_names::exists((dir.path() + "/sub/nothing").c_str()));
}

TEST_F(DosNames, ExclusiveCreateNeverReusesAFile) {
    const std::string existing = dir.path() + "/SUB/DATA.BIN";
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
