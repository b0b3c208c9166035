// Exit codes of a run.
#ifndef MORVEX_HDRGEN_EXIT_CODES_H
#define MORVEX_HDRGEN_EXIT_CODES_H

#include "common/self_check.h"

namespace hdrgen {

constexpr int kExitOk = 0;         // header written, own file unchanged
constexpr int kExitBadInput = 1;   // bad signature or function name, no memory
constexpr int kExitFileError = 2;  // the header could not be opened or written
// header written, but the own file has changed
constexpr int kExitSelfChanged = morvex_common::kExitSelfChanged;

}  // namespace hdrgen

#endif
