// The file check: re-read a file, recompute its check value with the block
// check function behind blkfunc and compare it with the stored record.
//
// The file is consumed strictly in sequence, cut into blocks as
// record_layout.h describes; stored check values depend on exactly this
// cutting, so it must not change.  For the library's own block check
// functions the same value is computed over long runs of blocks instead
// (span_check.h).
#include <stdlib.h>
#include <string.h>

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

// 32-bit two's complement addition, as the record's fields wrap.
int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool read_exact(void *buf, size_t len, FILE *f) { return len == 0 || fread(buf, 1, len, f) == len; }

}  // namespace

extern "C" int32_t blk_fsize(FILE *fptr) {
    const long current = ftell(fptr);
    if (current == -1L) {
        return -1;
    }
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

int check_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
               unsigned char *nov1, BlkWindowPolicy windows) {
    uint32_t crc = 0xFFFFFFFFU;
    int status = BLK_OK;
    unsigned char *inovbuf = nullptr;
    char *cachebuf = nullptr;
    FILE *f = nullptr;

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
        if (setvbuf(f, cachebuf, _IOFBF, bufsize) != 0) {
            status = BLK_ERR_BUFFERING;
            break;
        }

        int32_t fpos = blk_fsize(f);
        if (!(offset > 0 && offset < fpos)) {
            status = BLK_ERR_RECORD_INFO;
            break;
        }
        if (fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
            ftell(f) != static_cast<long>(offset)) {
            status = BLK_ERR_SEEK;
            break;
        }
        if (fread(nov1, 1, BLK_RECORD_SIZE, f) != BLK_RECORD_SIZE) {
            status = BLK_ERR_READ_RECORD;
            break;
        }

        struct novblk rec;
        blk_record_decode(nov1, &rec);
        const uint32_t crc_tgt = rec.crc;
        const int32_t fsiz = blk_fsize(f);
        (void)fseek(f, 0L, SEEK_SET);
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
        if (blk_check_in_spans(f, BlkBlockLayout{fsiz, first_pt, idxbegin}, blkfunc, windows, &crc,
                               &span_status)) {
            status = span_status != BLK_OK ? span_status
                                           : (crc != crc_tgt ? BLK_ERR_CHECK_VALUE : BLK_OK);
            break;
        }

        if (!read_exact(inovbuf, static_cast<size_t>(first_pt), f)) {
            status = BLK_ERR_READ_FIRST;
            break;
        }
        crc = static_cast<uint32_t>(chkblk(reinterpret_cast<char *>(inovbuf), first_pt, crc));
        int32_t sofar = first_pt;

        while (sofar < fsiz - kBlockSize) {
            if (!read_exact(inovbuf, kBlockSize, f)) {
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
        if (rdlen < 1 || rdlen > kBlockSize ||
            !read_exact(inovbuf, static_cast<size_t>(rdlen), f)) {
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
