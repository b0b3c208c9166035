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

// One note of the module's mark (see morvex.h) as a module of that byte order
// carries it; namesz and name can be made wrong.
Bytes mark_note(uint32_t type, const char *desc, bool big_endian = false, uint32_t namesz = 7,
                const char *name = "Morvex");

}  // namespace morvex_test

#endif
