#include "common/module_mark.h"

#include <cstring>
#include <span>
#include <vector>

#include "morvex.h"

namespace morvex_common {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kNameSize = 8;
constexpr size_t kDescSize = 12;
constexpr uint32_t kNameLength = 7;

uint32_t load32(const unsigned char *p, bool big_endian) {
    if (big_endian) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool header_fits(const unsigned char *p, bool big_endian, uint32_t *type) {
    if (load32(p, big_endian) != kNameLength || load32(p + 4, big_endian) != kDescSize) {
        return false;
    }
    *type = load32(p + 8, big_endian);
    return true;
}

// True when desc holds exactly text followed by zeros.
bool desc_is(const unsigned char *desc, const char *text) {
    const size_t n = std::strlen(text);
    if (std::memcmp(desc, text, n) != 0) {
        return false;
    }
    for (size_t i = n; i < kDescSize; ++i) {
        if (desc[i] != 0) {
            return false;
        }
    }
    return true;
}

// The index in block_functions() of the function desc names, or -1.
int desc_function(const unsigned char *desc) {
    const auto functions = block_functions();
    for (size_t i = 0; i < functions.size(); ++i) {
        if (desc_is(desc, functions[i].name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool single_bit(uint8_t bits) { return bits != 0 && (bits & (bits - 1U)) == 0; }

const BlockFunction *function_of_bit(uint8_t bit) {
    const auto functions = block_functions();
    for (size_t i = 0; i < functions.size(); ++i) {
        if (bit == (1U << i)) {
            return &functions[i];
        }
    }
    return nullptr;
}

}  // namespace

bool read_mark_note(const unsigned char *p, ModuleMark &mark) {
    // The name is tested by its characters, so that this program's own bytes
    // hold no 8-byte run that equals a note's name.
    const unsigned char *name = p + kHeaderSize;
    if (name[0] != 'M' || name[1] != 'o' || name[2] != 'r' || name[3] != 'v' || name[4] != 'e' ||
        name[5] != 'x' || name[6] != 0 || name[7] != 0) {
        return false;
    }
    uint32_t type = 0;
    if (!header_fits(p, false, &type) && !header_fits(p, true, &type)) {
        return false;
    }
    const unsigned char *desc = name + kNameSize;
    if (type == BLK_MARK_CHECK_CODE) {
        if (!desc_is(desc, "morvex")) {
            return false;
        }
        mark.check_code = true;
        return true;
    }
    if (type != BLK_MARK_FUNCTION_LINKED && type != BLK_MARK_FUNCTION_CHOSEN) {
        return false;
    }
    const int index = desc_function(desc);
    if (index < 0) {
        return false;
    }
    const auto bit = static_cast<uint8_t>(1U << index);
    if (type == BLK_MARK_FUNCTION_CHOSEN) {
        mark.chosen |= bit;
    } else {
        mark.linked |= bit;
    }
    return true;
}

bool scan_module_mark(FILE *f, ModuleMark &mark, size_t chunk) {
    static_assert(sizeof(blk_mark_note) == kMarkNoteSize, "a note is 32 bytes");
    constexpr size_t kCarry = kMarkNoteSize - 1;
    std::vector<unsigned char> buf(chunk + kCarry);
    size_t have = 0;  // bytes in buf
    for (;;) {
        const size_t n = std::fread(buf.data() + have, 1, buf.size() - have, f);
        have += n;
        if (have >= kMarkNoteSize) {
            // Every note's name begins with 'M' kHeaderSize bytes in.
            const size_t last = have - kMarkNoteSize;  // last note start
            const unsigned char *base = buf.data();
            size_t i = 0;
            while (i <= last) {
                const void *hit = std::memchr(base + i + kHeaderSize, 'M', last - i + 1);
                if (hit == nullptr) {
                    break;
                }
                i = static_cast<size_t>(static_cast<const unsigned char *>(hit) - base) -
                    kHeaderSize;
                (void)read_mark_note(base + i, mark);
                ++i;
            }
        }
        if (n == 0) {
            return std::ferror(f) == 0;
        }
        // Note starts in the carried bytes were incomplete this time.
        const size_t keep = have < kCarry ? have : kCarry;
        std::memmove(buf.data(), buf.data() + have - keep, keep);
        have = keep;
    }
}

MarkedFunction marked_function(const ModuleMark &mark) {
    const uint8_t bits = mark.chosen != 0 ? mark.chosen : mark.linked;
    if (bits == 0) {
        return {};
    }
    if (single_bit(bits)) {
        return {MarkReading::kOne, function_of_bit(bits), bits};
    }
    return {MarkReading::kAmbiguous, nullptr, bits};
}

std::string function_names(uint8_t bits) {
    std::string out;
    const auto functions = block_functions();
    for (size_t i = 0; i < functions.size(); ++i) {
        if ((bits & (1U << i)) != 0) {
            out += out.empty() ? "" : " or ";
            out += functions[i].name;
        }
    }
    return out;
}

uint8_t function_bit(const BlockFunction *function) {
    const auto functions = block_functions();
    for (size_t i = 0; i < functions.size(); ++i) {
        if (&functions[i] == function) {
            return static_cast<uint8_t>(1U << i);
        }
    }
    return 0;
}

}  // namespace morvex_common
