// The library's block check functions by the names that the tools' "/c="
// switches take.
#ifndef MORVEX_COMMON_BLOCK_FUNCTIONS_H
#define MORVEX_COMMON_BLOCK_FUNCTIONS_H

#include <span>
#include <string_view>

#include "morvex.h"

namespace morvex_common {

struct BlockFunction {
    const char *name;
    blk_check_fn fn;
};

// crc32, chksum8, chksum32, in this order.
std::span<const BlockFunction> block_functions();

// The function of that name, letters matched without regard to case;
// nullptr when there is none.
const BlockFunction *find_block_function(std::string_view name);

}  // namespace morvex_common

#endif
