/*
 * Bounded field copies and case changes that touch only the 26 ASCII letters, leaving every other
 * byte, those above 127 included, as it is.
 */
#include "text_fields.h"

#include <cstring>

namespace {

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void copy_field(char *dst, size_t size, const char *src) {
    if (size == 0) {
        return;
    }
    // strnlen stops at size - 1, so a long src is cut: size 4 and "ABCDE" give "ABC" and the
    // terminator.
    const size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void upper_ascii(char *text) {
    for (; *text != '\0'; ++text) {
        *text = to_upper(*text);
    }
}

void lower_ascii(char *text) {
    for (; *text != '\0'; ++text) {
        *text = to_lower(*text);
    }
}

bool starts_with_ignore_case(const char *text, const char *name) {
    for (; *name != '\0'; ++text, ++name) {
        if (to_upper(*text) != to_upper(*name)) {
            return false;  // also at the end of text, since *name is not 0
        }
    }
    // Reached once all of name matched, so an empty name matches any text.
    return true;
}
