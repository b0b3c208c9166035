/*
 * Builds small test executables in memory: random bytes with everything before kObjectFreeAt
 * zeroed, then headers written through Writer in the file's byte order. When the layout is marked,
 * put_notes copies three mark notes 32 bytes apart from kObjectNotesAt. ELF headers point at the
 * notes through a note segment and a note section, and PE headers through a second section entry
 * whose name tells a marked file apart. A code section covers 16 bytes at kObjectFreeAt.
 */
#include "object_fixture.h"

#include <algorithm>
#include <cstring>

#include "morvex.h"
#include "record_fixture.h"

namespace morvex_test {
namespace {

class Writer {
public:
    Writer(Bytes &bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

    // Writes the low width bytes of v, lowest first in little-endian order and last in big-endian:
    // 0x0102 with width 2 becomes 02 01 or 01 02.
    void put(size_t at, uint64_t v, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            const size_t k = big_endian_ ? width - 1 - i : i;
            bytes_[at + k] = static_cast<unsigned char>(v >> (8 * i));
        }
    }

private:
    Bytes &bytes_;
    bool big_endian_;
};

constexpr size_t kNotes = 3;

void put_notes(Bytes &bytes, bool big_endian) {
    const Bytes notes[kNotes] = {mark_note(BLK_MARK_FUNCTION_LINKED, "crc32", big_endian),
                                 mark_note(BLK_MARK_FUNCTION_CHOSEN, "crc32", big_endian),
                                 mark_note(BLK_MARK_CHECK_CODE, "morvex", big_endian)};
    for (size_t i = 0; i < kNotes; ++i) {
        std::copy(notes[i].begin(), notes[i].end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(kObjectNotesAt + 32 * i));
    }
}

}  // namespace

Bytes make_elf(const ElfLayout &layout) {
    // Fixed seeds (11 here, 12 for PE) give the same filler each time.
    Bytes bytes = random_bytes(layout.size, 11);
    std::fill(bytes.begin(), bytes.begin() + kObjectFreeAt, 0);
    Writer w(bytes, layout.big_endian);
    const bool e64 = layout.elf64;
    const size_t word = e64 ? 8 : 4;
    const size_t header = e64 ? 64 : 52;
    const size_t ph_entry = e64 ? 56 : 32;
    const size_t sh_entry = e64 ? 64 : 40;
    const size_t sections = 3;  // null, notes, code
    // The section table fills the file's last three entries: 4096 - 3 * 64 = 3904 for ELF64.
    const size_t shoff = layout.size - sections * sh_entry;
    // An unmarked file keeps the header fields that point at the notes, with a size of 0.
    const size_t notes_size = layout.marked ? kNotes * 32 : 0;
    if (layout.marked) {
        put_notes(bytes, layout.big_endian);
    }
    // Magic, class (2 for 64-bit, 1 for 32-bit), data encoding (2 big-endian, 1 little-endian) and
    // ident version 1.
    const unsigned char ident[] = {0x7f,
                                   'E',
                                   'L',
                                   'F',
                                   static_cast<unsigned char>(e64 ? 2 : 1),
                                   static_cast<unsigned char>(layout.big_endian ? 2 : 1),
                                   1};
    std::memcpy(bytes.data(), ident, sizeof ident);
    w.put(16, layout.type, 2);
    w.put(18, 62, 2);                                              // machine
    w.put(20, 1, 4);                                               // version
    // Offsets are 0 when the segment or the table is left out, as are the counts below.
    w.put(e64 ? 32 : 28, layout.segments ? header : 0, word);      // e_phoff
    w.put(e64 ? 40 : 32, layout.section_table ? shoff : 0, word);  // e_shoff
    w.put(e64 ? 52 : 40, header, 2);                               // e_ehsize
    w.put(e64 ? 54 : 42, ph_entry, 2);                             // e_phentsize
    w.put(e64 ? 56 : 44, layout.segments ? 1 : 0, 2);              // e_phnum
    w.put(e64 ? 58 : 46, sh_entry, 2);                             // e_shentsize
    w.put(e64 ? 60 : 48, layout.section_table ? sections : 0, 2);  // e_shnum
    if (layout.segments) {
        // The single program header follows the ELF header; its offset and file-size fields sit at
        // different places in the 32-bit and 64-bit layouts.
        const size_t p = header;
        w.put(p, 4, 4);  // PT_NOTE
        w.put(p + (e64 ? 8 : 4), kObjectNotesAt, word);
        w.put(p + (e64 ? 32 : 16), notes_size, word);
    }
    if (layout.section_table) {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(shoff), bytes.end(), 0);
        const size_t notes = shoff + sh_entry;
        w.put(notes + 4, 7, 4);  // SHT_NOTE
        w.put(notes + 8, 2, word);
        w.put(notes + (e64 ? 24 : 16), kObjectNotesAt, word);
        w.put(notes + (e64 ? 32 : 20), notes_size, word);
        const size_t code = notes + sh_entry;
        w.put(code + 4, layout.code_nobits ? 8 : 1, 4);  // SHT_NOBITS or SHT_PROGBITS
        w.put(code + 8, 6, word);                        // SHF_ALLOC | SHF_EXECINSTR
        w.put(code + (e64 ? 24 : 16), kObjectFreeAt, word);
        w.put(code + (e64 ? 32 : 20), 16, word);
    }
    return bytes;
}

Bytes make_pe(const PeLayout &layout) {
    Bytes bytes = random_bytes(layout.size, 12);
    std::fill(bytes.begin(), bytes.begin() + kObjectFreeAt, 0);
    Writer w(bytes, false);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    const size_t pe = 0x80;
    // The DOS header field at 0x3C points at the PE signature at 0x80.
    w.put(0x3C, pe, 4);
    std::memcpy(bytes.data() + pe, "PE\0\0", 4);
    w.put(pe + 4, 0x8664, 2);  // machine
    w.put(pe + 6, 2, 2);       // sections
    const size_t optional = 240;
    w.put(pe + 20, optional, 2);
    // The two values differ only in bit 0x0002, the executable-image flag that PeLayout::image
    // names.
    w.put(pe + 22, layout.image ? 0x0022 : 0x0020, 2);
    // The section table follows the 24 bytes of signature and file header and the 240-byte
    // optional header, which stays zero: 0x80 + 264 = 392.
    const size_t table = pe + 24 + optional;
    std::memcpy(bytes.data() + table, ".text\0\0\0", 8);
    w.put(table + 16, 16, 4);
    w.put(table + 20, kObjectFreeAt, 4);
    // When unmarked, the second section is named .rdata, and its raw data at kObjectNotesAt stays
    // zero.
    if (layout.marked) {
        put_notes(bytes, false);
        std::memcpy(bytes.data() + table + 40, ".morvex\0", 8);
    } else {
        std::memcpy(bytes.data() + table + 40, ".rdata\0\0", 8);
    }
    w.put(table + 40 + 8, kNotes * 32, 4);  // VirtualSize
    w.put(table + 40 + 16, 512, 4);         // SizeOfRawData
    w.put(table + 40 + 20, kObjectNotesAt, 4);
    return bytes;
}

}  // namespace morvex_test
