/*
 * In-place edits that shorten text by writing a terminator, or by moving the tail left with
 * memmove, which allows the overlapping copy.
 */
#include "hdrgen/text_trim.h"

#include <cstring>

namespace hdrgen {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

char *trim(char *str) {
    std::size_t n = std::strlen(str);
    while (n > 0 && is_blank(str[n - 1])) {
        --n;
    }
    // On all-blank text n falls to 0 and the text becomes empty.
    str[n] = '\0';
    return str;
}

char *ltrim(char *str) {
    std::size_t skip = 0;
    while (is_blank(str[skip])) {
        ++skip;
    }
    if (skip > 0) {
        std::memmove(str, str + skip, std::strlen(str + skip) + 1);
    }
    return str;
}

char *alltrim(char *str) { return ltrim(trim(str)); }

void delete_ch(char *str) { std::memmove(str, str + 1, std::strlen(str + 1) + 1); }

}  // namespace hdrgen
