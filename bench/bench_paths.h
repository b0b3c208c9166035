// The code paths of the block check functions that this machine can run,
// for the benchmarks.
#ifndef MORVEX_BENCH_BENCH_PATHS_H
#define MORVEX_BENCH_BENCH_PATHS_H

#include <cstdint>
#include <string>
#include <vector>

#include "cpu_features.h"

namespace morvex_bench {

struct BlockFunction {
    const char *name;
    blk_check_fn (*select)(uint32_t features);
    blk_check_fn public_fn;
};

extern const BlockFunction kBlockFunctions[3];

struct Path {
    std::string name;  // the CPU features that choose it
    uint32_t allowed;
    blk_check_fn fn;
};

// The distinct paths of f here, from the portable one to the best.
std::vector<Path> paths_of(const BlockFunction &f);

}  // namespace morvex_bench

#endif
