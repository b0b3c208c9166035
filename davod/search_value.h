// The check value of the target taken in the search's pass, so that a
// branding need not read the whole file once more before it writes the value.
//
// The search reads every byte of the target in order; for a block function
// whose value does not depend on how its input is cut, the value of the
// whole file as it is then is kept on the way.  Branding changes only the
// bytes of the signature array (the record, the user area), and the check
// reads the record's first five bytes as zero; the value of the file as it
// will be checked follows from the value seen, the array's bytes before and
// after, and the number of bytes after the array:
//   - crc32 (no preset, no final inversion) is linear: the values of two
//     files of one length differ by the value, with preset 0, of the bytes
//     that differ, carried through the bytes after them as through zeros;
//   - chksum8 is a sum of the bytes: the difference of the two arrays' sums.
// chksum32 sums words counted from the start of each of the check's blocks,
// which depend on where the record lies: its value is computed by a pass of
// its own, as is any value the search could not see whole.
#ifndef MORVEX_DAVOD_SEARCH_VALUE_H
#define MORVEX_DAVOD_SEARCH_VALUE_H

#include <cstdint>

#include "morvex.h"

class SearchValue {
public:
    SearchValue() = default;
    // Keeps the value for fn where that can be done, else nothing.
    explicit SearchValue(blk_check_fn fn);

    // Whether the value kept is fn's, and all of it seen so far.
    bool kept(blk_check_fn fn) const { return fn_ != nullptr && fn == fn_ && !lost_; }

    // The bytes from pos, n of them, in the order the search reads them; the
    // ones already seen are skipped.  A part left out leaves no value.
    void feed(const unsigned char *bytes, int32_t pos, int32_t n);

    // The check value of the file, of length bytes, once its bytes from
    // offset, k of them, have changed from before to after: after with its
    // first five bytes read as zero, as the check reads the record in a full
    // block.  False where the search did not see exactly length bytes, or
    // fn is not the function whose value it kept.
    bool value_after(blk_check_fn fn, int32_t length, int32_t offset, const unsigned char *before,
                     const unsigned char *after, int32_t k, uint32_t *value) const;

private:
    blk_check_fn fn_ = nullptr;
    uint32_t value_ = 0xFFFFFFFFU;  // the file check's preset
    int32_t seen_ = 0;              // bytes 0 .. seen_ are in value_
    bool lost_ = false;
};

// v carried through n zero bytes by crc32, as the check carries its register:
// crc32 over n zeros from v, less what it gives from 0.
uint32_t crc32_through_zeros(uint32_t v, int64_t n);

#endif
