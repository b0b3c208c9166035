// ASCII text helpers shared by the tools: letter case and bounded copies into
// fixed-size character fields.  Only the ASCII letters change case; every
// other byte stays as it is, whatever the host's locale.
#ifndef MORVEX_COMMON_ASCII_TEXT_H
#define MORVEX_COMMON_ASCII_TEXT_H

#include <cstddef>
#include <string_view>

namespace morvex_common {

constexpr char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper-cases (lower-cases) a terminated text in place.
void upper_ascii(char *text);
void lower_ascii(char *text);

// True when text begins with prefix, letters compared without regard to case.
bool starts_with_ignore_case(std::string_view text, std::string_view prefix);

// True when a and b are equal, letters compared without regard to case.
bool equal_ignore_case(std::string_view a, std::string_view b);

// Copies at most size - 1 characters of src into dst and terminates it.
void copy_field(char *dst, std::size_t size, const char *src);

}  // namespace morvex_common

#endif
