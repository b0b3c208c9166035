// A sliding read-only mapping over a file: hands out runs of its bytes from
// windows of a few MiB, mapping the next window when a run leaves the
// current one.  At most one window is mapped at a time, which keeps the
// address space used small on 32-bit hosts.  Internal to the check library
// and the tools; whether mapping a file is safe is the caller's decision
// (span_check.cpp and host/tools/mapping_guard.h).
#ifndef MORVEX_LIB_MAPPED_WINDOWS_H
#define MORVEX_LIB_MAPPED_WINDOWS_H

#include <stdint.h>
#include <stdio.h>

#include "host/library/file_window.h"

class BlkMappedWindows {
public:
    // The longest run get() hands out.
    static constexpr int32_t kMaxRun = 4 * 1024 * 1024 - kBlkMapAlign;

    // Over the first fsiz bytes of f's file, which the caller has measured.
    BlkMappedWindows(FILE *f, int32_t fsiz) : f_(f), fsiz_(fsiz) {}
    ~BlkMappedWindows() { blk_host_unmap(&map_); }
    BlkMappedWindows(const BlkMappedWindows &) = delete;
    BlkMappedWindows &operator=(const BlkMappedWindows &) = delete;

    // The bytes pos .. pos + n of the file, n from 0 to kMaxRun and all of
    // them below fsiz; valid until the next call.  nullptr where the system
    // gives no mapping (then the caller reads).
    const unsigned char *get(int32_t pos, int32_t n);

private:
    FILE *f_;
    int32_t fsiz_;
    BlkHostMap map_;
    int32_t map_start_ = 0;
};

#endif
