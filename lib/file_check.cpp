// The file check: re-read a file, recompute its check value with the block
// check function behind blkfunc and compare it with the stored record.
//
// The file is consumed strictly in sequence, cut into blocks as
// record_layout.h describes; stored check values depend on exactly this
// cutting, so it must not change.  For the library's own block check
// functions the same value is computed over long runs of blocks instead
// (span_check.h).
//
// A short file (up to kWholeFile bytes) is read whole, with one read, and
// checked from memory: a program's check of its own file at start-up then
// costs an open, a size, one read and a close.  Where that buffer cannot be
// had, or the file no longer holds the length just measured, the file is
// read through the stream as any longer file is; the statuses are the same
// either way, as the whole read is the same sequence of reads done at once.
#include <stdlib.h>
#include <string.h>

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
// Files up to this length are read whole (no more memory than the large
// reads of a longer file take, span_check.cpp).
constexpr int32_t kWholeFile = 256 * 1024;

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

// The length of f's file, as blk_fsize measures it: one call where the host
// can tell a regular file's length without the stream.
int32_t file_length(FILE *f) {
    int64_t size = 0;
    if (blk_host_regular_size(f, &size)) {
        return size >= 0 && size <= static_cast<int64_t>(INT32_MAX) ? static_cast<int32_t>(size)
                                                                    : -1;
    }
    return blk_fsize(f);
}

// The whole of a file of fsiz bytes (1 to kWholeFile), read at once; nullptr
// where it is longer, there is no memory for it or the file does not hold
// fsiz bytes now (a file that changes is then read through the stream as it
// is by then).
unsigned char *read_whole(FILE *f, int32_t fsiz) {
    if (fsiz > kWholeFile) {
        return nullptr;
    }
    auto *bytes = static_cast<unsigned char *>(malloc(static_cast<size_t>(fsiz)));
    if (bytes != nullptr && blk_host_read_at(f, 0, bytes, static_cast<size_t>(fsiz)) != fsiz) {
        free(bytes);
        bytes = nullptr;
    }
    return bytes;
}

