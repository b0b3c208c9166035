// Where a mapping is safe.  A mapped file that another process shortens
// raises a signal at the next access past its new end, and the library never
// installs a signal handler nor touches one the program installed.  So the
// library maps on its own only the running program's own executable file:
// the loader already maps it, so a second mapping brings no failure the
// program did not already have, and Linux and Windows refuse to shorten or
// rewrite a running program's file at all.  Every other file is read, in
// windows, with large reads: a file that shrinks under them gives a short
// read.  A program that handles that signal itself (the tools do, see
// host/tools/mapping_guard.h) may ask for mappings of any file (kMapAny).  A
// file already shorter than measured when a window is due is read, not
// mapped, so that it gives a short read.
#include "window_source.h"

#include <stdlib.h>

#include "host/library/check_file.h"
#include "host/library/file_window.h"
#include "record_layout.h"

namespace {

constexpr int32_t kBlock = blk_layout::kBlockSize;
// A window of a large read: several blocks per call, still in the CPU's cache
// when the block check function reads it.
constexpr size_t kReadWindow = size_t{256} * 1024;

bool may_map(FILE *f, BlkWindowPolicy policy) {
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

}  // namespace

BlkWindowSource::BlkWindowSource(FILE *f, int32_t fsiz, BlkWindowPolicy policy,
                                 unsigned char *buffer, size_t buffer_size)
    : f_(f),
      short_file_(fsiz <= kBlkShortFile),
      fsiz_(fsiz),
      mapping_(!short_file_ && may_map(f, policy)),
      windows_(f, fsiz),
      buffer_(buffer),
      buffer_size_(buffer != nullptr ? buffer_size : kReadWindow),
      own_buffer_(buffer == nullptr) {}

BlkWindowSource::BlkWindowSource(BlkCheckFile &file, int32_t fsiz)
    : f_(nullptr),
      file_(&file),
      short_file_(fsiz <= kBlkShortFile),
      fsiz_(fsiz),
      mapping_(false),
      windows_(nullptr, fsiz),
      buffer_(nullptr),
      buffer_size_(kReadWindow),
      own_buffer_(true) {}

BlkWindowSource::~BlkWindowSource() {
    if (own_buffer_) {
        free(buffer_);
    }
}

int32_t BlkWindowSource::max_chunk(int32_t unit) {
    if (mapping_) {
        // Own runs end with their window (get_mapped()).
        const int32_t run = own_buffer_ ? 2 * BlkMappedWindows::kMaxRun : BlkMappedWindows::kMaxRun;
        return run / unit * unit;
    }
    return static_cast<int32_t>(read_buffer_size() / static_cast<size_t>(unit)) * unit;
}

const unsigned char *BlkWindowSource::get(int32_t pos, int32_t *want, int32_t *got) {
    if (mapping_) {
        const unsigned char *p = get_mapped(pos, want, got);
        if (p != nullptr) {
            return p;
        }
        mapping_ = false;  // no mapping to be had: read from here on
    }
    return get_read(pos, want, got);
}

// A caller with a buffer of its own gets exactly what it asks for; the
// others get runs that end with the mapped window, so that no part of the
// file is mapped twice.
const unsigned char *BlkWindowSource::get_mapped(int32_t pos, int32_t *want, int32_t *got) {
    // Only the length measured at the start is mapped: a file that has
    // grown since is read up to that length, as the block loop does.
    const int32_t have = pos < fsiz_ ? fsiz_ - pos : 0;
    int32_t n = *want < have ? *want : have;
    const unsigned char *p = own_buffer_ ? windows_.run(pos, &n) : windows_.get(pos, n);
    if (p != nullptr && n < *want && n < have) {
        *want = n;
    }
    *got = n;
    return p;
}

// From the window read last where it holds pos: all that is asked for,
// whole blocks of it (the next call reads on), or where that read came back
// short, what the file held then.  Else a new window from pos.
const unsigned char *BlkWindowSource::get_read(int32_t pos, int32_t *want, int32_t *got) {
    unsigned char *buffer = read_buffer();
    const auto room = static_cast<int32_t>(read_buffer_size());
    if (!own_buffer_) {
        *want = *want < room ? *want : room;
        const long n = read_at(pos, buffer, *want);
        *got = n < 0 ? 0 : static_cast<int32_t>(n);
        return buffer;
    }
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
    const int32_t left = fsiz_ - pos;
    const int32_t ask = left >= *want && left < room ? left : room;
    const long n = read_at(pos, buffer, ask);
    read_pos_ = pos;
    read_len_ = n < 0 ? 0 : static_cast<int32_t>(n);
    read_short_ = read_len_ < ask;
    *want = *want < room ? *want : room;
    *got = read_len_ < *want ? read_len_ : *want;
    return buffer;
}

long BlkWindowSource::read_at(int32_t pos, unsigned char *buffer, int32_t len) {
    return file_ != nullptr ? file_->read_at(pos, buffer, static_cast<size_t>(len))
                            : blk_host_read_at(f_, pos, buffer, static_cast<size_t>(len));
}

size_t BlkWindowSource::read_buffer_size() {
    (void)read_buffer();
    return buffer_ != nullptr ? buffer_size_ : kSmallWindow;
}

unsigned char *BlkWindowSource::read_buffer() {
    if (buffer_ == nullptr && own_buffer_ && !tried_alloc_ && !short_file_) {
        tried_alloc_ = true;
        buffer_ = static_cast<unsigned char *>(malloc(kReadWindow));
    }
    return buffer_ != nullptr ? buffer_ : small_;
}
