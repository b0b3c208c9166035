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

}  // namespace morvex_fuzz

#endif
