// morvex(): the check of the running program's own file, and the start-up
// guard's form of it.  Their own object, so that the note saying "this
// module checks itself" is linked exactly where one of them is (a program
// that only calls calc_crc_file on other files carries none).
#include "mapped_file_check.h"
#include "module_check.h"
#include "morvex.h"
#include "record_layout.h"

BLK_MARK_NOTE(BLK_MARK_CHECK_CODE, check_code, "morvex");

extern "C" int morvex(const char *filename, uint16_t bufsize) {
    const int32_t offset = blk_layout::record_offset_field(sig_array);
    uint32_t crc = 0;
    return blk_calc_crc_own_file(filename, offset, bufsize, &crc, sig_array);
}

extern "C" int blk_morvex_module(const char *filename, uint16_t bufsize) {
    const int32_t offset = blk_layout::record_offset_field(sig_array);
    uint32_t crc = 0;
    return blk_calc_crc_module_file(filename, offset, bufsize, &crc, sig_array);
}
