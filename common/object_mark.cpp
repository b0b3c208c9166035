#include "common/object_mark.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvex_common {
namespace {

// Largest header table or note area read, and most bytes read from one
// file in all: far above what a real file has (its note areas are a few
// hundred bytes), low enough that headers that point many times at the same
// large area cost little.
constexpr uint64_t kMaxRead = uint64_t{16} * 1024 * 1024;
constexpr uint64_t kMaxReadInAll = uint64_t{64} * 1024 * 1024;

// Reads inside [0, length) only, and below 2 GiB (the reach of fseek's long
// on every host; no record lies beyond it either).
class Reader {
public:
    Reader(FILE *f, int64_t length) : f_(f), length_(length) {}

    // The n bytes at offset; false when they lie outside the file or the
    // read failed (then failed() tells).
    bool read(uint64_t offset, uint64_t n, unsigned char *out) {
        const auto end = static_cast<uint64_t>(std::min<int64_t>(length_, INT32_MAX));
        if (offset > end || n > end - offset) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(out, 1, static_cast<size_t>(n), f_) != n) {
            failed_ = true;
            return false;
        }
        return true;
    }

    bool read(uint64_t offset, uint64_t n, std::vector<unsigned char> &out) {
        if (n > kMaxRead || n > kMaxReadInAll - read_in_all_) {
            return false;
        }
        read_in_all_ += n;
        out.resize(static_cast<size_t>(n));
        return read(offset, n, out.data());
    }

    bool failed() const { return failed_; }

private:
    FILE *f_;
    int64_t length_;
    bool failed_ = false;
    uint64_t read_in_all_ = 0;  // by the reads into vectors
};

// A field of a header in the file's byte order.
struct Fields {
    const unsigned char *p;
    bool big_endian;

    uint64_t get(size_t at, size_t width) const {
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            const size_t k = big_endian ? i : width - 1 - i;
            v = (v << 8) | p[at + k];
        }
        return v;
    }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(get(at, 2)); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(get(at, 4)); }
};

// The notes of ours in n bytes at offset, an area that starts 4-aligned.
void read_notes(Reader &reader, uint64_t offset, uint64_t n, ModuleMark &mark) {
    std::vector<unsigned char> area;
    if (!reader.read(offset, n, area)) {
        return;
    }
    for (size_t at = 0; at + kMarkNoteSize <= area.size(); at += 4) {
        (void)read_mark_note(area.data() + at, mark);
    }
}

// ELF header fields and table entries, by class.
struct ElfLayout {
    size_t header_size, shoff, phoff, shentsize, shnum, phentsize, phnum;
    size_t word;  // width of addresses and offsets
    size_t sh_size_min, sh_flags, sh_offset, sh_size;
    size_t ph_size_min, ph_offset, ph_filesz;
};
constexpr ElfLayout kElf32 = {52, 32, 28, 46, 48, 42, 44, 4, 40, 8, 16, 20, 32, 4, 16};
constexpr ElfLayout kElf64 = {64, 40, 32, 58, 60, 54, 56, 8, 64, 8, 24, 32, 56, 8, 32};

constexpr uint16_t kEtExec = 2;
constexpr uint16_t kEtDyn = 3;
constexpr uint32_t kShtNote = 7;
constexpr uint32_t kShtNobits = 8;
constexpr uint64_t kShfAlloc = 2;
constexpr uint64_t kShfExecinstr = 4;
constexpr uint32_t kPtNote = 4;

// The section table: its notes, and whether the file's code is kept (a
// separate debug file holds it as SHT_NOBITS).
void read_elf_sections(Reader &reader, const Fields &h, const ElfLayout &l, ObjectMark &out,
                       bool &code_dropped) {
    const uint64_t shoff = h.get(l.shoff, l.word);
    const uint16_t entsize = h.u16(l.shentsize);
    uint64_t count = h.u16(l.shnum);
    if (shoff == 0 || entsize < l.sh_size_min) {
        return;
    }
    std::vector<unsigned char> entry(entsize);
    if (count == 0) {
        // More sections than the field holds: the count is the size of
        // section 0.
        if (!reader.read(shoff, entsize, entry.data())) {
            return;
        }
        count = Fields{entry.data(), h.big_endian}.get(l.sh_size, l.word);
    }
    std::vector<unsigned char> table;
    if (count > kMaxRead / entsize || !reader.read(shoff, count * entsize, table)) {
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const Fields s{table.data() + static_cast<size_t>(i * entsize), h.big_endian};
        const uint32_t type = s.u32(4);
        const uint64_t flags = s.get(l.sh_flags, l.word);
        if (type == kShtNote) {
            read_notes(reader, s.get(l.sh_offset, l.word), s.get(l.sh_size, l.word), out.mark);
        } else if (type == kShtNobits &&
                   (flags & (kShfAlloc | kShfExecinstr)) == (kShfAlloc | kShfExecinstr)) {
            code_dropped = true;
        }
    }
}

