// The file check: re-read a file, recompute its check value with the block
// check function it is given (blkfunc for the public calls) and compare it
// with the stored record.
//
// The file is consumed strictly in sequence, cut into blocks as
// record_layout.h describes; stored check values depend on exactly this
// cutting, so it must not change.  For the library's own block check
// functions the same value is computed over long runs of blocks instead
// (span_check.h).
//
// A short file (up to kBlkShortFile bytes) is read at offsets: its record
// with one read, its blocks through the small windows of span_check.cpp.
// Where the host allows, no stream is made over it at all (check_file.h):
// a program's check of its own file at start-up then costs an open, a size,
// a read of the record, one read per 8 KiB window and a close, and allocates
// nothing beyond the two buffers whose statuses the check reports.  For a
// program's own block check function a short file is read whole instead,
// with one read, and checked from memory.  Where the record's read comes
// back short, that buffer cannot be had, or the file no longer holds the
// length just measured, the file is read through the stream as any longer
// file is; the statuses are the same either way, as these reads are the
// same sequence of reads done at once.
#include <stdlib.h>
#include <string.h>

#include "host/library/check_file.h"
#include "host/library/file_window.h"
#include "mapped_file_check.h"
#include "morvex.h"
#include "record_layout.h"
#include "span_check.h"

namespace {

using blk_layout::kBlockSize;
using blk_layout::kLastZeroedByte;
using blk_layout::kMinRecordOffset;
using blk_layout::kZeroedBytes;

// A full block and the longest first block.
constexpr int kBlockBuffer = kBlockSize + 4;
// The stream buffer holds at least one block.
constexpr uint16_t kMinStreamBuffer = kBlockSize;
constexpr uint16_t kMaxStreamBuffer = 30000;
// Short files for a program's own block check function are read whole (no
// more memory than the large reads of a longer file take, span_check.cpp).
constexpr int32_t kWholeFile = kBlkShortFile;

// 32-bit two's complement addition, as the record's fields wrap.
int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Where the block loop takes its bytes from: the stream, from its position,
// or the whole file already in memory.
class BlockBytes {
public:
    explicit BlockBytes(FILE *f) : f_(f) {}
    BlockBytes(const unsigned char *bytes, int32_t size) : bytes_(bytes), size_(size) {}

    // Whether buf received the next len bytes (0 to kBlockBuffer).
    bool read(unsigned char *buf, int32_t len) {
        if (len == 0) {
            return true;
        }
        if (bytes_ == nullptr) {
            return fread(buf, 1, static_cast<size_t>(len), f_) == static_cast<size_t>(len);
        }
        if (len > size_ - pos_) {
            return false;
        }
        memcpy(buf, bytes_ + pos_, static_cast<size_t>(len));
        pos_ += len;
        return true;
    }

private:
    FILE *f_ = nullptr;
    const unsigned char *bytes_ = nullptr;
    int32_t size_ = 0;
    int32_t pos_ = 0;
};

}  // namespace

extern "C" int32_t blk_fsize(FILE *fptr) {
    const long current = ftell(fptr);
    if (current == -1L) {
        return -1;
    }
    // A stream that tells its position also seeks, on every host: the two
    // seeks below fail on none that a test can open.
    if (fseek(fptr, 0L, SEEK_END) != 0) {
        return -1;
    }
    const long f_size = ftell(fptr);
    if (fseek(fptr, current, SEEK_SET) != 0) {
        return -1;
    }
    if (f_size < 0 || f_size > static_cast<long>(INT32_MAX)) {
        return -1;
    }
    return static_cast<int32_t>(f_size);
}

namespace {

// What check_file holds while it runs; released in the order the stream
// needs: the file (its stream) is closed before the buffer it uses is freed.
struct CheckBuffers {
    bool deferred = false;           // buffers taken only where a read needs them
    unsigned char *block = nullptr;  // kBlockBuffer bytes for the block loop
    BlkCheckFile file;
    FILE *f = nullptr;       // the stream over file, once the check reads through one
    char *stream = nullptr;  // the stream's buffer
    uint16_t stream_size = 0;
    unsigned char *whole = nullptr;  // the whole file, where it was read at once

