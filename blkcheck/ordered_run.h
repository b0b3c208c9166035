// Work on several threads, results taken in order: a recursive run checks
// files on two threads where the machine has two cores, and prints their
// lines in the walk's order, byte for byte the same whatever the timing.
#ifndef MORVEX_BLKCHECK_ORDERED_RUN_H
#define MORVEX_BLKCHECK_ORDERED_RUN_H

#include <cstddef>
#include <functional>

namespace blkcheck {

// Calls work(i) for every i below count on up to threads threads (the
// calling thread alone for 1), and take(i) on the calling thread in the order
// of i, each as soon as work(i) and every take before it are done.  work
// must not throw.
void run_in_order(size_t count, unsigned threads, const std::function<void(size_t)> &work,
                  const std::function<void(size_t)> &take);

// The threads worth using on this machine: two where it has two cores or
// more, else one.
unsigned worth_threads();

}  // namespace blkcheck

#endif
