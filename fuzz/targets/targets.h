// The fuzz targets' checks, shared by the fuzzers and by the ordinary test
// that replays the kept inputs.  Each takes one input and returns nullptr
// when every property held, otherwise a description of the first failure.
#ifndef MORVEX_FUZZ_TARGETS_H
#define MORVEX_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>

namespace morvex_fuzz {

// File bytes with a chosen offset, block function and record through
// calc_crc_file and morvex, against the reference check.
const char *file_check_one(const uint8_t *data, size_t size);

// File bytes and a signature of 8 to 42 characters, planted around chunk
// boundaries, through scan_buffer and find_signature, against a plain count.
const char *signature_search_one(const uint8_t *data, size_t size);

// Arrays and user data through check_sig_array and add_user_data.
const char *sig_array_one(const uint8_t *data, size_t size);

// Files with and without a planted array never branded, across the first
// read's end, through the search for such arrays, against a direct reading.
const char *unbranded_search_one(const uint8_t *data, size_t size);

// Argument vectors through the brander's and the header generator's
// command lines (and, for an accepted one, the header text).
const char *davod_args_one(const uint8_t *data, size_t size);
const char *hdrgen_args_one(const uint8_t *data, size_t size);

// Files, branded, changed, cut, extended or as given, through blkcheck's
// record scan (at any read size) and its verdict, against a direct reading
// and the reference check.
const char *blkcheck_scan_one(const uint8_t *data, size_t size);

// ELF, PE and other files, whole, cut or with lying headers, through the
// reading of an object's mark, the exact-fit scan and the tree rule, against
// a direct reading of every position.
const char *object_mark_one(const uint8_t *data, size_t size);

}  // namespace morvex_fuzz

#endif
