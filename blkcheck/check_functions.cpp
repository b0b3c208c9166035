/*
 * Maps the names given with /c= to the three block check functions. A fixed table lists the
 * functions, and its order is the order in which they are tried when no function is named. Lookup
 * scans the table and compares names without regard to case.
 */
#include "check_functions.h"

namespace blkcheck {
namespace {

constexpr CheckFunction kFunctions[] = {
    {"crc32", crc32},
    {"chksum8", chksum8},
    {"chksum32", chksum32},
};

// Only ASCII A to Z are folded, so "CRC32" matches "crc32", but a byte above 0x7F must be
// identical; views of unequal length fail before any byte is compared.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::span<const CheckFunction> check_functions() { return kFunctions; }

const CheckFunction *find_check_function(std::string_view name) {
    for (const CheckFunction &f : kFunctions) {
        if (equal_ignoring_case(name, f.name)) {
            // The pointer is into the static table, so it stays valid for the whole run.
            return &f;
        }
    }
    return nullptr;
}

}  // namespace blkcheck
