// The three block check functions by name, for the "/c=" switch.
#ifndef MORVEX_BLKCHECK_CHECK_FUNCTIONS_H
#define MORVEX_BLKCHECK_CHECK_FUNCTIONS_H

#include <span>
#include <string_view>

#include "morvex.h"

namespace blkcheck {

struct CheckFunction {
    const char *name;
    blk_check_fn fn;
};

// crc32, chksum8, chksum32: the order in which a file is tried when no
// function is named.
std::span<const CheckFunction> check_functions();

// The function of that name, matched without regard to case; nullptr when
// there is none.
const CheckFunction *find_check_function(std::string_view name);

}  // namespace blkcheck

#endif
