/*
 * Holds the three block functions in a fixed table, which is also the order the tools try them in,
 * and looks one up by name without regard to case.
 */
#include "common/block_functions.h"

#include "common/ascii_text.h"

namespace morvex_common {
namespace {

constexpr BlockFunction kBlockFunctions[] = {
    {"crc32", crc32},
    {"chksum8", chksum8},
    {"chksum32", chksum32},
};

}  // namespace

std::span<const BlockFunction> block_functions() { return kBlockFunctions; }

const BlockFunction *find_block_function(std::string_view name) {
    for (const BlockFunction &f : kBlockFunctions) {
        if (equal_ignore_case(name, f.name)) {
            // A pointer into the static table, so callers may compare functions by address.
            return &f;
        }
    }
    return nullptr;
}

}  // namespace morvex_common
