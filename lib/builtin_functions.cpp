// Whether a block check function is one of the library's own three.
//
// The references are weak, so that naming the functions here does not link
// them into a program that uses another one: a function the program does not
// carry has the address null here, and blkfunc cannot point to it.
#include "span_check.h"

extern "C" {
unsigned long crc32(char *buf, int count, unsigned long value) __attribute__((weak));
unsigned long chksum8(char *buf, int count, unsigned long value) __attribute__((weak));
unsigned long chksum32(char *buf, int count, unsigned long value) __attribute__((weak));
}

bool blk_is_builtin_function(blk_check_fn fn) {
    return fn != nullptr && (fn == crc32 || fn == chksum8 || fn == chksum32);
}
