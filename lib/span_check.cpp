// The file check's fast path: the full blocks in long runs, from large reads
// or, for the running program's own file, from a mapping (see span_check.h),
// or from a short file that the file check has read whole.
//
// Where a mapping is safe, and what a window holds: window_source.h.
#include "span_check.h"

#include <stdlib.h>
#include <string.h>

#include "record_layout.h"
#include "window_source.h"

namespace {

constexpr int32_t kBlock = blk_layout::kBlockSize;
constexpr int32_t kZeroLen = blk_layout::kZeroedBytes;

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
    static int32_t max_chunk(int32_t unit) { return INT32_MAX / unit * unit; }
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
        const int32_t chunk = source.max_chunk(kBlock);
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
    BlkWindowSource source(f, layout.fsiz, policy);
    check_spans(source, layout, fn, crc, status);
    return true;
}

bool blk_check_file_in_spans(BlkCheckFile &file, const BlkBlockLayout &layout, blk_check_fn fn,
                             uint32_t *crc, int *status) {
    if (!blk_is_builtin_function(fn)) {
        return false;
    }
    BlkWindowSource source(file, layout.fsiz);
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
