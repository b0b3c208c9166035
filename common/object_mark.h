// What tells a linked module's mark apart in an ELF or PE file, read from
// its headers without reading all of its bytes.
//
// ELF (either class, either byte order): the file header, the section table
// (its SHT_NOTE sections, and whether its code is kept) and the program
// headers (their PT_NOTE segments, which a file stripped of its section
// table still has).  PE: the DOS header, the PE header and the section
// table, whose ".morvex" section holds the notes.  The notes are read with
// read_mark_note(), so a note means the same here as in a scan of every byte.
//
// A module is a linked file that can carry a check record: an ELF executable
// or shared object (ET_EXEC, ET_DYN) that keeps its code in the file, or a
// PE image.  Not modules: relocatable objects (".o"), which hold the notes
// of the library's objects; ar archives, which are not ELF files at all; and
// separate debug files (objcopy --only-keep-debug), which keep the notes but
// hold their code and data as SHT_NOBITS.
//
// Headers that lie, are cut short or point outside the file are read as far
// as they hold: an ELF or PE header that cannot be read whole makes the file
// kOther; a section or program header table that cannot be read is passed
// over, and so is each note area outside the file.  Nothing outside the
// file's length is read.
#ifndef MORVEX_COMMON_OBJECT_MARK_H
#define MORVEX_COMMON_OBJECT_MARK_H

#include <cstdint>
#include <cstdio>

#include "common/module_mark.h"

namespace morvex_common {

enum class ObjectFormat { kOther, kElf, kPe };

struct ObjectMark {
    ObjectFormat format = ObjectFormat::kOther;
    bool module = false;  // a linked module that can carry a check record
    ModuleMark mark;      // what its notes say

    // Whether any note of ours was found.
    bool marked() const { return (mark.chosen | mark.linked) != 0 || mark.check_code; }
};

// Reads the headers of the open file of length bytes.  False only when a
// read inside the file failed (a failing device, or a file shortened while it
// was read); malformed headers are not a failure (see above).
bool read_object_mark(FILE *f, int64_t length, ObjectMark &out);

}  // namespace morvex_common

#endif