int check_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
               unsigned char *nov1, BlkWindowPolicy windows) {
    uint32_t crc = 0xFFFFFFFFU;
    int status = BLK_OK;
    unsigned char *inovbuf = nullptr;
    char *cachebuf = nullptr;
    FILE *f = nullptr;
    unsigned char *whole = nullptr;

    if (bufsize < kMinStreamBuffer) {
        bufsize = kMinStreamBuffer;
    } else if (bufsize > kMaxStreamBuffer) {
        bufsize = kMaxStreamBuffer;
    }

    do {
        inovbuf = static_cast<unsigned char *>(calloc(kBlockBuffer, 1));
        if (inovbuf == nullptr) {
            status = BLK_ERR_NO_MEMORY;
            break;
        }
        f = fopen(filename, "rb");
        if (f == nullptr) {
            status = BLK_ERR_OPEN;
            break;
        }
        cachebuf = static_cast<char *>(malloc(bufsize));
        if (cachebuf == nullptr) {
            status = BLK_ERR_NO_BUFFER;
            break;
        }
        // Refused only for a bad mode or a stream already used; neither
        // can happen here.
        if (setvbuf(f, cachebuf, _IOFBF, bufsize) != 0) {
            status = BLK_ERR_BUFFERING;
            break;
        }

        const int32_t fpos = file_length(f);
        if (!(offset > 0 && offset < fpos)) {
            status = BLK_ERR_RECORD_INFO;
            break;
        }
        whole = read_whole(f, fpos);
        int32_t fsiz = fpos;
        if (whole != nullptr) {
            // As a read of the record through the stream: what the file
            // holds of it, and a short read where that is not all of it.
            const int32_t held = fpos - offset < BLK_RECORD_SIZE ? fpos - offset : BLK_RECORD_SIZE;
            memcpy(nov1, whole + offset, static_cast<size_t>(held));
            if (held != BLK_RECORD_SIZE) {
                status = BLK_ERR_READ_RECORD;
                break;
            }
        } else {
            // offset lies inside the file just measured: only a failing
            // device refuses to go there.
            if (fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
                ftell(f) != static_cast<long>(offset)) {
                status = BLK_ERR_SEEK;
                break;
            }
            if (fread(nov1, 1, BLK_RECORD_SIZE, f) != BLK_RECORD_SIZE) {
                status = BLK_ERR_READ_RECORD;
                break;
            }
            fsiz = file_length(f);
            (void)fseek(f, 0L, SEEK_SET);
        }

        struct novblk rec;
        blk_record_decode(nov1, &rec);
        const uint32_t crc_tgt = rec.crc;
        if (rec.fsize + 1U != static_cast<uint32_t>(fsiz)) {
            status = BLK_ERR_FILE_SIZE;
            break;
        }

        const int32_t idxbegin = rec.offset;
        const int32_t idxend = add32(idxbegin, kLastZeroedByte);
        if (!(idxbegin >= kMinRecordOffset && idxbegin <= fsiz && idxend <= fsiz)) {
            status = BLK_ERR_RECORD_INFO;
            break;
        }
        const int first_pt = static_cast<int>(blk_layout::first_block_length(idxbegin));

        int span_status = BLK_OK;
        const BlkBlockLayout layout{fsiz, first_pt, idxbegin};
        if (whole != nullptr
                ? blk_check_bytes_in_spans(whole, layout, blkfunc, &crc, &span_status)
                : blk_check_in_spans(f, layout, blkfunc, windows, &crc, &span_status)) {
            status = span_status != BLK_OK ? span_status
                                           : (crc != crc_tgt ? BLK_ERR_CHECK_VALUE : BLK_OK);
            break;
        }

        // The reads below fail only on a file shortened since it was measured
        // (or a failing device); ChangingFile.EveryCheckEndsWithAStatus meets
        // them when its timing allows, no test can arrange one for sure.
        BlockBytes bytes = whole != nullptr ? BlockBytes(whole, fsiz) : BlockBytes(f);
        if (!bytes.read(inovbuf, first_pt)) {
            status = BLK_ERR_READ_FIRST;
            break;
        }
        crc = static_cast<uint32_t>(chkblk(reinterpret_cast<char *>(inovbuf), first_pt, crc));
        int32_t sofar = first_pt;

        while (sofar < fsiz - kBlockSize) {
            if (!bytes.read(inovbuf, kBlockSize)) {
                status = BLK_ERR_READ_BLOCK;
                break;
            }
            const int32_t bufend = sofar + kBlockSize;
            if (sofar <= idxbegin && idxbegin <= bufend) {
                const int32_t zerobegin = idxbegin - sofar;
                const int32_t zeroend = zerobegin + kLastZeroedByte;
                // The record always lies well inside its block
                // (record_start_in_block); the bound only guards the buffer.
                if (zeroend < kBlockBuffer) {
                    memset(inovbuf + zerobegin, 0, static_cast<size_t>(kZeroedBytes));
                }
            }
            crc = static_cast<uint32_t>(chkblk(reinterpret_cast<char *>(inovbuf), kBlockSize, crc));
            sofar += kBlockSize;
        }
        if (status != BLK_OK) {
            break;
        }

        const int32_t rdlen = fsiz - sofar;
        if (rdlen < 1 || rdlen > kBlockSize || !bytes.read(inovbuf, rdlen)) {
            status = BLK_ERR_READ_LAST;
            break;
        }
        crc = static_cast<uint32_t>(
            chkblk(reinterpret_cast<char *>(inovbuf), static_cast<int>(rdlen), crc));

        if (crc != crc_tgt) {
            status = BLK_ERR_CHECK_VALUE;
        }
    } while (false);

    // The stream is closed before the buffer it uses is freed.
    if (f != nullptr) {
        (void)fclose(f);
    }
    free(whole);
    free(inovbuf);
    free(cachebuf);
    *crcp = crc;
    return status;
}

}  // namespace

extern "C" int calc_crc_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1) {
    return check_file(filename, offset, bufsize, crcp, nov1, BlkWindowPolicy::kReadOnly);
}

int blk_calc_crc_file_mapped(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1) {
    return check_file(filename, offset, bufsize, crcp, nov1, BlkWindowPolicy::kMapAny);
}

int blk_calc_crc_own_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                          unsigned char *nov1) {
    // The running program's own file may be mapped (span_check.cpp says why).
    return check_file(filename, offset, bufsize, crcp, nov1, BlkWindowPolicy::kMapRunningImage);
}
