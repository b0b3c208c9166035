// The file check for a program that makes mappings safe itself.
//
// calc_crc_file reads every file but the running program's own: a mapping of
// a file that another process shortens raises a signal, and the library
// leaves signals to the program.  A program that handles that signal itself
// (the tools, through host/tools/mapping_guard.h) may have any file mapped.
// Internal to the project; not part of the library's interface.
#ifndef MORVEX_LIB_MAPPED_FILE_CHECK_H
#define MORVEX_LIB_MAPPED_FILE_CHECK_H

#include <stdint.h>

#include "morvex.h"

// calc_crc_file with the block check function fn in place of blkfunc, with
// the same statuses, values and record, reading the file through mappings
// wherever the system gives them.  The caller has made an access past a
// shortened file's end harmless before the call.
int blk_calc_crc_file_mapped(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1, blk_check_fn fn);

// calc_crc_file with the block check function fn in place of blkfunc.
int blk_calc_crc_file_with(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                           unsigned char *nov1, blk_check_fn fn);

// calc_crc_file for the running program's own file, which may be mapped
// whether or not the program guards its mappings: morvex() calls it.
int blk_calc_crc_own_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                          unsigned char *nov1);

// blk_calc_crc_own_file for the start-up guard, which may run before the C
// runtime's allocator has been used at all: the buffers are taken only where
// a read needs them, so a short file read through windows (window_policy.h)
// allocates nothing.  Where they are taken, their statuses are the same,
// after the open's instead of around it.
int blk_calc_crc_module_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                             unsigned char *nov1);

#endif
