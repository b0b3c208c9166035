// Whether a block check function is one of the library's own three.
//
// The references are weak, so that naming the functions here does not link
// them into a program that uses another one: a function the program does not
// carry has the address null here, and blkfunc cannot point to it.
#include "span_check.h"

#pragma weak crc32
#pragma weak chksum8
#pragma weak chksum32

bool blk_is_builtin_function(blk_check_fn fn) {
    return fn != nullptr && (fn == crc32 || fn == chksum8 || fn == chksum32);
}
