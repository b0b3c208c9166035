// Small ELF and PE files made byte by byte, with the headers that tell a
// module's mark apart and nothing else: enough for the readers of those
// headers, without a compiler for every host.
#ifndef MORVEX_TESTS_OBJECT_FIXTURE_H
#define MORVEX_TESTS_OBJECT_FIXTURE_H

#include <cstdint>

#include "temp_dir.h"

namespace morvex_test {

struct ElfLayout {
    bool elf64 = true;
    bool big_endian = false;
    uint16_t type = 3;          // ET_DYN; 2 ET_EXEC, 1 ET_REL
    bool marked = true;         // notes of the mark (crc32 linked and chosen, check code)
    bool section_table = true;  // with a SHT_NOTE section holding the notes
    bool segments = true;       // with a PT_NOTE segment holding the notes
    bool code_nobits = false;   // the code section as SHT_NOBITS (a separate debug file)
    size_t size = 4096;         // bytes in all; the section table lies at the end
};

// The notes lie at kObjectNotesAt; bytes from kObjectFreeAt to the section
// table are free for a test's own (random bytes, a record).
constexpr size_t kObjectNotesAt = 512;
constexpr size_t kObjectFreeAt = 1024;

Bytes make_elf(const ElfLayout &layout);

struct PeLayout {
    bool image = true;   // IMAGE_FILE_EXECUTABLE_IMAGE
    bool marked = true;  // a ".morvex" section holding the notes
    size_t size = 4096;
};

Bytes make_pe(const PeLayout &layout);

}  // namespace morvex_test

#endif
