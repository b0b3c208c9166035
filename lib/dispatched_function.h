// The dispatch of a block check function (cpu_features.h): a pointer that
// starts at a dispatcher, which on the first call asks Select for the code that
// suits the CPU, points the pointer at it and forwards the call.  Each function
// instantiates this in its own object with a Tag from that object's anonymous
// namespace, which keeps the instance's symbols local to it: linking one
// function links no other and the library exports nothing more.
#ifndef MORVEX_LIB_DISPATCHED_FUNCTION_H
#define MORVEX_LIB_DISPATCHED_FUNCTION_H

#include <stdint.h>

#include <atomic>

#include "cpu_features.h"
#include "morvex.h"

namespace blk_dispatch {

template <typename Tag, blk_check_fn (*Select)(uint32_t)>
class DispatchedFunction {
public:
    static unsigned long call(char *buf, int count, unsigned long value) {
        return impl_.load(std::memory_order_relaxed)(buf, count, value);
    }

    // The next call chooses again.
    static void redispatch() { impl_.store(dispatch, std::memory_order_relaxed); }

private:
    static unsigned long dispatch(char *buf, int count, unsigned long value) {
        const blk_check_fn f = Select(blk_cpu_features());
        impl_.store(f, std::memory_order_relaxed);
        return f(buf, count, value);
    }

    static inline std::atomic<blk_check_fn> impl_{dispatch};
};

}  // namespace blk_dispatch

#endif
