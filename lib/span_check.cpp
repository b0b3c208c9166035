// The file check's fast path: the full blocks in long runs, from large reads
// or, for the running program's own file, from a mapping (see span_check.h),
// or from a short file that the file check has read whole.
//
// Where a mapping is safe.  A mapped file that another process shortens
// raises a signal at the next access past its new end, and the library never
// installs a signal handler nor touches one the program installed.  So the
// library maps on its own only the running program's own executable file:
// the loader already maps it, so a second mapping brings no failure the
// program did not already have, and Linux and Windows refuse to shorten or
// rewrite a running program's file at all.  Every other file is read, in
// windows, with large reads: a file that shrinks under them gives a short
// read and the block loop's status.  A program that handles that signal
// itself (the tools do, see host/tools/mapping_guard.h) may ask for mappings of any
// file (kMapAny).  A file already shorter than measured when a window is due
// is read, not mapped, so that it gives the block loop's status.
//
// Memory: at most one window is held at a time (256 KiB of buffer, or 4 MiB
// mapped and released before the next), whatever the file's length, which
// also keeps the address space used small on 32-bit hosts.  A short file
// (kBlkShortFile) is never mapped and is read through a window of the call's
// own, on the stack: a small program's check of itself at start-up then
// allocates nothing for its bytes, and of the stack it touches at most two
// pages that the loader has not already used, where a buffer of the file's
// length would be fresh memory, a page fault for every 4 KiB.
//
// A window read holds the bytes after the part asked for too: the parts that
// follow (the first block, the full blocks, the final block) are handed out
// from it until it is used up, so that a file is read with one read per
// window.
#include "span_check.h"

#include <stdlib.h>
#include <string.h>

#include "host/library/check_file.h"
#include "host/library/file_window.h"
#include "mapped_windows.h"
#include "record_layout.h"

namespace {

constexpr int32_t kBlock = blk_layout::kBlockSize;
constexpr int32_t kZeroLen = blk_layout::kZeroedBytes;
// A window of a large read: several blocks per call, still in the CPU's cache
// when the block check function reads it.
constexpr size_t kReadWindow = size_t{256} * 1024;
// A short file's window, and where not even the read window can be
// allocated, the window of every read: slower for a long file, never a
// different status.
constexpr size_t kSmallWindow = 8192;

// Hands out consecutive parts of the file: from a mapping where the policy
// allows one and the system gives it, else from large reads.
class WindowSource {
public:
    WindowSource(FILE *f, int32_t fsiz, BlkWindowPolicy policy)
        : f_(f),
          short_file_(fsiz <= kBlkShortFile),
          fsiz_(fsiz),
          mapping_(!short_file_ && may_map(f, policy)),
          windows_(f, fsiz) {}
    // Reads file, never maps it.
    WindowSource(BlkCheckFile &file, int32_t fsiz)
        : f_(nullptr),
          file_(&file),
          short_file_(fsiz <= kBlkShortFile),
          fsiz_(fsiz),
          mapping_(false),
          windows_(nullptr, fsiz) {}
    ~WindowSource() { free(buffer_); }
    WindowSource(const WindowSource &) = delete;
    WindowSource &operator=(const WindowSource &) = delete;

    // The longest part get() hands out in one piece, whole blocks.
    int32_t max_chunk() {
        if (mapping_) {
            return BlkMappedWindows::kMaxRun;
        }
        return static_cast<int32_t>(read_buffer_size() / kBlock * kBlock);
    }

    // Up to *want bytes from pos (at most max_chunk(), or 514); lowers *want
    // where it can hand out fewer at once (a mapping that failed, from then
    // on read).  *got receives how many of them the file holds: fewer only
    // at its end or on an error.
    const unsigned char *get(int32_t pos, int32_t *want, int32_t *got) {
        if (mapping_) {
            const unsigned char *p = get_mapped(pos, *want, got);
            if (p != nullptr) {
                return p;
            }
            mapping_ = false;  // no mapping to be had: read from here on
        }
        return get_read(pos, want, got);
    }

private:
    static bool may_map(FILE *f, BlkWindowPolicy policy) {
        switch (policy) {
            case BlkWindowPolicy::kMapAny:
                return true;
            case BlkWindowPolicy::kMapRunningImage:
                return blk_host_is_running_image(f);
            case BlkWindowPolicy::kReadOnly:
                break;
        }
        return false;
    }

