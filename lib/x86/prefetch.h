// Asking for the bytes ahead of a block function's loop.
//
// Long runs of the file check come straight from the page cache, not from a
// buffer the CPU has just written, and the hardware prefetcher stops at each
// page's end: the loops ask for the line kPrefetchAhead bytes ahead of each
// 64 they read.  A prefetch never faults, past the end of the buffer or not.
#ifndef MORVEX_LIB_X86_PREFETCH_H
#define MORVEX_LIB_X86_PREFETCH_H

#include <stddef.h>

namespace {

constexpr size_t kPrefetchAhead = 1024;

inline void prefetch_ahead(const unsigned char *p) { __builtin_prefetch(p + kPrefetchAhead); }

}  // namespace

#endif
