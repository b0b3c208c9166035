// Exit codes of a branding run.  The branding pass reports its failures as
// negative statuses, which the process passes on in its low eight bits (255
// down to 252); --rebrand has codes of its own (rebrand.h).
#ifndef MORVEX_DAVOD_EXIT_CODES_H
#define MORVEX_DAVOD_EXIT_CODES_H

#include "common/self_check.h"

namespace davod {

constexpr int kExitOk = 0;  // branded (and verified unless /n)
// Not branded: no command line, signature not found or found twice, the
// target locked by another run, the file's mark against /c=, or an I/O
// failure or refusal that ended the run.
constexpr int kExitFailed = 1;
// A bad command line: an argument too long, a '/' name that is no file, a
// signature too short.
constexpr int kExitBadCommandLine = 2;
// Statuses of the branding pass (davod_file).
constexpr int kExitNoUpdate = -1;     // the target cannot be opened for update
constexpr int kExitBadArray = -2;     // the array or its place cannot hold a valid record,
                                      // or the check value cannot be written
constexpr int kExitCheckFailed = -3;  // a pass of the file check failed
constexpr int kExitRecordWrite = -4;  // the record cannot be written
// Whatever the run did, the program's own file has changed.
constexpr int kExitSelfChanged = morvex_common::kExitSelfChanged;

}  // namespace davod

#endif
