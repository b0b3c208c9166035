// Over-long values of every switch and of the file names, for both tools.
// Each run ends normally with the refusal or the cut that the field sizes
// give; in the sanitizer build any write or read past a field ends the run
// with the sanitizer's report instead.  And the header text of signatures
// made of every printable character is C that gives back those characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

using namespace morvex_test;

namespace {

// Lengths around each field's bound, and far past it.
const size_t kLongLengths[] = {300, 5000, 100000};

class LongArguments : public ::testing::Test {
protected:
    void SetUp() override {
        // A sanitizer report must not pass for an ordinary exit code.
        setenv("ASAN_OPTIONS", "exitcode=99", 0);
    }
    RunResult run(const char *program, std::vector<std::string> args) {
        args.insert(args.begin(), program);
        RunResult r = run_program(args, dir.path());
        EXPECT_NE(r.exit_code, -1) << "the program did not exit normally";
        EXPECT_NE(r.exit_code, 99) << "sanitizer report";
        return r;
    }
    TempDir dir;
};

TEST_F(LongArguments, BranderRefusesOverLongFileNamesAndSwitches) {
    // A first argument that does not fit the 80-byte target name with its
    // suffix, and a switch of 79 characters or more, are refused before any
    // file is opened.
    std::vector<std::string> first = {std::string(76, 'p'), std::string(80, 'p') + ".x"};
    for (size_t n : kLongLengths) {
        first.push_back(std::string(n, 'p'));
    }
    for (const auto &name : first) {
        SCOPED_TRACE(name.size());
        const RunResult r = run(DAVOD_PROGRAM, {name, "/n"});
        EXPECT_EQ(r.exit_code, 2) << r.out;
        EXPECT_NE(r.out.find("Error, 1st argument too long"), std::string::npos) << r.out;
    }
    for (const char *sw : {"/s=", "/us=", "/uf=", "/c=", "/n", "/vb", "/x"}) {
        for (size_t n : {size_t{79}, size_t{300}, size_t{5000}, size_t{100000}}) {
            SCOPED_TRACE(std::string(sw) + " of " + std::to_string(n));
            std::string arg = sw;
            arg.resize(n, 'v');
            const RunResult r = run(DAVOD_PROGRAM, {"prog", arg});
            EXPECT_EQ(r.exit_code, 2) << r.out;
            EXPECT_NE(r.out.find("Error, argument 2 too long"), std::string::npos) << r.out;
        }
    }
}

TEST_F(LongArguments, BranderTakesTheLongestValuesThatFit) {
    // 78-character switches and a 75-character name without '.' are used,
    // each value cut to its field.
    const std::string name(75, 'q');
    const RunResult r =
        run(DAVOD_PROGRAM, {name, "/us=" + std::string(74, 'u'), "/c=" + std::string(75, 'C'),
                            "/s=" + std::string(75, 's')});
    EXPECT_NE(r.out.find("User string data  \"" + std::string(74, 'u') + "\"  specified."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Error in chkblock function switch (/c=" + std::string(75, 'c') + ")"),
              std::string::npos)
        << r.out;
    // The signature is its first 42 characters; the target does not exist.
    EXPECT_NE(r.out.find("Can't open file"), std::string::npos) << r.out;
    EXPECT_NE(r.exit_code, 0);
}

TEST_F(LongArguments, HeaderGeneratorCutsOrRefusesEveryLongValue) {
    for (size_t n : kLongLengths) {
        SCOPED_TRACE(n);
        const RunResult sig = run(HDRGEN_PROGRAM, {std::string(n, 'S')});
        EXPECT_EQ(sig.exit_code, 1) << sig.out;
        EXPECT_NE(sig.out.find("Error, signature string too long \n"), std::string::npos)
            << sig.out;

        // The output name is cut to 39 characters, the function name to 31.
        const RunResult out =
            run(HDRGEN_PROGRAM,
                {"Brown Fox Jumps", "/o=" + std::string(n, 'O'), "/c=" + std::string(n, 'F'),
                 "/us=" + std::string(n, '9'), "/uf=" + std::string(n, 'U')});
        EXPECT_TRUE(out.exit_code == 0 || out.exit_code == 3) << out.out;
        const std::string outfile(39, 'o');
        EXPECT_NE(out.out.find("Setting output file name to " + outfile + ".\n"), std::string::npos)
            << out.out;
        EXPECT_NE(out.out.find("Setting block check function to " + std::string(31, 'f') + ".\n"),
                  std::string::npos)
            << out.out;
        EXPECT_NE(out.out.find("Reserving 31000 bytes for user data..\n"), std::string::npos)
            << out.out;
        ASSERT_TRUE(std::filesystem::exists(dir.file(outfile)));
        const Bytes header = read_file(dir.file(outfile));
        const std::string text(header.begin(), header.end());
        EXPECT_NE(text.find("=  " + std::string(31, 'f') + " ; \n"), std::string::npos);
        std::filesystem::remove(dir.file(outfile));
    }
}

TEST_F(LongArguments, ManyArgumentsAreHandled) {
    std::vector<std::string> args = {"prog"};
    for (int i = 0; i < 2000; ++i) {
        args.push_back(i % 2 == 0 ? "/vb" : "word");
    }
    const RunResult d = run(DAVOD_PROGRAM, args);
    EXPECT_NE(d.out.find("Can't open file"), std::string::npos) << d.out;
    args[0] = "Brown Fox Jumps";
    const RunResult h = run(HDRGEN_PROGRAM, args);
    EXPECT_TRUE(h.exit_code == 0 || h.exit_code == 3) << h.out;
}

TEST_F(LongArguments, SignaturesOfEveryPrintableCharacterMakeValidC) {
    std::string all;
    for (char c = 32; c <= 126; ++c) {
        all += c;
    }
    // 38 characters at a time between brackets; the last is padded to eight.
    for (size_t from = 0; from < all.size(); from += 38) {
        std::string sig = all.substr(from, 40);
        // Blanks at the ends would be trimmed, quotes at the ends removed.
        sig = "[" + sig.substr(0, 38) + "]";
        while (sig.size() < 8) {
            sig += '?';
        }
        SCOPED_TRACE(sig);
        const RunResult r = run(HDRGEN_PROGRAM, {sig, "/o=sig.h", "/us=3"});
        ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 3) << r.out;

        std::string want;
        for (char c : sig) {
            want += std::to_string(static_cast<int>(c)) + ",";
        }
        const std::string program =
            "#include <string.h>\n#include \"morvex.h\"\n#include \"sig.h\"\n"
            "int main(void) {\n"
            "    static const unsigned char want[] = {" +
            want +
            "0};\n"
            "    return memcmp(sig_array, want, sizeof want) != 0;\n}\n";
        write_file(dir.file("check.c"), Bytes(program.begin(), program.end()));
        const std::string cmd = std::string(TEST_C_COMPILER) + " " + TEST_C_FLAGS +
                                " -std=c99 -Wall -Wextra -pedantic -Werror -Wtrigraphs -trigraphs"
                                " -I" MORVEX_INCLUDE_DIR " -I. check.c " MORVEX_LIBRARY
                                " -o check && ./check";
        const RunResult built = run_program({"sh", "-c", cmd}, dir.path());
        EXPECT_EQ(built.exit_code, 0) << cmd << "\n" << built.out;
    }
}

}  // namespace
