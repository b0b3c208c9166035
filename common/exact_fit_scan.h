// Whether a file holds a window that fits it exactly as a check record: its
// offset field names its own place and its fsize field is the file's length
// less one (record_scan.h's "exact" window).
//
// The fsize field is the same four bytes wherever the record lies, so the
// scan looks for those bytes first (memchr on the rarest-looking of them,
// then a compare) and reads the offset field only where they are: most
// files are passed at the speed of reading them.
#ifndef MORVEX_COMMON_EXACT_FIT_SCAN_H
#define MORVEX_COMMON_EXACT_FIT_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace morvex_common {

// Scans the open stream from its current position, taken as offset 0, to
// its end; length is the file's length (below 2 GiB).  Sets fits and stops at
// the first window that fits.  False on a read error, or when the reads end
// before length bytes (unless a window was found first).
bool scan_exact_fit(FILE *f, int32_t length, bool &fits, size_t chunk = size_t{256} * 1024);

}  // namespace morvex_common

#endif
