// What one run of blkcheck checks, as the command line gives it.
#ifndef MORVEX_BLKCHECK_SETTINGS_H
#define MORVEX_BLKCHECK_SETTINGS_H

#include <string>

#include "check_functions.h"

namespace blkcheck {

struct Settings {
    std::string file;                         // the name as typed
    const CheckFunction *function = nullptr;  // nullptr: try each of the three
};

}  // namespace blkcheck

#endif
