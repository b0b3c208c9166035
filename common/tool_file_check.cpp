/*
 * Runs the tools' file check through mappings while the mapping guard is installed, and otherwise
 * through the plain reading check; the window policy follows the same choice.
 */
#include "common/tool_file_check.h"

#include "host/tools/mapping_guard.h"
#include "lib/mapped_file_check.h"
#include "morvex.h"

namespace morvex_common {

int tool_file_check(const char *filename, int32_t offset, uint16_t bufsize, blk_check_fn fn,
                    uint32_t *crcp, unsigned char *record) {
    if (!mapping_guard::installed()) {
        return blk_calc_crc_file_with(filename, offset, bufsize, crcp, record, fn);
    }
    // Armed spans the mapped check so that a fault on a vanished page shows in faulted(). A
    // positive status is returned as it stands even after a fault.
    const mapping_guard::Armed armed;
    const int status = blk_calc_crc_file_mapped(filename, offset, bufsize, crcp, record, fn);
    // Whatever the check made of the zeros, the file was not what it measured.
    if (armed.faulted() && status <= 0) {
        return BLK_ERR_READ_BLOCK;
    }
    return status;
}

BlkWindowPolicy tool_window_policy() {
    return mapping_guard::installed() ? BlkWindowPolicy::kMapAny : BlkWindowPolicy::kReadOnly;
}

}  // namespace morvex_common