    CheckBuffers() = default;
    CheckBuffers(const CheckBuffers &) = delete;
    CheckBuffers &operator=(const CheckBuffers &) = delete;
    ~CheckBuffers() {
        file.close();
        free(whole);
        free(block);
        free(stream);
    }
};

// The block buffer, then the stream buffer, each with its own status where it
// cannot be had; those already taken are kept.
int take_buffers(CheckBuffers &held) {
    if (held.block == nullptr) {
        held.block = static_cast<unsigned char *>(calloc(kBlockBuffer, 1));
        if (held.block == nullptr) {
            return BLK_ERR_NO_MEMORY;
        }
    }
    if (held.stream == nullptr) {
        held.stream = static_cast<char *>(malloc(held.stream_size));
        if (held.stream == nullptr) {
            return BLK_ERR_NO_BUFFER;
        }
    }
    return BLK_OK;
}

// The stream over the file with its buffer installed, made where the check
// first reads through it: BLK_OK, or the status of a stream that cannot be
// had.
int use_stream(CheckBuffers &held) {
    if (held.f == nullptr) {
        int status = take_buffers(held);
        if (status != BLK_OK) {
            return status;
        }
        status = held.file.make_stream(held.stream, held.stream_size);
        if (status != BLK_OK) {
            return status;
        }
        held.f = held.file.stream();
    }
    return BLK_OK;
}

// The file's length into *length, as blk_fsize measures it (-1 where it
// cannot): one call where the host can tell a regular file's length without
// a stream.  BLK_OK, or the status of a stream that cannot be had.
int file_length(CheckBuffers &held, int32_t *length) {
    int64_t size = 0;
    if (held.file.regular_size(&size)) {
        *length =
            size >= 0 && size <= static_cast<int64_t>(INT32_MAX) ? static_cast<int32_t>(size) : -1;
        return BLK_OK;
    }
    const int status = use_stream(held);
    if (status == BLK_OK) {
        *length = blk_fsize(held.f);
    }
    return status;
}

// The whole of a file of fsiz bytes (1 to kWholeFile), read at once; nullptr
// where it is longer, there is no memory for it or the file does not hold
// fsiz bytes now (a file that changes is then read through the stream as it
// is by then).
unsigned char *read_whole(BlkCheckFile &file, int32_t fsiz) {
    if (fsiz > kWholeFile) {
        return nullptr;
    }
    auto *bytes = static_cast<unsigned char *>(malloc(static_cast<size_t>(fsiz)));
    if (bytes != nullptr && file.read_at(0, bytes, static_cast<size_t>(fsiz)) != fsiz) {
        free(bytes);
        bytes = nullptr;
    }
    return bytes;
}

// The stream buffer's size within its bounds.
uint16_t stream_buffer_size(uint16_t bufsize) {
    if (bufsize < kMinStreamBuffer) {
        return kMinStreamBuffer;
    }
    return bufsize > kMaxStreamBuffer ? kMaxStreamBuffer : bufsize;
}

// The block buffer, then filename opened, then the stream buffer of bufsize,
// installed at once where the host opens a stream (else when the stream is
// made, check_file.h).  With deferred buffers, only filename opened: the
// buffers are taken, in the same order, where a read first needs them.
int open_file(const char *filename, uint16_t bufsize, CheckBuffers &held) {
    held.stream_size = bufsize;
    if (!held.deferred) {
        held.block = static_cast<unsigned char *>(calloc(kBlockBuffer, 1));
        if (held.block == nullptr) {
            return BLK_ERR_NO_MEMORY;
        }
    }
    if (!held.file.open(filename)) {
        return BLK_ERR_OPEN;
    }
    if (held.deferred && BlkCheckFile::stream_on_demand()) {
        return BLK_OK;
    }
    const int status = take_buffers(held);
    if (status != BLK_OK) {
        return status;
    }
    return BlkCheckFile::stream_on_demand() ? BLK_OK : use_stream(held);
}

// The record at offset copied to nov1 and the file's length into *fsiz.  A
// short file's record is read at its offset where fn's blocks are read in
// windows, else the file is read whole into held.whole; a longer one is left
// at its start for the block loop.
int read_record(CheckBuffers &held, int32_t offset, blk_check_fn fn, unsigned char *nov1,
                int32_t *fsiz) {
    int32_t fpos = -1;
    int status = file_length(held, &fpos);
    if (status != BLK_OK) {
        return status;
    }
    if (!(offset > 0 && offset < fpos)) {
        return BLK_ERR_RECORD_INFO;
    }
    *fsiz = fpos;
    const bool windows = fpos <= kBlkShortFile && blk_is_builtin_function(fn);
    if (windows && held.file.read_at(offset, nov1, BLK_RECORD_SIZE) == BLK_RECORD_SIZE) {
        return BLK_OK;
    }
    status = take_buffers(held);
    if (status != BLK_OK) {
        return status;
    }
    if (!windows) {
        held.whole = read_whole(held.file, fpos);
    }
    if (held.whole != nullptr) {
        // As a read of the record through the stream: what the file holds of
        // it, and a short read where that is not all of it.
        const int32_t left = fpos - offset < BLK_RECORD_SIZE ? fpos - offset : BLK_RECORD_SIZE;
        memcpy(nov1, held.whole + offset, static_cast<size_t>(left));
        return left == BLK_RECORD_SIZE ? BLK_OK : BLK_ERR_READ_RECORD;
    }
    status = use_stream(held);
    if (status != BLK_OK) {
        return status;
    }
    // offset lies inside the file just measured: only a failing device
    // refuses to go there.
    if (fseek(held.f, static_cast<long>(offset), SEEK_SET) != 0 ||
        ftell(held.f) != static_cast<long>(offset)) {
        return BLK_ERR_SEEK;
    }
    if (fread(nov1, 1, BLK_RECORD_SIZE, held.f) != BLK_RECORD_SIZE) {
        return BLK_ERR_READ_RECORD;
    }
    status = file_length(held, fsiz);
    (void)fseek(held.f, 0L, SEEK_SET);
    return status;
}

// What the stored record says about a file of fsiz bytes: the value to meet
// and how the file is cut into blocks.
struct RecordPlan {
    uint32_t crc_tgt = 0;
    BlkBlockLayout layout{};
};

int plan_from_record(const unsigned char *nov1, int32_t fsiz, RecordPlan *plan) {
    struct novblk rec;
    blk_record_decode(nov1, &rec);
    plan->crc_tgt = rec.crc;
    if (rec.fsize + 1U != static_cast<uint32_t>(fsiz)) {
        return BLK_ERR_FILE_SIZE;
    }
    const int32_t idxbegin = rec.offset;
    const int32_t idxend = add32(idxbegin, kLastZeroedByte);
    if (!(idxbegin >= kMinRecordOffset && idxbegin <= fsiz && idxend <= fsiz)) {
        return BLK_ERR_RECORD_INFO;
    }
    plan->layout =
        BlkBlockLayout{fsiz, static_cast<int>(blk_layout::first_block_length(idxbegin)), idxbegin};
    return BLK_OK;
}

// The block loop: fn over the first block, every full block (the record's
// bytes zeroed) and the last block, in sequence, from bytes.  The reads fail
// only on a file shortened since it was measured (or a failing device);
// ChangingFile.EveryCheckEndsWithAStatus meets them when its timing allows,
// no test can arrange one for sure.
int check_blocks(BlockBytes &bytes, const BlkBlockLayout &layout, blk_check_fn fn,
                 unsigned char *block, uint32_t *crc) {
    const int32_t fsiz = layout.fsiz;
    const int32_t idxbegin = layout.idxbegin;
    char *const buf = reinterpret_cast<char *>(block);
    if (!bytes.read(block, layout.first_pt)) {
        return BLK_ERR_READ_FIRST;
    }
    *crc = static_cast<uint32_t>(fn(buf, layout.first_pt, *crc));
    int32_t sofar = layout.first_pt;

    while (sofar < fsiz - kBlockSize) {
        if (!bytes.read(block, kBlockSize)) {
            return BLK_ERR_READ_BLOCK;
        }
        const int32_t bufend = sofar + kBlockSize;
        if (sofar <= idxbegin && idxbegin <= bufend) {
            const int32_t zerobegin = idxbegin - sofar;
            const int32_t zeroend = zerobegin + kLastZeroedByte;
            // The record always lies well inside its block
            // (record_start_in_block); the bound only guards the buffer.
            if (zeroend < kBlockBuffer) {
                memset(block + zerobegin, 0, static_cast<size_t>(kZeroedBytes));
            }
        }
        *crc = static_cast<uint32_t>(fn(buf, kBlockSize, *crc));
        sofar += kBlockSize;
    }

    const int32_t rdlen = fsiz - sofar;
    if (rdlen < 1 || rdlen > kBlockSize || !bytes.read(block, rdlen)) {
        return BLK_ERR_READ_LAST;
    }
    *crc = static_cast<uint32_t>(fn(buf, static_cast<int>(rdlen), *crc));
    return BLK_OK;
}

// The check value of the file by plan into *crc: over long runs of blocks
// where fn is one of the library's own, else block by block.
int compute_value(CheckBuffers &held, const RecordPlan &plan, blk_check_fn fn,
                  BlkWindowPolicy windows, uint32_t *crc) {
    int span_status = BLK_OK;
    if (held.whole != nullptr) {
        if (blk_check_bytes_in_spans(held.whole, plan.layout, fn, crc, &span_status)) {
            return span_status;
        }
        BlockBytes bytes(held.whole, plan.layout.fsiz);
        return check_blocks(bytes, plan.layout, fn, held.block, crc);
    }
    // Without a stream so far, a short file's blocks are read as its record
    // was, at offsets.
    if (held.f == nullptr &&
        blk_check_file_in_spans(held.file, plan.layout, fn, crc, &span_status)) {
        return span_status;
    }
    const int status = use_stream(held);
    if (status != BLK_OK) {
        return status;
    }
    if (blk_check_in_spans(held.f, plan.layout, fn, windows, crc, &span_status)) {
        return span_status;
    }
    BlockBytes bytes(held.f);
    return check_blocks(bytes, plan.layout, fn, held.block, crc);
}

int check_file_steps(const char *filename, int32_t offset, uint16_t bufsize, blk_check_fn fn,
                     BlkWindowPolicy windows, bool defer_buffers, unsigned char *nov1,
                     uint32_t *crc) {
    CheckBuffers held;
    held.deferred = defer_buffers;
    int status = open_file(filename, stream_buffer_size(bufsize), held);
    int32_t fsiz = 0;
    if (status == BLK_OK) {
        status = read_record(held, offset, fn, nov1, &fsiz);
    }
    RecordPlan plan;
    if (status == BLK_OK) {
        status = plan_from_record(nov1, fsiz, &plan);
    }
    if (status == BLK_OK) {
        status = compute_value(held, plan, fn, windows, crc);
    }
    if (status == BLK_OK && *crc != plan.crc_tgt) {
        status = BLK_ERR_CHECK_VALUE;
    }
    return status;
}

// The check of filename with the block check function fn; *crcp receives the
// value computed so far whatever the status.
int check_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
               unsigned char *nov1, blk_check_fn fn, BlkWindowPolicy windows,
               bool defer_buffers = false) {
    uint32_t crc = 0xFFFFFFFFU;
    const int status =
        check_file_steps(filename, offset, bufsize, fn, windows, defer_buffers, nov1, &crc);
    *crcp = crc;
    return status;
}

}  // namespace

extern "C" int calc_crc_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1) {
    return check_file(filename, offset, bufsize, crcp, nov1, blkfunc, BlkWindowPolicy::kReadOnly);
}

int blk_calc_crc_file_mapped(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1, blk_check_fn fn) {
    return check_file(filename, offset, bufsize, crcp, nov1, fn, BlkWindowPolicy::kMapAny);
}

int blk_calc_crc_file_with(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                           unsigned char *nov1, blk_check_fn fn) {
    return check_file(filename, offset, bufsize, crcp, nov1, fn, BlkWindowPolicy::kReadOnly);
}

int blk_calc_crc_own_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                          unsigned char *nov1) {
    // The running program's own file may be mapped (span_check.cpp says why).
    return check_file(filename, offset, bufsize, crcp, nov1, blkfunc,
                      BlkWindowPolicy::kMapRunningImage);
}

int blk_calc_crc_module_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1) {
    return check_file(filename, offset, bufsize, crcp, nov1, blkfunc,
                      BlkWindowPolicy::kMapRunningImage, true);
}
