// Finding a signature array that was never branded, without being told its
// signature: the bytes that hdrgen writes (lib/unbranded_array.h) are
// recognised by their header, the terminator, the size, the flag and the
// version, after 8 to 40 printable characters.
//
// The array starts at one of the printable characters before the
// terminator: the first of them, unless what lies before the array ends in
// printable bytes too.  The longest signature (at most 40 characters) whose
// array is exactly a generated one is taken.  The user area's size is not
// stored where the array can tell it, so it is taken from the array: none
// without the flag, else the array's size less the record's 16 bytes.
#ifndef MORVEX_DAVOD_UNBRANDED_SEARCH_H
#define MORVEX_DAVOD_UNBRANDED_SEARCH_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct UnbrandedArray {
    int32_t offset = 0;     // of the array's first byte
    std::string signature;  // its printable characters
};

// Every array in the first length bytes of the stream's file that is still
// exactly as generated and lies where a record can be checked (at or after
// the lowest record offset), in file order.  False on a read error.
bool find_unbranded_arrays(FILE *stream, int32_t length, std::vector<UnbrandedArray> &found);

#endif
