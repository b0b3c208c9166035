/*
 * Finds which implementation each block function's selector picks at each CPU level, by
 * restricting allowed features, calling the selector and lifting the restriction again, keeping
 * each distinct function once under its first level's name.
 */
#include "bench_paths.h"

#include <algorithm>

namespace morvex_bench {

const BlockFunction kBlockFunctions[3] = {
    {"crc32", blk_crc32_select, crc32},
    {"chksum32", blk_chksum32_select, chksum32},
    {"chksum8", blk_chksum8_select, chksum8},
};

std::vector<Path> paths_of(const BlockFunction &f) {
    std::vector<Path> paths;
    for (const BlkCpuLevel &level : kBlkCpuLevels) {
        blk_cpu_allow(level.allowed);
        const blk_check_fn fn = f.select(blk_cpu_features());
        // Lifts the restriction so later code sees every feature.
        blk_cpu_allow(~0U);
        const bool seen =
            std::any_of(paths.begin(), paths.end(), [fn](const Path &p) { return p.fn == fn; });
        if (!seen) {
            paths.push_back({level.name, level.allowed, fn});
        }
    }
    return paths;
}

}  // namespace morvex_bench