    // From the window read last where it holds pos: all that is asked for,
    // whole blocks of it (the next call reads on), or where that read came
    // back short, what the file held then.  Else a new window from pos.
    const unsigned char *get_read(int32_t pos, int32_t *want, int32_t *got) {
        unsigned char *buffer = read_buffer();
        const int32_t held =
            pos >= read_pos_ && pos <= read_pos_ + read_len_ ? read_pos_ + read_len_ - pos : -1;
        if (held >= *want || (held >= 0 && read_short_)) {
            *got = held < *want ? held : *want;
            return buffer + (pos - read_pos_);
        }
        if (held >= kBlock) {
            *want = held / kBlock * kBlock;
            *got = *want;
            return buffer + (pos - read_pos_);
        }
        // No further than the length measured: the bytes after it are never
        // asked for, and a read that reaches the file's end is not repeated.
        const int32_t room = static_cast<int32_t>(read_buffer_size());
        const int32_t left = fsiz_ - pos;
        const int32_t ask = left >= *want && left < room ? left : room;
        const long n = file_ != nullptr
                           ? file_->read_at(pos, buffer, static_cast<size_t>(ask))
                           : blk_host_read_at(f_, pos, buffer, static_cast<size_t>(ask));
        read_pos_ = pos;
        read_len_ = n < 0 ? 0 : static_cast<int32_t>(n);
        read_short_ = read_len_ < ask;
        *want = *want < room ? *want : room;
        *got = read_len_ < *want ? read_len_ : *want;
        return buffer;
    }

    const unsigned char *get_mapped(int32_t pos, int32_t want, int32_t *got) {
        // Only the length measured at the start is mapped: a file that has
        // grown since is checked up to that length, as the block loop does.
        const int32_t have = pos < fsiz_ ? fsiz_ - pos : 0;
        *got = want < have ? want : have;
        return windows_.get(pos, *got);
    }

    size_t read_buffer_size() {
        (void)read_buffer();
        return buffer_ != nullptr ? kReadWindow : kSmallWindow;
    }

    unsigned char *read_buffer() {
        if (buffer_ == nullptr && !tried_alloc_ && !short_file_) {
            tried_alloc_ = true;
            buffer_ = static_cast<unsigned char *>(malloc(kReadWindow));
        }
        return buffer_ != nullptr ? buffer_ : small_;
    }

