// Forcing the block check functions onto each of their code paths, so that
// the tests run every path this machine can run.
#ifndef MORVEX_TESTS_CPU_PATHS_H
#define MORVEX_TESTS_CPU_PATHS_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "reference_checks.h"

namespace morvex_test {

// A set of CPU features the block check functions may use.
struct CpuLevel {
    std::string name;
    uint32_t allowed;
};

inline void PrintTo(const CpuLevel &level, std::ostream *os) { *os << level.name; }

// Levels from none (the portable code) to all features, keeping only those
// that choose a different combination of paths on this machine.
std::vector<CpuLevel> cpu_levels();

// The names of the levels that the CPU the tests run on must offer
// (MORVEX_TEST_CPU_PATHS of the build); usually none.
std::vector<std::string> required_cpu_levels();

// Limits the features the block check functions use from their next call on;
// ~0U restores all.
void force_cpu_features(uint32_t allowed);

// The code fn runs when limited to allowed.
blk_check_fn path_for(Fn fn, uint32_t allowed);

// Number of distinct paths fn has on a CPU with these features.
size_t expected_path_count(Fn fn, uint32_t features);

// The features of this CPU in the library's bits, from a source other than
// the library's own detector: the compiler's run-time CPU checks on x86, the
// kernel's hardware capabilities on AArch64 Linux.  known is false where no
// such source exists; then features is 0.
struct IndependentCpuFeatures {
    bool known = false;
    uint32_t features = 0;
};
IndependentCpuFeatures independent_cpu_features();

}  // namespace morvex_test

#endif
