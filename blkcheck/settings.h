// What one run of blkcheck checks, as the command line gives it.
#ifndef MORVEX_BLKCHECK_SETTINGS_H
#define MORVEX_BLKCHECK_SETTINGS_H

#include <string>
#include <vector>

#include "common/block_functions.h"

namespace blkcheck {

using CheckFunction = morvex_common::BlockFunction;

struct Settings {
    std::vector<std::string> names;           // as typed: one file, or with --recursive several
    bool recursive = false;                   // --recursive: files and folders, and a summary
    bool mark = false;                        // --mark: the files' marks, no check
    bool quiet = false;                       // --quiet: no line for an unchanged file
    bool json = false;                        // --json: one JSON object per line
    const CheckFunction *function = nullptr;  // nullptr: try each of the three
};

}  // namespace blkcheck

#endif