    FILE *f_;
    BlkCheckFile *file_ = nullptr;
    bool short_file_;
    int32_t fsiz_;
    bool mapping_;
    BlkMappedWindows windows_;
    unsigned char *buffer_ = nullptr;
    bool tried_alloc_ = false;
    // The window read last: read_len_ bytes from read_pos_, and whether the
    // read gave fewer than it asked for (the file's end then).
    int32_t read_pos_ = 0;
    int32_t read_len_ = 0;
    bool read_short_ = false;
    // Written by each read before any byte of it is used.
    unsigned char small_[kSmallWindow];
};

uint32_t call(blk_check_fn fn, const unsigned char *p, int32_t n, uint32_t value) {
    if (n <= 0) {
        return value;  // what each of the three returns for no bytes
    }
    // The three functions only read their buffer.
    return static_cast<uint32_t>(
        fn(reinterpret_cast<char *>(const_cast<unsigned char *>(p)), static_cast<int>(n), value));
}

// Whole blocks p[0 .. len) from file offset pos, with the record's bytes read
// as zero when its block (at rec_block, -1 for none) is among them.
uint32_t feed_blocks(blk_check_fn fn, const unsigned char *p, int32_t pos, int32_t len,
                     int32_t rec_block, int32_t idxbegin, uint32_t value) {
    if (rec_block < pos || rec_block >= pos + len) {
        return call(fn, p, len, value);
    }
    const int32_t before = rec_block - pos;
    value = call(fn, p, before, value);
    unsigned char block[kBlock];
    memcpy(block, p + before, kBlock);
    const int32_t zerobegin = idxbegin - rec_block;
    const int32_t zeros = kBlock - zerobegin < kZeroLen ? kBlock - zerobegin : kZeroLen;
    memset(block + zerobegin, 0, static_cast<size_t>(zeros));
    value = call(fn, block, kBlock, value);
    return call(fn, p + before + kBlock, len - before - kBlock, value);
}

// The whole file already in memory: every part in one piece.
class BytesSource {
public:
    BytesSource(const unsigned char *bytes, int32_t fsiz) : bytes_(bytes), fsiz_(fsiz) {}
    static int32_t max_chunk() { return INT32_MAX / kBlock * kBlock; }
    const unsigned char *get(int32_t pos, const int32_t *want, int32_t *got) const {
        const int32_t have = pos < fsiz_ ? fsiz_ - pos : 0;
        *got = *want < have ? *want : have;
        return bytes_ + (pos < fsiz_ ? pos : fsiz_);
    }

private:
    const unsigned char *bytes_;
    int32_t fsiz_;
};

// The first block, the full blocks in runs as long as source hands out, the
// final block (span_check.h).
template <class Source>
void check_spans(Source &source, const BlkBlockLayout &layout, blk_check_fn fn, uint32_t *crc,
                 int *status) {
    const int32_t fsiz = layout.fsiz;
    const int32_t first_pt = layout.first_pt;
    // The full blocks: while sofar < fsiz - 512, one more.
    int32_t full_end = first_pt;
    if (first_pt < fsiz - kBlock) {
        full_end += (fsiz - kBlock - first_pt + kBlock - 1) / kBlock * kBlock;
    }
    // The full block that holds the record's start, where its bytes are zeroed.
    int32_t rec_block = -1;
    if (layout.idxbegin >= first_pt && layout.idxbegin < full_end) {
        rec_block = first_pt + (layout.idxbegin - first_pt) / kBlock * kBlock;
    }

    uint32_t value = *crc;
    *status = BLK_OK;
    int32_t got = 0;
    int32_t want = first_pt;
    const unsigned char *p = source.get(0, &want, &got);
    if (got < first_pt) {
        *status = BLK_ERR_READ_FIRST;
        return;
    }
    value = call(fn, p, first_pt, value);

    int32_t pos = first_pt;
    while (pos < full_end) {
        const int32_t left = full_end - pos;
        const int32_t chunk = source.max_chunk();
        want = left < chunk ? left : chunk;
        p = source.get(pos, &want, &got);
        const int32_t whole = got / kBlock * kBlock;
        value = feed_blocks(fn, p, pos, whole, rec_block, layout.idxbegin, value);
        pos += whole;
        if (got < want) {
            *crc = value;
            *status = BLK_ERR_READ_BLOCK;
            return;
        }
    }

    // By the layout above (and the record's checks by the caller), 1 to
    // kBlock bytes remain after full_end: the refusal only guards the buffer.
    const int32_t rdlen = fsiz - full_end;
    if (rdlen < 1 || rdlen > kBlock) {
        *status = BLK_ERR_READ_LAST;
    } else {
        want = rdlen;
        p = source.get(full_end, &want, &got);
        if (got < rdlen) {
            *status = BLK_ERR_READ_LAST;
        } else {
            value = call(fn, p, rdlen, value);
        }
    }
    *crc = value;
}

}  // namespace

bool blk_check_in_spans(FILE *f, const BlkBlockLayout &layout, blk_check_fn fn,
                        BlkWindowPolicy policy, uint32_t *crc, int *status) {
    if (!blk_is_builtin_function(fn)) {
        return false;
    }
    WindowSource source(f, layout.fsiz, policy);
    check_spans(source, layout, fn, crc, status);
    return true;
}

bool blk_check_file_in_spans(BlkCheckFile &file, const BlkBlockLayout &layout, blk_check_fn fn,
                             uint32_t *crc, int *status) {
    if (!blk_is_builtin_function(fn)) {
        return false;
    }
    WindowSource source(file, layout.fsiz);
    check_spans(source, layout, fn, crc, status);
    return true;
}

bool blk_check_bytes_in_spans(const unsigned char *bytes, const BlkBlockLayout &layout,
                              blk_check_fn fn, uint32_t *crc, int *status) {
    if (!blk_is_builtin_function(fn)) {
        return false;
    }
    BytesSource source(bytes, layout.fsiz);
    check_spans(source, layout, fn, crc, status);
    return true;
}
