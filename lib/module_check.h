/* The check of the module that a start-up guard is linked into.  C, for the
 * guard. */
#ifndef MORVEX_LIB_MODULE_CHECK_H
#define MORVEX_LIB_MODULE_CHECK_H

#include <stdint.h>

#include "morvex.h"

#ifdef __cplusplus
extern "C" {
#endif

MORVEX_HIDDEN_BEGIN

/* morvex(filename, bufsize), with its buffers taken only where a read needs
 * them: a module of up to 256 KiB is checked without allocating.  Where they
 * are taken, a buffer that cannot be had gives morvex()'s status for it. */
int blk_morvex_module(const char *filename, uint16_t bufsize);

/* blk_morvex_module(PATH, bufsize) for the module that holds address, PATH
 * being blk_module_path(address), with the same status; but the module's
 * file is opened by the cheaper names the host may have for it (on Linux the
 * name the program was started by, then the running file itself), and PATH
 * is looked up only where the check does not pass: then *path receives it,
 * for the caller's message (NULL where not even that is known, with status
 * BLK_ERR_OPEN).  Of several names, the last verdict other than "cannot
 * open" counts; where none of them opens (a system without /proc), the file
 * is checked by PATH. */
int blk_check_module(const void *address, uint16_t bufsize, const char **path);

MORVEX_HIDDEN_END

#ifdef __cplusplus
}
#endif

#endif
