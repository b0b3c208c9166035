// The file check of the tools (the brander's passes, blkcheck's verdicts).
#ifndef MORVEX_COMMON_TOOL_FILE_CHECK_H
#define MORVEX_COMMON_TOOL_FILE_CHECK_H

#include <cstdint>

namespace morvex_common {

// calc_crc_file, the same statuses, values and record, but reading the file
// through mappings where the tool has installed the mapping guard
// (host/tools/mapping_guard.h).  A file shortened under the check then ends it
// with BLK_ERR_READ_BLOCK, as a short read does, never with a signal; a
// value computed over a vanished page is never reported as a match.
// Without the guard, calc_crc_file itself.
int tool_file_check(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                    unsigned char *record);

}  // namespace morvex_common

#endif
