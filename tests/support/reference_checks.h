// Simple, exact forms of the block check functions and of the file's check
// value, kept as the reference that every faster form must equal.
#ifndef MORVEX_TESTS_REFERENCE_CHECKS_H
#define MORVEX_TESTS_REFERENCE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "morvex.h"

namespace morvex_test {

enum class Fn { crc32, chksum8, chksum32 };
inline constexpr Fn kAllFns[] = {Fn::crc32, Fn::chksum8, Fn::chksum32};
const char *fn_name(Fn fn);
// The library's function that the reference form of fn must equal.
blk_check_fn library_fn(Fn fn);

// CRC-32 register update computed bit by bit (no table).
uint32_t ref_crc32(const unsigned char *p, size_t n, uint32_t crc);
uint32_t ref_chksum8(const unsigned char *p, size_t n, uint32_t sum);
uint32_t ref_chksum32(const unsigned char *p, size_t n, uint32_t sum);
uint32_t ref_block(Fn fn, const unsigned char *p, size_t n, uint32_t value);

// The check value of a whole file whose record starts at idx (idx >= 256),
// cut into blocks as the file check cuts it.
uint32_t ref_file_value(Fn fn, const std::vector<unsigned char> &file, uint32_t idx);

// The outcome of checking a whole file against the record at the caller's
// offset, computed directly from the rules rather than block by block.
struct RefFileCheck {
    int status = 0;
    uint32_t value = 0xFFFFFFFFU;  // what the check hands back in *crcp
    size_t record_bytes = 0;       // how many record bytes the check reads
};
RefFileCheck ref_file_check(Fn fn, const std::vector<unsigned char> &file, int32_t offset);

}  // namespace morvex_test

#endif
