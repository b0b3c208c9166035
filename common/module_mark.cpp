#include "common/module_mark.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "common/tool_file_check.h"
#include "host/tools/mapping_guard.h"
#include "lib/window_source.h"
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

namespace {

constexpr size_t kBlockStarts = 64;  // starts looked at together

#if defined(__GNUC__)
// Sixteen bytes compared at once, as four 32-bit words, in whatever vector
// registers the target has (plain integers where it has none).
using Words = uint32_t __attribute__((vector_size(16)));

// Whether one of the kBlockStarts words at names (4 bytes apart) is key.
bool block_holds(const unsigned char *names, uint32_t key) {
    // Vectors stay inside this function: passing them by value would depend
    // on the target's vector registers (32-bit x86 may have none).
    const Words keys = {key, key, key, key};
    Words any = {};
    for (size_t j = 0; j < 4 * kBlockStarts; j += sizeof(Words)) {
        Words words;
        std::memcpy(&words, names + j, sizeof words);
        any |= reinterpret_cast<Words>(words == keys);
    }
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}
#else
bool block_holds(const unsigned char *names, uint32_t key) {
    uint32_t any = 0;
    for (size_t j = 0; j < kBlockStarts; ++j) {
        uint32_t word = 0;
        std::memcpy(&word, names + 4 * j, sizeof word);
        any |= static_cast<uint32_t>(word == key);
    }
    return any != 0;
}
#endif

// Every 4-aligned note start in [first, last] of the bytes at p (p stands for
// file offset first, a multiple of 4); last + kMarkNoteSize bytes are there.
// Looks closely only where a block of starts holds the name's first four
// characters at the name's place.
void scan_starts(const unsigned char *p, size_t count, ModuleMark &mark) {
    uint32_t key = 0;
    const unsigned char name[4] = {'M', 'o', 'r', 'v'};
    std::memcpy(&key, name, sizeof key);
    size_t k = 0;
    for (; k + kBlockStarts <= count; k += kBlockStarts) {
        if (block_holds(p + 4 * k + kHeaderSize, key)) {
            for (size_t j = 0; j < kBlockStarts; ++j) {
                (void)read_mark_note(p + 4 * (k + j), mark);
            }
        }
    }
    for (; k < count; ++k) {
        (void)read_mark_note(p + 4 * k, mark);
    }
}

}  // namespace

void MarkScanner::feed(const unsigned char *bytes, int32_t pos, int32_t n) {
    if (n < static_cast<int32_t>(kMarkNoteSize)) {
        return;
    }
    const int32_t last = pos + n - static_cast<int32_t>(kMarkNoteSize);
    const int32_t aligned = (pos + 3) / 4 * 4;
    const int32_t first = std::max(next_, aligned);
    if (first > last) {
        return;
    }
    const int32_t count = (last - first) / 4 + 1;
    scan_starts(bytes + (first - pos), static_cast<size_t>(count), mark_);
    next_ = first + 4 * count;
}

bool scan_module_mark(FILE *f, int32_t length, ModuleMark &mark) {
    static_assert(sizeof(blk_mark_note) == kMarkNoteSize, "a note is 32 bytes");
    if (length < 0) {
        return false;
    }
    // Runs from a mapping where the mapping guard makes that safe, else
    // read; a run ends where the next begins less the bytes of a note, so
    // that no note is missed between two.
    BlkWindowSource source(f, length, tool_window_policy());
    MarkScanner scanner;
    const mapping_guard::Armed armed;
    const int32_t last_start = length - static_cast<int32_t>(kMarkNoteSize);
    while (scanner.next() <= last_start) {
        const int32_t pos = scanner.next();
        int32_t want = std::min(source.max_chunk(4), length - pos);
        int32_t got = 0;
        const unsigned char *run = source.get(pos, &want, &got);
        if (got < want || armed.faulted()) {
            return false;
        }
        scanner.feed(run, pos, got);
    }
    if (armed.faulted()) {
        return false;
    }
    mark = scanner.mark();
    return true;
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
