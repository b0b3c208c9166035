// Reading a module's mark: the notes that name its block check function and
// say whether it checks itself (morvex.h, "The module's mark").
//
// The notes are found by their bytes, not through the file's headers, so
// that the same pass reads ELF files of either byte order and PE files: a
// note is 32 bytes whose length fields are 7 and 12 and whose type is one of
// the three, in one byte order, followed by the name "Morvex" padded with
// zeros and a description that is exactly a known name padded with zeros.
// It starts at a file offset that is a multiple of 4: notes are 4-aligned in
// their section, and a linked ELF or PE file keeps its allocated sections'
// alignment in the file (ELF: offset and address agree modulo the page size;
// PE: section data starts at a multiple of the file alignment).  Only those
// offsets are looked at, four times fewer than every byte.
#ifndef MORVEX_COMMON_MODULE_MARK_H
#define MORVEX_COMMON_MODULE_MARK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/block_functions.h"

namespace morvex_common {

// What the notes of one file say.  Bit i stands for block_functions()[i].
struct ModuleMark {
    uint8_t chosen = 0;       // "protected with": MORVEX_CHECK_FUNCTION
    uint8_t linked = 0;       // the function's object is linked
    bool check_code = false;  // the object that defines morvex() is linked
};

// Size of one note.
constexpr size_t kMarkNoteSize = 32;

// Adds what the note at p (kMarkNoteSize bytes) says to mark; false when the
// bytes are not a note of ours.
bool read_mark_note(const unsigned char *p, ModuleMark &mark);

// Reads the notes of a file that is handed over in runs of its bytes, each
// run starting at or before the first note start not looked at yet (next()),
// so that a pass over the file for another purpose reads them on the way.
class MarkScanner {
public:
    // Adds what the notes say that start at the 4-aligned offsets from next()
    // on and lie wholly in the n bytes at file offset pos.
    void feed(const unsigned char *bytes, int32_t pos, int32_t n);
    // The first note start not looked at yet.
    int32_t next() const { return next_; }
    const ModuleMark &mark() const { return mark_; }

private:
    int32_t next_ = 0;
    ModuleMark mark_;
};

// Scans the first length bytes of the open stream's file for notes: through
// mappings where the tool installed the mapping guard, else read.  Returns
// false when part of it could not be read.
bool scan_module_mark(FILE *f, int32_t length, ModuleMark &mark);

// The function a module is protected with: the chosen one when every chosen
// note names it; else the linked one when exactly one is linked.
enum class MarkReading { kNone, kOne, kAmbiguous };
struct MarkedFunction {
    MarkReading reading = MarkReading::kNone;
    const BlockFunction *function = nullptr;  // kOne only
    uint8_t candidates = 0;                   // kAmbiguous: the functions named
};
MarkedFunction marked_function(const ModuleMark &mark);

// "crc32", "crc32 or chksum32", ... for the functions whose bits are set.
std::string function_names(uint8_t bits);

// The bit of a function from block_functions().
uint8_t function_bit(const BlockFunction *function);

}  // namespace morvex_common

#endif
