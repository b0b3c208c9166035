// Files with a check record at a chosen offset, stored the way the brander
// stores it: record with value 0, value computed by the library, rewritten.
#ifndef MORVEX_TESTS_RECORD_FIXTURE_H
#define MORVEX_TESTS_RECORD_FIXTURE_H

#include <cstdint>
#include <string>

#include "temp_dir.h"

namespace morvex_test {

// Writes the record for a file of bytes.size() bytes at offset into bytes.
void put_record(Bytes &bytes, uint32_t offset, uint32_t crc);

// Brands the file at path in place with the block function that blkfunc
// points to: record with value 0, then the value calc_crc_file computes.
// Returns the stored value.
uint32_t brand_file(const std::string &path, uint32_t offset);

}  // namespace morvex_test

#endif
