// A sliding read-only mapping over a file: hands out runs of its bytes from
// windows of a few MiB, mapping the next window when a run leaves the
// current one.  At most one window is mapped at a time, which keeps the
// address space used small on 32-bit hosts.  Internal to the check library
// and the tools; whether mapping a file is safe is the caller's decision
// (span_check.cpp and host/tools/mapping_guard.h).
//
// A window ends at a multiple of 2 MiB of the file (or at its end) and
// starts a little before the run that needs it: so each 2 MiB of the file
// lies whole in one window, and where the system holds it in the page cache
// as one 2 MiB piece it maps it with one page-table entry instead of 512.
// Windows that cut those pieces made a running 256 MiB program spend a third
// of its check of itself on page tables.  Runs that stop at the window's end
// (run()) keep the next window from mapping the same bytes again.
#ifndef MORVEX_LIB_MAPPED_WINDOWS_H
#define MORVEX_LIB_MAPPED_WINDOWS_H

#include <stdint.h>
#include <stdio.h>

#include "host/library/file_window.h"

class BlkMappedWindows {
public:
    // The longest run get() hands out whole; run() hands out up to twice it.
    static constexpr int32_t kMaxRun = 2 * 1024 * 1024;

    // Over the first fsiz bytes of f's file, which the caller has measured.
    BlkMappedWindows(FILE *f, int32_t fsiz) : f_(f), fsiz_(fsiz) {}
    ~BlkMappedWindows() { blk_host_unmap(&map_); }
    BlkMappedWindows(const BlkMappedWindows &) = delete;
    BlkMappedWindows &operator=(const BlkMappedWindows &) = delete;

    // The bytes pos .. pos + n of the file, n from 0 to kMaxRun and all of
    // them below fsiz; valid until the next call.  nullptr where the system
    // gives no mapping, or n is more than a window holds (then the caller
    // reads).
    const unsigned char *get(int32_t pos, int32_t n);

    // As get(), for n up to 2 * kMaxRun, but lowers *n to end where the
    // window that holds pos ends: never below kBlkMapAlign, nor below *n
    // where that is less.
    const unsigned char *run(int32_t pos, int32_t *n);

private:
    bool holds(int32_t pos, int32_t n) const;
    bool map_from(int32_t pos);

    FILE *f_;
    int32_t fsiz_;
    BlkHostMap map_;
    int32_t map_start_ = 0;
};

#endif
