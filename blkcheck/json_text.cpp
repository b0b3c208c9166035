#include "blkcheck/json_text.h"

#include <cstdint>
#include <cstdio>

namespace blkcheck {
namespace {

void append_escape(std::string &out, unsigned value) {
    char text[8];
    (void)snprintf(text, sizeof text, "\\u%04x", value);
    out += text;
}

// Length of the valid UTF-8 sequence at the start of s, or 0: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
size_t utf8_length(std::string_view s) {
    // The caller passes a non-empty view starting at a byte of 0x80 or above, so s[0] is in range;
    // 0x80 to 0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 to 0xFF take the else
    // branch and give 0.
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t n = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, min = 0x80, cp = b0 & 0x1FU;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, min = 0x800, cp = b0 & 0x0FU;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, min = 0x10000, cp = b0 & 0x07U;
    } else {
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0U) != 0x80U) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3FU);
    }
    // Example: E0 80 80 decodes to 0, below min 0x800, so the overlong form is refused; ED A0 80
    // decodes to 0xD800, a surrogate, and is refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = utf8_length(text.substr(i));
            if (n == 0) {
                // Only the one bad byte is consumed, so a valid sequence starting at the next byte
                // is still copied whole.
                append_escape(out, 0xDC00U | c);
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            append_escape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace blkcheck
