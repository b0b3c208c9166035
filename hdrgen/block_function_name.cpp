/*
 * Checks that the block check function's name can stand in C source as an identifier, and prints
 * an error line when it cannot.
 */
#include "hdrgen/block_function_name.h"

#include <cstdio>

namespace hdrgen {
namespace {

bool is_letter_or_underscore(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_c_identifier(const char *name) {
    // An empty name fails here, because its first character is the terminator.
    if (!is_letter_or_underscore(name[0])) {
        return false;
    }
    for (const char *p = name + 1; *p != '\0'; ++p) {
        // Only ASCII letters, digits and underscore pass, so "crc-16" fails at '-'.
        if (!is_letter_or_underscore(*p) && !is_digit(*p)) {
            return false;
        }
    }
    return true;
}

bool check_block_function(const Settings &s) {
    if (is_c_identifier(s.blkfunction)) {
        return true;
    }
    std::printf("Error, block check function name \"%s\" is not a C identifier \n", s.blkfunction);
    return false;
}

}  // namespace hdrgen
