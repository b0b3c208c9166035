// The file check of the tools (the brander's passes, blkcheck's verdicts).
#ifndef MORVEX_COMMON_TOOL_FILE_CHECK_H
#define MORVEX_COMMON_TOOL_FILE_CHECK_H

#include <cstdint>

#include "lib/window_policy.h"
#include "morvex.h"

namespace morvex_common {

// calc_crc_file with the block check function fn (the tools leave blkfunc to
// their own check), the same statuses, values and record, but reading the file
// through mappings where the tool has installed the mapping guard
// (host/tools/mapping_guard.h).  A file shortened under the check then ends it
// with BLK_ERR_READ_BLOCK, as a short read does, never with a signal; a
// value computed over a vanished page is never reported as a match.
// Without the guard, the file is read as calc_crc_file reads it.
int tool_file_check(const char *filename, int32_t offset, uint16_t bufsize, blk_check_fn fn,
                    uint32_t *crcp, unsigned char *record);

// How the tools' passes over a file take its bytes (lib/window_source.h):
// from mappings where the mapping guard is installed, else read.
BlkWindowPolicy tool_window_policy();

}  // namespace morvex_common

#endif