void read_elf_segments(Reader &reader, const Fields &h, const ElfLayout &l, ObjectMark &out) {
    const uint64_t phoff = h.get(l.phoff, l.word);
    const uint16_t entsize = h.u16(l.phentsize);
    const uint16_t count = h.u16(l.phnum);
    std::vector<unsigned char> table;
    if (phoff == 0 || entsize < l.ph_size_min ||
        !reader.read(phoff, uint64_t{count} * entsize, table)) {
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const Fields p{table.data() + size_t{i} * entsize, h.big_endian};
        if (p.u32(0) == kPtNote) {
            read_notes(reader, p.get(l.ph_offset, l.word), p.get(l.ph_filesz, l.word), out.mark);
        }
    }
}

void read_elf(Reader &reader, const unsigned char *ident, ObjectMark &out) {
    const unsigned char elf_class = ident[4];
    const unsigned char data = ident[5];
    if ((elf_class != 1 && elf_class != 2) || (data != 1 && data != 2)) {
        return;
    }
    const ElfLayout &l = elf_class == 1 ? kElf32 : kElf64;
    unsigned char header[64];
    if (!reader.read(0, l.header_size, header)) {
        return;
    }
    const Fields h{header, data == 2};
    out.format = ObjectFormat::kElf;
    bool code_dropped = false;
    read_elf_sections(reader, h, l, out, code_dropped);
    read_elf_segments(reader, h, l, out);
    const uint16_t type = h.u16(16);
    out.module = (type == kEtExec || type == kEtDyn) && !code_dropped;
}

constexpr size_t kPeHeader = 24;   // "PE\0\0" and the file header
constexpr size_t kPeSection = 40;  // one entry of the section table
constexpr uint16_t kExecutableImage = 0x0002;

void read_pe(Reader &reader, const unsigned char *dos, ObjectMark &out) {
    const uint32_t pe_at = Fields{dos, false}.u32(0x3C);
    unsigned char header[kPeHeader];
    if (!reader.read(pe_at, kPeHeader, header) || std::memcmp(header, "PE\0\0", 4) != 0) {
        return;
    }
    const Fields h{header, false};
    const uint16_t count = h.u16(6);
    const uint16_t optional_size = h.u16(20);
    out.format = ObjectFormat::kPe;
    out.module = (h.u16(22) & kExecutableImage) != 0;
    std::vector<unsigned char> table;
    if (!reader.read(uint64_t{pe_at} + kPeHeader + optional_size, uint64_t{count} * kPeSection,
                     table)) {
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned char *s = table.data() + size_t{i} * kPeSection;
        if (std::memcmp(s, ".morvex\0", 8) == 0) {
            const Fields f{s, false};
            read_notes(reader, f.u32(20), f.u32(16), out.mark);
        }
    }
}

}  // namespace

bool read_object_mark(FILE *f, int64_t length, ObjectMark &out) {
    out = ObjectMark{};
    Reader reader(f, length);
    unsigned char start[64];
    if (reader.read(0, sizeof start, start)) {
        if (std::memcmp(start,
                        "\x7f"
                        "ELF",
                        4) == 0) {
            read_elf(reader, start, out);
        } else if (start[0] == 'M' && start[1] == 'Z') {
            read_pe(reader, start, out);
        }
    } else if (length >= 52 && !reader.failed() && reader.read(0, 52, start) &&
               std::memcmp(start,
                           "\x7f"
                           "ELF",
                           4) == 0) {
        // The smallest ELF file: a 32-bit header and nothing else.
        read_elf(reader, start, out);
    }
    if (out.format == ObjectFormat::kOther) {
        out = ObjectMark{};
    }
    return !reader.failed();
}

}  // namespace morvex_common
