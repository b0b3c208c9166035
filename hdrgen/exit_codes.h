// Exit codes of a run.
#ifndef MORVEX_HDRGEN_EXIT_CODES_H
#define MORVEX_HDRGEN_EXIT_CODES_H

namespace hdrgen {

constexpr int kExitOk = 0;           // header written, own file unchanged
constexpr int kExitBadInput = 1;     // bad signature or function name, no memory
constexpr int kExitFileError = 2;    // the header could not be opened or written
constexpr int kExitSelfChanged = 3;  // header written, but the own file has changed

}  // namespace hdrgen

#endif
