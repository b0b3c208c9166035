/* Whether a signature array is still exactly as hdrgen wrote it, that is,
 * whether its module has never been branded.  C, for the start-up guard. */
#ifndef MORVEX_LIB_UNBRANDED_ARRAY_H
#define MORVEX_LIB_UNBRANDED_ARRAY_H

#include "morvex.h"

#ifdef __cplusplus
extern "C" {
#endif

MORVEX_HIDDEN_BEGIN

/* 1 when array holds, byte for byte, what hdrgen generates for a module
 * whose user area is user_data_size bytes (blk_user_data_size): 8 to 40
 * printable characters, their terminator, the array's size (high byte
 * first), the user-data flag, the version and zeros up to that size; 0
 * otherwise.  A branded record never matches: its last four bytes are zero
 * where a generated array has signature characters or its version.  Reads
 * the array up to the end of its signature (at most 41 bytes, fewer as soon
 * as a byte is not a signature's), and on to the size that the array states
 * only once the header is a generated one whose size fits user_data_size. */
int blk_array_unbranded(const unsigned char *array, int user_data_size);

MORVEX_HIDDEN_END

#ifdef __cplusplus
}
#endif

#endif
