// What one run of blkcheck checks, as the command line gives it.
#ifndef MORVEX_BLKCHECK_SETTINGS_H
#define MORVEX_BLKCHECK_SETTINGS_H

#include <string>

#include "common/block_functions.h"

namespace blkcheck {

using CheckFunction = morvex_common::BlockFunction;

struct Settings {
    std::string file;                         // the name as typed
    const CheckFunction *function = nullptr;  // nullptr: try each of the three
};

}  // namespace blkcheck

#endif
