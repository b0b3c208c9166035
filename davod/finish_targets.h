// Which files of a tree the finishing step takes, and the order it takes
// them in: the linked ELF and PE files that carry a protected module's mark
// (morvex.h, "The module's mark"), in the sorted walk that blkcheck
// --recursive takes, links never followed.
#ifndef MORVEX_DAVOD_FINISH_TARGETS_H
#define MORVEX_DAVOD_FINISH_TARGETS_H

#include <functional>
#include <string>

#include "common/module_mark.h"

enum class TargetKind {
    not_protected,  // not a linked ELF or PE file, or one without the mark
    marked,         // a linked ELF or PE file with the mark
    unreadable,
};

// What the file at path is; mark receives a marked file's mark.  Only reads.
TargetKind classify_target(const std::string &path, morvex_common::ModuleMark &mark);

// Every file in the folder at path and below, in the order of the sorted
// listings: file(name, path) for each, folder_error(name) for a folder that
// cannot be read.  Names are given as the folder's name joined with the
// entries'.
void walk_tree(const std::string &name, const std::string &path,
               const std::function<void(const std::string &, const std::string &)> &file,
               const std::function<void(const std::string &)> &folder_error);

#endif
