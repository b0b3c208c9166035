// Two brandings of one target at once, as two rules of a parallel build
// start them: the target ends branded once and verifies, and the run that
// did nothing says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "davod_fixture.h"
#include "host/tools/file_lock.h"
#include "morvex.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::read_file;
using morvex_test::RunResult;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

const std::string kBusy = "Error - File (PROG.EXE) is being branded by another process.\n";
const std::string kNotFound = "Signature string (chk_signature) not found.\n";

// The default target branded with chksum32 verifies.
int check_status(const std::string &path) {
    blkfunc = chksum32;
    uint32_t value = 0;
    unsigned char record[16] = {};
    const int status = calc_crc_file(path.c_str(), 1000, 8000, &value, record);
    blkfunc = crc32;
    return status;
}

// Starts two davods on prog in dir at the same moment through the shell;
// their outputs land in a.out and b.out, their exit codes in a.rc and b.rc.
void run_two_at_once(const std::string &dir) {
    std::vector<std::string> argv{"/bin/sh", "-c",
                                  "\"$@\" prog >a.out & a=$!; \"$@\" prog >b.out & b=$!; "
                                  "wait $a; echo $? >a.rc; wait $b; echo $? >b.rc",
                                  "sh"};
    const auto davod = morvex_test::host_program_command(DAVOD_PROGRAM);
    argv.insert(argv.end(), davod.begin(), davod.end());
    morvex_test::run_build_tool(argv, dir);
}

std::string text_of(const std::string &path) {
    const auto bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

TEST(TargetLock, TwoRunsAtOnceBrandTheTargetOnce) {
    if (!morvex_test::build_tools_reachable()) {
        GTEST_SKIP() << "no shell to start two runs at once here";
    }
    for (int round = 0; round < 3; ++round) {
        TempDir dir;
        write_file(dir.file("prog"), default_target(16u << 20));
        run_two_at_once(dir.path());
        const std::string codes = text_of(dir.file("a.rc")) + text_of(dir.file("b.rc"));
        ASSERT_TRUE(codes == "0\n1\n" || codes == "1\n0\n") << codes;
        const std::string lost = text_of(dir.file(codes == "0\n1\n" ? "b.out" : "a.out"));
        // The other run either waited for the first and found the signature
        // gone, or gave up waiting.
        EXPECT_TRUE(lost.find(kNotFound) != std::string::npos ||
                    lost.find(kBusy) != std::string::npos)
            << lost;
        EXPECT_EQ(check_status(dir.file("prog")), 0);
    }
}

TEST(TargetLock, HeldLockRefusesAfterTheWaitAndLeavesTheFile) {
    TempDir dir;
    const auto target = default_target();
    write_file(dir.file("prog"), target);
    file_lock::Exclusive held;
    ASSERT_EQ(held.acquire(dir.file("prog").c_str(), 0), file_lock::Status::held);

    morvex_test::set_env("DAVOD_LOCK_WAIT", "0");
    const RunResult r = run_davod({"prog"}, dir.path());
    morvex_test::set_env("DAVOD_LOCK_WAIT", "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(kBusy + "Exiting - operation not successful. \n"), std::string::npos)
        << r.out;
    EXPECT_EQ(read_file(dir.file("prog")), target);

    // Once the lock is free, the same run brands.
    held.release();
    EXPECT_EQ(run_davod({"prog"}, dir.path()).exit_code, 0);
    EXPECT_EQ(check_status(dir.file("prog")), 0);
}

}  // namespace
