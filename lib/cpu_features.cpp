// The CPU's features, looked up once and cached.
#include "cpu_features.h"

#include <atomic>

#if BLK_X86
#include "x86/cpu_features_impl.h"
#elif BLK_ARM64
#include "arm/cpu_features_impl.h"
#else
namespace {
uint32_t blk_detect_cpu_features() { return 0; }
}  // namespace
#endif

namespace {

// The features with BLK_CPU_CHECKED set once looked up; until then a value
// without it.  That value is not 0, so that the variable lies in initialised
// data, on the page the module's other initialised data shares: zero-filled
// data may lie pages further on, behind a module's large buffers, and cost a
// start one page fault more for its first use.
constexpr uint32_t kNotLookedUp = ~static_cast<uint32_t>(BLK_CPU_CHECKED);
std::atomic<uint32_t> detected{kNotLookedUp};
std::atomic<uint32_t> allowed{~0U};

}  // namespace

extern "C" uint32_t blk_cpu_features(void) {
    uint32_t features = detected.load(std::memory_order_relaxed);
    if ((features & BLK_CPU_CHECKED) == 0) {
        // Two threads may both look; they find the same answer.
        features = blk_detect_cpu_features() | BLK_CPU_CHECKED;
        detected.store(features, std::memory_order_relaxed);
    }
    return features & (allowed.load(std::memory_order_relaxed) | BLK_CPU_CHECKED);
}

extern "C" void blk_cpu_allow(uint32_t mask) { allowed.store(mask, std::memory_order_relaxed); }
