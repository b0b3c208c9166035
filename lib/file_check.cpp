// The file check: re-read a file, recompute its check value with the block
// check function behind blkfunc and compare it with the stored record.
//
// The file is consumed strictly in sequence as one first block of first_pt
// bytes (0 to 514), then full blocks of 512 bytes, then a final block of 1 to
// 512 bytes.  first_pt is chosen so that the record always starts 253 to 256
// bytes into its block; in a full block the five bytes from the record's start
// (the stored value and the low byte of fsize) are read as zero.  Stored check
// values depend on exactly this cutting, so it must not change.  For the
// library's own block check functions the same value is computed over long
// runs of blocks instead (span_check.h).
#include <stdlib.h>
#include <string.h>

#include "byte_order.h"
#include "morvex.h"
#include "span_check.h"

namespace {

constexpr int kBlock = 512;
constexpr int kBlockBuffer = kBlock + 4;
constexpr int32_t kZeroLen = 4;
constexpr uint16_t kMinStreamBuffer = 512;
constexpr uint16_t kMaxStreamBuffer = 30000;
// Records below this offset have no valid block layout (the first block
// would need a negative length).
constexpr int32_t kMinRecordOffset = 256;

// 32-bit two's complement addition, as the record's fields wrap.
int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool read_exact(void *buf, size_t len, FILE *f) {
    return len == 0 || fread(buf, 1, len, f) == len;
}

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
    int status = 0;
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
            status = 1;
            break;
        }
        f = fopen(filename, "rb");
        if (f == nullptr) {
            status = 2;
            break;
        }
        cachebuf = static_cast<char *>(malloc(bufsize));
        if (cachebuf == nullptr) {
            status = 3;
            break;
        }
        if (setvbuf(f, cachebuf, _IOFBF, bufsize) != 0) {
            status = 4;
            break;
        }

        int32_t fpos = blk_fsize(f);
        if (!(offset > 0 && offset < fpos)) {
            status = 7;
            break;
        }
        if (fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
            ftell(f) != static_cast<long>(offset)) {
            status = 5;
            break;
        }
        if (fread(nov1, 1, BLK_RECORD_SIZE, f) != BLK_RECORD_SIZE) {
            status = 6;
            break;
        }

        struct novblk rec;
        blk_record_decode(nov1, &rec);
        const uint32_t crc_tgt = rec.crc;
        const int32_t fsiz = blk_fsize(f);
        (void)fseek(f, 0L, SEEK_SET);
        if (rec.fsize + 1U != static_cast<uint32_t>(fsiz)) {
            status = -2;
            break;
        }

        const int32_t idxbegin = rec.offset;
        const int32_t idxend = add32(idxbegin, kZeroLen);
        if (!(idxbegin >= kMinRecordOffset && idxbegin <= fsiz && idxend <= fsiz)) {
            status = 7;
            break;
        }
        const int32_t t = (idxbegin - kMinRecordOffset) % kBlock;
        const int first_pt = static_cast<int>(t + t % 4);

        int span_status = 0;
        if (blk_check_in_spans(f, BlkBlockLayout{fsiz, first_pt, idxbegin}, blkfunc, windows, &crc,
                               &span_status)) {
            status = span_status != 0 ? span_status : (crc != crc_tgt ? -1 : 0);
            break;
        }

        if (!read_exact(inovbuf, static_cast<size_t>(first_pt), f)) {
            status = 8;
            break;
        }
        crc = static_cast<uint32_t>(chkblk(reinterpret_cast<char *>(inovbuf), first_pt, crc));
        int32_t sofar = first_pt;

        while (sofar < fsiz - kBlock) {
            if (!read_exact(inovbuf, kBlock, f)) {
                status = 9;
                break;
            }
            const int32_t bufend = sofar + kBlock;
            if (sofar <= idxbegin && idxbegin <= bufend) {
                const int32_t zerobegin = idxbegin - sofar;
                const int32_t zeroend = zerobegin + kZeroLen;
                // The record always starts 253 to 256 bytes into its block;
                // the bound only guards the buffer.
                if (zeroend < kBlockBuffer) {
                    memset(inovbuf + zerobegin, 0, static_cast<size_t>(kZeroLen) + 1U);
                }
            }
            crc = static_cast<uint32_t>(chkblk(reinterpret_cast<char *>(inovbuf), kBlock, crc));
            sofar += kBlock;
        }
        if (status != 0) {
            break;
        }

        const int32_t rdlen = fsiz - sofar;
        if (rdlen < 1 || rdlen > kBlock ||
            !read_exact(inovbuf, static_cast<size_t>(rdlen), f)) {
            status = 10;
            break;
        }
        crc = static_cast<uint32_t>(
            chkblk(reinterpret_cast<char *>(inovbuf), static_cast<int>(rdlen), crc));

        if (crc != crc_tgt) {
            status = -1;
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

extern "C" int calc_crc_file(const char *filename, int32_t offset, uint16_t bufsize,
                             uint32_t *crcp, unsigned char *nov1) {
    return check_file(filename, offset, bufsize, crcp, nov1, BlkWindowPolicy::kReadOnly);
}

extern "C" int morvex(const char *filename, uint16_t bufsize) {
    const int32_t offset = static_cast<int32_t>(blk_load_le32(sig_array + 8));
    uint32_t crc = 0;
    // The running program's own file may be mapped (span_check.cpp says why).
    return check_file(filename, offset, bufsize, &crc, sig_array,
                      BlkWindowPolicy::kMapRunningImage);
}
