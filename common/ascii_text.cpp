/*
 * Implements the case helpers and the bounded field copy. Each comparison passes both sides
 * through ascii_lower, so only ASCII letters match across case.
 */
#include "common/ascii_text.h"

#include <cstring>

namespace morvex_common {

void upper_ascii(char *text) {
    for (; *text != '\0'; ++text) {
        *text = ascii_upper(*text);
    }
}

void lower_ascii(char *text) {
    for (; *text != '\0'; ++text) {
        *text = ascii_lower(*text);
    }
}

// The size test comes first so that substr stays inside text: text "AB" with prefix "abc" is false
// without comparing.
bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignore_case(text.substr(0, prefix.size()), prefix);
}

bool equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

void copy_field(char *dst, std::size_t size, const char *src) {
    if (size == 0) {
        return;
    }
    // strnlen stops at size - 1 characters, so dst[n] is always in bounds; size 0 writes nothing,
    // not even a terminator.
    const std::size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace morvex_common
