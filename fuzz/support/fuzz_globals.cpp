// The globals that a generated header defines in a protected program.
#include "morvex.h"

extern "C" {
int blk_user_data_size = 0;
unsigned char sig_array[64] = {0};
unsigned long (*blkfunc)(char *, int, unsigned long) = crc32;
}
