// Every code path of every block check function against the simple
// reference forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "morvex.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// The distinct paths of fn that this machine can run.
std::vector<blk_check_fn> paths_of(Fn fn) {
    std::vector<blk_check_fn> paths;
    for (const auto &level : cpu_levels()) {
        const blk_check_fn f = path_for(fn, level.allowed);
        if (std::find(paths.begin(), paths.end(), f) == paths.end()) {
            paths.push_back(f);
        }
    }
    return paths;
}

unsigned long run(blk_check_fn f, const unsigned char *p, size_t n, unsigned long value) {
    return f(reinterpret_cast<char *>(const_cast<unsigned char *>(p)), static_cast<int>(n), value);
}

// A running value whose low 32 bits are start, with random bits above them
// where unsigned long is wider; only the low 32 bits may count.
unsigned long with_high_bits(uint32_t start, std::mt19937_64 &rng) {
    unsigned long value = start;
    if (sizeof(unsigned long) > 4) {
        value |= static_cast<unsigned long>(rng() & ~0xFFFFFFFFULL);
    }
    return value;
}

// The detector sees what the compiler's CPU checks (or the kernel) see.
TEST(BlockPaths, DetectorAgreesWithAnIndependentSource) {
    const IndependentCpuFeatures cpu = independent_cpu_features();
    if (!cpu.known) {
        GTEST_SKIP() << "no second source of CPU features on this host";
    }
    EXPECT_EQ(blk_cpu_features() & ~BLK_CPU_CHECKED, cpu.features)
        << std::hex << "detector 0x" << blk_cpu_features() << ", independent 0x" << cpu.features;
}

// As many paths as the CPU offers by the independent count, so that a
// detector that misses a feature cannot make the tests below run fewer.
TEST(BlockPaths, ForcingReachesEveryPathOfThisCpu) {
    const IndependentCpuFeatures cpu = independent_cpu_features();
    const uint32_t features = cpu.known ? cpu.features : blk_cpu_features();
    for (Fn fn : kAllFns) {
        EXPECT_EQ(paths_of(fn).size(), expected_path_count(fn, features)) << fn_name(fn);
    }
}

// The paths the build says this CPU has (an emulated CPU's, say) are among
// those the tests run.
TEST(BlockPaths, RunsEveryPathTheBuildExpects) {
    const std::vector<CpuLevel> levels = cpu_levels();
    for (const std::string &name : required_cpu_levels()) {
        EXPECT_TRUE(std::any_of(levels.begin(), levels.end(),
                                [&](const CpuLevel &level) { return level.name == name; }))
            << name << " is not a path of this CPU";
    }
}

TEST(BlockPaths, EveryPathEqualsTheReference) {
    std::mt19937_64 rng(12345);
    for (Fn fn : kAllFns) {
        const std::vector<blk_check_fn> paths = paths_of(fn);
        for (size_t path = 0; path < paths.size(); ++path) {
            const blk_check_fn f = paths[path];
            for (size_t n = 0; n <= 1100; ++n) {
                const Bytes data = random_bytes(n + 16, static_cast<uint32_t>(n * 7 + path));
                for (size_t align = 0; align < 16; ++align) {
                    const unsigned char *p = data.data() + align;
                    const uint32_t start = static_cast<uint32_t>(rng());
                    const uint32_t expected = ref_block(fn, p, n, start);
                    ASSERT_EQ(run(f, p, n, with_high_bits(start, rng)), expected)
                        << fn_name(fn) << " path " << path << " length " << n << " alignment "
                        << align;
                }
                // The value carried across two calls, split anywhere.
                const size_t split = static_cast<size_t>(rng() % (n + 1));
                const uint32_t start = static_cast<uint32_t>(rng());
                const unsigned long first = run(f, data.data(), split, with_high_bits(start, rng));
                const uint32_t expected = ref_block(fn, data.data() + split, n - split,
                                                    ref_block(fn, data.data(), split, start));
                ASSERT_EQ(run(f, data.data() + split, n - split, first), expected)
                    << fn_name(fn) << " path " << path << " length " << n << " split " << split;
            }
        }
    }
}

// Long runs of extreme bytes, past every point where a path widens or
// flushes partial sums.
TEST(BlockPaths, LongRunsOfExtremeBytes) {
    for (Fn fn : kAllFns) {
        for (blk_check_fn f : paths_of(fn)) {
            for (unsigned char byte : {0x00, 0x7F, 0x80, 0xFF}) {
                for (size_t n : {1023U, 1024U, 2047U, 2048U, 2049U, 4133U, 30000U}) {
                    const Bytes data(n, byte);
                    ASSERT_EQ(run(f, data.data(), n, 0xFFFFFFFFUL),
                              ref_block(fn, data.data(), n, 0xFFFFFFFFU))
                        << fn_name(fn) << " byte " << int{byte} << " length " << n;
                }
            }
        }
    }
}

TEST(BlockPaths, ZeroAndNegativeCountsReadNothing) {
    for (Fn fn : kAllFns) {
        for (blk_check_fn f : paths_of(fn)) {
            for (int count : {0, -1, -16, -65, -32768}) {
                EXPECT_EQ(f(nullptr, count, 0x89ABCDEFUL), 0x89ABCDEFUL)
                    << fn_name(fn) << " count " << count;
            }
        }
    }
}

}  // namespace
