// Finding check records in a file without running it.
//
// A record holds its own file offset and the file's length minus one, so a
// 16-byte window whose offset field equals its position and whose fsize field
// equals the length minus one is a candidate ("exact").  A window whose offset
// field equals its position but whose fsize field does not fit the file is
// what a record looks like after the file was cut short or extended
// ("misfit"); to keep chance matches out, a misfit must also carry the zero
// first_pt and bufsize fields that every record holds, and claim a length
// that holds the record.  Windows below kMinRecordOffset are never records:
// the file check refuses them.
#ifndef MORVEX_COMMON_RECORD_SCAN_H
#define MORVEX_COMMON_RECORD_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace morvex_common {

struct RecordWindows {
    std::vector<int32_t> exact;   // in file order
    std::vector<int32_t> misfit;  // in file order
};

// Read size of the scan; consecutive reads overlap by 15 bytes, so every
// window is seen whole exactly once.
constexpr size_t kScanChunk = size_t{64} * 1024;

// Scans the open stream from its current position, taken as offset 0, to its
// end; length is the file's length (below 2 GiB).  Returns false on a read
// error, or when the reads end before length bytes.
bool scan_record_windows(FILE *f, int32_t length, RecordWindows &found, size_t chunk = kScanChunk);

}  // namespace morvex_common

#endif
