// The tools' mapping guard: a mapped file shortened under an armed read
// reads as zeros and is reported; outside an armed read the fault keeps its
// default action.  Each case runs in a child process, since the guard's
// handler is process-wide.
#include "host/tools/mapping_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/library/file_window.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

constexpr int32_t kLength = 4 * kBlkMapAlign;

// Maps path's first kLength bytes, then cuts the file to one page, so that
// the mapping's later pages are gone.  Exits with 10 where it cannot.
BlkHostMap map_then_shorten(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    BlkHostMap map;
    if (f == nullptr || !blk_host_map(f, 0, kLength, &map)) {
        std::_Exit(10);
    }
    std::fclose(f);
    if (truncate(path.c_str(), 4096) != 0) {
        std::_Exit(10);
    }
    return map;
}

class MappingGuard : public ::testing::Test {
protected:
    void SetUp() override { write_file(path, random_bytes(static_cast<size_t>(kLength), 4)); }
    TempDir dir;
    std::string path = dir.file("mapped.bin");
};

TEST_F(MappingGuard, AnArmedReadOfAVanishedPageReadsZerosAndIsReported) {
#ifdef MORVEX_TEST_EMULATOR_DROPS_SIGBUS
    GTEST_SKIP() << "this emulator never calls a program's SIGBUS handler";
#endif
    EXPECT_EXIT(
        {
            if (!mapping_guard::install() || !mapping_guard::installed()) {
                std::_Exit(11);
            }
            const BlkHostMap map = map_then_shorten(path);
            unsigned sum = 0;
            bool faulted = false;
            {
                const mapping_guard::Armed armed;
                if (armed.faulted()) {
                    std::_Exit(12);
                }
                for (size_t i = size_t{3} * 4096; i < map.length; ++i) {
                    sum += map.base[i];
                }
                faulted = armed.faulted();
            }
            // A new scope starts clean.
            const mapping_guard::Armed again;
            std::_Exit(sum == 0 && faulted && !again.faulted() ? 0 : 13);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MappingGuard, AFaultOutsideAnArmedReadKeepsItsDefaultAction) {
    EXPECT_EXIT(
        {
            if (!mapping_guard::install()) {
                std::_Exit(11);
            }
            const BlkHostMap map = map_then_shorten(path);
            { const mapping_guard::Armed armed; }
            volatile unsigned char byte = map.base[map.length - 1];
            (void)byte;
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST(FileWindow, MapsOnlyARegularFileThatHoldsTheWindow) {
    TempDir dir;
    const std::string path = dir.file("short.bin");
    write_file(path, random_bytes(kBlkMapAlign + 10, 5));
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BlkHostMap map;
    EXPECT_FALSE(blk_host_map(f, 0, kBlkMapAlign + 11, &map));
    EXPECT_FALSE(blk_host_map(f, kBlkMapAlign, 11, &map));
    ASSERT_TRUE(blk_host_map(f, kBlkMapAlign, 10, &map));
    blk_host_unmap(&map);
    std::fclose(f);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *pipe_end = fdopen(fds[0], "rb");
    ASSERT_NE(pipe_end, nullptr);
    EXPECT_FALSE(blk_host_map(pipe_end, 0, 4096, &map));
    std::fclose(pipe_end);
    close(fds[1]);
}

}  // namespace
