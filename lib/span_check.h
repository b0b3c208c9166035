// The file check's fast path for the library's own block check functions.
//
// The file check hands its block check function the file cut into a first
// block, 512-byte blocks and a final block, with the record's five bytes
// zeroed in the full block that holds it.  crc32 and chksum8 give the same
// value however their input is cut; chksum32 counts its words from the start
// of each buffer, and every full block is a whole number of words, so one
// call over any run of consecutive full blocks equals the calls block by
// block.  The start value of each call is the value the previous call
// returned, as in the block loop.  So for these three functions the full
// blocks may be handed over in long runs straight from a large read or a
// mapping; only the block that holds the record is copied, to zero it.  A
// program's own block check function is never called this way: it may
// depend on the cutting.
#ifndef MORVEX_LIB_SPAN_CHECK_H
#define MORVEX_LIB_SPAN_CHECK_H

#include <stdint.h>
#include <stdio.h>

#include "morvex.h"
#include "window_policy.h"

class BlkCheckFile;  // host/library/check_file.h

// How the file check cuts a file: all from the file's record.
struct BlkBlockLayout {
    int32_t fsiz;      // the file's length
    int32_t first_pt;  // length of the first block, 0 to 514
    int32_t idxbegin;  // offset of the record
};

// Whether fn is crc32, chksum8 or chksum32.
bool blk_is_builtin_function(blk_check_fn fn);

// Computes the check value of f's file as the block loop would, from *crc,
// reading the file at offsets and leaving the stream's position undefined.
// Returns false, having read nothing, where fn is not one of the three.
// Otherwise *status is BLK_OK, or BLK_ERR_READ_FIRST, _BLOCK or _LAST for a
// first, full or final block that the file no longer holds in full (the
// value then covers the blocks before it), as for the block loop.
bool blk_check_in_spans(FILE *f, const BlkBlockLayout &layout, blk_check_fn fn,
                        BlkWindowPolicy policy, uint32_t *crc, int *status);

// The same, reading file at offsets (never mapping it).
bool blk_check_file_in_spans(BlkCheckFile &file, const BlkBlockLayout &layout, blk_check_fn fn,
                             uint32_t *crc, int *status);

// The same over the file's layout.fsiz bytes, all of them already in memory
// (read in one piece, so nothing is copied but the record's block).
bool blk_check_bytes_in_spans(const unsigned char *bytes, const BlkBlockLayout &layout,
                              blk_check_fn fn, uint32_t *crc, int *status);

#endif
