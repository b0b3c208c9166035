#include "bench_paths.h"

#include <algorithm>

namespace morvex_bench {

const BlockFunction kBlockFunctions[3] = {
    {"crc32", blk_crc32_select, crc32},
    {"chksum32", blk_chksum32_select, chksum32},
    {"chksum8", blk_chksum8_select, chksum8},
};

std::vector<Path> paths_of(const BlockFunction &f) {
    struct Level {
        const char *name;
        uint32_t allowed;
    };
    const Level levels[] = {
        {"portable", 0},
        {"sse2", BLK_CPU_X86_SSE2},
        {"pclmulqdq", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ},
        {"avx", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX},
        {"avx2", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX | BLK_CPU_X86_AVX2},
        {"vpclmulqdq", BLK_CPU_X86_SSE2 | BLK_CPU_X86_PCLMULQDQ | BLK_CPU_X86_AVX |
                           BLK_CPU_X86_AVX2 | BLK_CPU_X86_VPCLMULQDQ},
        {"arm_crc32", BLK_CPU_ARM_CRC32},
        {"all", ~0U},
    };
    std::vector<Path> paths;
    for (const Level &level : levels) {
        blk_cpu_allow(level.allowed);
        const blk_check_fn fn = f.select(blk_cpu_features());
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
