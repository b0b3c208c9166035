// Which files of a tree are protected, for every tool that walks one.
//
// A file named by the user is checked in full whatever it holds; inside a
// folder only a file that shows it is protected is:
//   - an ELF module that carries the mark (object_mark.h); an ELF file
//     without it, or one that is no module (object file, separate debug
//     file), is not protected and is read no further than its headers;
//   - a PE module that carries the mark; a PE file without it is judged as
//     any other file, since a PE link that drops unused sections can drop
//     the mark;
//   - any other file only when a window in it fits it exactly as a record
//     (exact_fit_scan.h).  Such a file that has since changed its length no
//     longer shows it, and is passed over like an unprotected one.
#ifndef MORVEX_COMMON_TREE_RULE_H
#define MORVEX_COMMON_TREE_RULE_H

#include <cstdint>
#include <cstdio>

#include "common/object_mark.h"

namespace morvex_common {

enum class TreeRole {
    kSkip,          // not protected
    kMarkedModule,  // an ELF or PE module with the mark: its record must be there
    kExactFit,      // another file holding a window that fits it exactly
};

struct TreeMember {
    TreeRole role = TreeRole::kSkip;
    ObjectMark object;  // what its headers say
};

// The role of the open file of length bytes, read from its start.  False when
// part of it could not be read.
bool classify_tree_member(FILE *f, int64_t length, TreeMember &out);

}  // namespace morvex_common

#endif
