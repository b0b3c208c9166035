// The file check's one call site for block check functions, and the user
// area of the program's signature array.
#include "morvex.h"

extern "C" unsigned long chkblk(char *buffer, int size, unsigned long init) {
    return blkfunc(buffer, size, init);
}

extern "C" unsigned char *blk_user_pointer(int *size) {
    if (blk_user_data_size > 0) {
        *size = blk_user_data_size;
        return sig_array + BLK_RECORD_SIZE;
    }
    return nullptr;
}
