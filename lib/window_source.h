// A file's bytes handed out in long runs: from a sliding mapping where that
// is safe and the system gives one, else from large reads at offsets.  The
// file check's fast path and the tools' passes over a target read through
// it.  Internal to the check library and the tools.
//
// Memory: at most one window is held at a time (a read buffer, or 4 MiB
// mapped and released before the next), whatever the file's length, which
// also keeps the address space used small on 32-bit hosts.
#ifndef MORVEX_LIB_WINDOW_SOURCE_H
#define MORVEX_LIB_WINDOW_SOURCE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "mapped_windows.h"
#include "window_policy.h"

class BlkWindowSource {
public:
    // Over the first fsiz bytes of f's file, which the caller has measured.
    // Reads go to a buffer of the source's own (256 KiB, or 4 KiB where that
    // cannot be allocated), or to the caller's buffer of buffer_size bytes.
    BlkWindowSource(FILE *f, int32_t fsiz, BlkWindowPolicy policy, unsigned char *buffer = nullptr,
                    size_t buffer_size = 0);
    ~BlkWindowSource();
    BlkWindowSource(const BlkWindowSource &) = delete;
    BlkWindowSource &operator=(const BlkWindowSource &) = delete;

    // The longest run get() hands out in one piece, rounded down to a
    // multiple of unit.
    int32_t max_chunk(int32_t unit);

    // Up to *want bytes from pos (at most max_chunk()); lowers *want where it
    // can hand out fewer at once (a mapping that failed, from then on read).
    // *got receives how many of them the file holds: fewer only at its end
    // or on an error.  Valid until the next call.
    const unsigned char *get(int32_t pos, int32_t *want, int32_t *got);

    // Whether the runs come from a mapping (until one fails).
    bool mapping() const { return mapping_; }

private:
    const unsigned char *get_mapped(int32_t pos, int32_t want, int32_t *got);
    size_t read_buffer_size();
    unsigned char *read_buffer();

    static constexpr size_t kSmallWindow = 4096;

    FILE *f_;
    int32_t fsiz_;
    bool mapping_;
    BlkMappedWindows windows_;
    unsigned char *buffer_;
    size_t buffer_size_;
    bool own_buffer_;
    bool tried_alloc_ = false;
    unsigned char small_[kSmallWindow] = {};
};

#endif
