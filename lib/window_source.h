// A file's bytes handed out in long runs: from a sliding mapping where that
// is safe and the system gives one, else from reads at offsets.  The file
// check's fast path and the tools' passes over a target read through it.
// Internal to the check library and the tools.
//
// Memory: at most one window is held at a time (256 KiB of buffer, or up to
// 4 MiB and 64 KiB mapped and released before the next), whatever the file's length, which
// also keeps the address space used small on 32-bit hosts.  A short file
// (kBlkShortFile) is never mapped and is read through a window of the
// source's own, on the stack: a small program's check of itself at start-up
// then allocates nothing for its bytes, and of the stack it touches at most
// two pages that the loader has not already used, where a buffer of the
// file's length would be fresh memory, a page fault for every 4 KiB.
//
// A window read holds the bytes after the part asked for too: the parts that
// follow are handed out from it until it is used up, so that a file is read
// with one read per window.  A caller that brings its own buffer gets exactly
// the bytes it asks for from each read.
#ifndef MORVEX_LIB_WINDOW_SOURCE_H
#define MORVEX_LIB_WINDOW_SOURCE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "mapped_windows.h"
#include "window_policy.h"

class BlkCheckFile;  // host/library/check_file.h

class BlkWindowSource {
public:
    // Over the first fsiz bytes of f's file, which the caller has measured.
    // Reads go to a buffer of the source's own, or to the caller's buffer of
    // buffer_size bytes.
    BlkWindowSource(FILE *f, int32_t fsiz, BlkWindowPolicy policy, unsigned char *buffer = nullptr,
                    size_t buffer_size = 0);
    // Reads file at offsets, never maps it.
    BlkWindowSource(BlkCheckFile &file, int32_t fsiz);
    ~BlkWindowSource();
    BlkWindowSource(const BlkWindowSource &) = delete;
    BlkWindowSource &operator=(const BlkWindowSource &) = delete;

    // The longest run get() hands out in one piece, a multiple of unit.
    int32_t max_chunk(int32_t unit);

    // Up to *want bytes from pos (at most max_chunk()); lowers *want where it
    // hands out fewer at once: a mapping that failed (from then on read), the
    // whole 512-byte blocks that the window read last still holds, or (never
    // for a caller's own buffer) the end of the mapped window, at least
    // 64 KiB on.
    // *got receives how many of them the file holds: fewer only at its end
    // or on an error.  Valid until the next call.
    const unsigned char *get(int32_t pos, int32_t *want, int32_t *got);

private:
    const unsigned char *get_mapped(int32_t pos, int32_t *want, int32_t *got);
    const unsigned char *get_read(int32_t pos, int32_t *want, int32_t *got);
    long read_at(int32_t pos, unsigned char *buffer, int32_t len);
    size_t read_buffer_size();
    unsigned char *read_buffer();

    // A short file's window, and where not even the read window can be
    // allocated, the window of every read: slower for a long file, never a
    // different status.
    static constexpr size_t kSmallWindow = 8192;

    FILE *f_;
    BlkCheckFile *file_ = nullptr;
    bool short_file_;
    int32_t fsiz_;
    bool mapping_;
    BlkMappedWindows windows_;
    unsigned char *buffer_;
    size_t buffer_size_;
    bool own_buffer_;
    bool tried_alloc_ = false;
    // The window read last: read_len_ bytes from read_pos_, and whether the
    // read gave fewer than it asked for (the file's end then).
    int32_t read_pos_ = 0;
    int32_t read_len_ = 0;
    bool read_short_ = false;
    // Written by each read before any byte of it is used.
    unsigned char small_[kSmallWindow];
};

#endif
