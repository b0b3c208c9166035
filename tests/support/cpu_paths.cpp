/*
 * Lists the CPU levels worth testing on this machine and forces the check functions onto one of
 * them. Each level limits the library's features through blk_cpu_allow. path_for asks the select
 * functions which code a limit would pick and then lifts the limit. force_cpu_features keeps the
 * limit in place and has the three functions choose again.
 */
#include "cpu_paths.h"

#include <set>
#include <tuple>

#include "test_host_config.h"

namespace morvex_test {

namespace {

bool has(uint32_t features, uint32_t wanted) { return (features & wanted) == wanted; }

}  // namespace

std::vector<CpuLevel> cpu_levels() {
    std::vector<CpuLevel> levels;
    // Levels are kept by the triple of paths they select, so a level that picks the same three as
    // an earlier one is dropped.
    std::set<std::tuple<blk_check_fn, blk_check_fn, blk_check_fn>> seen;
    for (const BlkCpuLevel &c : kBlkCpuLevels) {
        const auto paths =
            std::make_tuple(path_for(Fn::crc32, c.allowed), path_for(Fn::chksum8, c.allowed),
                            path_for(Fn::chksum32, c.allowed));
        if (seen.insert(paths).second) {
            levels.push_back({c.name, c.allowed});
        }
    }
    return levels;
}

std::vector<std::string> required_cpu_levels() { return MORVEX_TEST_CPU_PATHS; }

void force_cpu_features(uint32_t allowed) {
    blk_cpu_allow(allowed);
    blk_crc32_redispatch();
    blk_chksum8_redispatch();
    blk_chksum32_redispatch();
}

blk_check_fn path_for(Fn fn, uint32_t allowed) {
    blk_cpu_allow(allowed);
    const uint32_t features = blk_cpu_features();
    blk_cpu_allow(~0U);
    switch (fn) {
        case Fn::crc32:
            return blk_crc32_select(features);
        case Fn::chksum8:
            return blk_chksum8_select(features);
        case Fn::chksum32:
            return blk_chksum32_select(features);
    }
    return nullptr;
}

size_t expected_path_count(Fn fn, uint32_t features) {
    switch (fn) {
        case Fn::crc32:
            // The portable path plus one per feature set met: SSE2, PCLMULQDQ and AVX without AVX2
            // give 3.
            return 1 + has(features, BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ) +
                   has(features, BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX) +
                   has(features, BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX |
                                     BLK_CPU_X86_AVX2 | BLK_CPU_X86_VPCLMULQDQ) +
                   has(features, BLK_CPU_ARM_CRC32);
        case Fn::chksum8:
        case Fn::chksum32:
            return 1 + has(features, BLK_CPU_X86_SSE2) + has(features, BLK_CPU_X86_AVX2);
    }
    return 0;
}

}  // namespace morvex_test
