// Where the check record and the signature array lie in a file, and how the
// file check cuts the file into blocks.  The file check reads these rules;
// the tools that write, search and find records use the same names, so the
// layout is stated once.  Stored check values depend on exactly these rules.
//
// The signature array: the signature's characters, a zero byte, the array's
// size (two bytes, high byte first), the user-data flag, the version, then
// zeros.  Branding writes the 16-byte check record over the array's first
// bytes; the user area follows the record.
//
// The file check reads one first block of first_block_length(offset) bytes (0
// to 514), then full blocks of kBlockSize bytes, then a final block of 1 to
// kBlockSize bytes.  The first block's length puts the record
// record_start_in_block(offset) bytes (253 to 256) into its block.  In a full
// block the kZeroedBytes bytes from the record's start (the stored value and
// the low byte of fsize) are read as zero; in the final block nothing is.
#ifndef MORVEX_LIB_RECORD_LAYOUT_H
#define MORVEX_LIB_RECORD_LAYOUT_H

#include <stdint.h>

#include "byte_order.h"

namespace blk_layout {

// Lowest file offset of a record that the file check accepts: below it the
// first block would need a negative length.
constexpr int32_t kMinRecordOffset = 256;
// Length of every block but the first and the last.
constexpr int32_t kBlockSize = 512;
// Bytes read as zero from the record's start, and the index of the last of
// them counted from the record's start.
constexpr int32_t kZeroedBytes = 5;
constexpr int32_t kLastZeroedByte = kZeroedBytes - 1;

// Place of the record's offset field within the record.
constexpr int kRecordOffsetField = 8;

// Bytes of the array header after the signature's characters: the
// terminator, the two size bytes, the flag and the version.
constexpr int kArrayHeaderExtra = 5;
// Bytes read at the array's offset to take its header; the longest
// signature's header lies within them.
constexpr int kArrayHeaderRead = 60;
// Version byte of the arrays that hdrgen writes.
constexpr unsigned char kArrayVersion = 20;
// Lengths of the signatures that hdrgen accepts, and the largest user area
// it reserves.
constexpr int kMinSignatureLength = 8;
constexpr int kMaxSignatureLength = 40;
constexpr int kMaxUserDataSize = 31000;
// Largest signature array a file may carry: its size field is read as a
// signed 16-bit count and must stay positive.
constexpr int kMaxArraySize = 32767;

// The record's position in the cutting: (offset - 256) mod 512.
constexpr int32_t block_phase(int32_t offset) { return (offset - kMinRecordOffset) % kBlockSize; }

// Length of the first block for a record at offset (256 or more).
constexpr int32_t first_block_length(int32_t offset) {
    const int32_t t = block_phase(offset);
    return t + t % 4;
}

// Bytes from the start of the record's block to the record (253 to 256).
constexpr int32_t record_start_in_block(int32_t offset) {
    return kMinRecordOffset - block_phase(offset) % 4;
}

// Bytes from the record's start to the end of its block (256 to 259).
constexpr int32_t record_block_tail(int32_t offset) {
    return kBlockSize - record_start_in_block(offset);
}

// True when the record's block ends before the end of a file of length
// bytes, so that the record's stored value is read as zero.
constexpr bool record_block_is_full(int32_t length, int32_t offset) {
    return length - offset > record_block_tail(offset);
}

// The record's offset field, from its 16 bytes.
inline int32_t record_offset_field(const unsigned char *record) {
    return static_cast<int32_t>(blk_load_le32(record + kRecordOffsetField));
}

// Length of the array header for a signature of siglen characters; also the
// smallest array that holds it.
constexpr int array_header_length(int siglen) { return siglen + kArrayHeaderExtra; }

// The header fields after the signature's characters and terminator.
inline uint16_t array_size_field(const unsigned char *array, int siglen) {
    return static_cast<uint16_t>((array[siglen + 1] << 8) | array[siglen + 2]);
}

inline unsigned char array_flag_field(const unsigned char *array, int siglen) {
    return array[siglen + 3];
}

// Writes the size, the flag and the version after the terminator.
inline void put_array_fields(unsigned char *array, int siglen, uint16_t size, unsigned char flag) {
    array[siglen + 1] = static_cast<unsigned char>(size >> 8);
    array[siglen + 2] = static_cast<unsigned char>(size & 0xFFU);
    array[siglen + 3] = flag;
    array[siglen + 4] = kArrayVersion;
}

}  // namespace blk_layout

#endif
