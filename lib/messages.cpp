// Fixed texts for the statuses of the file check.
//
// Word for word on purpose: these texts, the tools' help and usage texts
// (davod/args.cpp, hdrgen/args.cpp) and every line the three tools print keep
// the wording, spelling and blanks their users have always seen ("Didor",
// "algorithim", "sucessfully", "?????????????", trailing blanks before line
// ends).  Scripts and the tests compare them byte for byte: they are not
// typos to correct.
#include "morvex.h"

namespace {

// Places in blk_err_msgs after the texts of the positive statuses.
constexpr int kCheckValueText = BLK_ERR_READ_LAST + 1;
constexpr int kFileSizeText = BLK_ERR_READ_LAST + 2;
constexpr int kInvalidText = BLK_ERR_READ_LAST + 3;

}  // namespace

extern "C" const char *const blk_err_msgs[14] = {
    "No error",                      // BLK_OK
    "No memory for buffer",          // BLK_ERR_NO_MEMORY
    "Error opening file",            // BLK_ERR_OPEN
    "No memory for file buffering",  // BLK_ERR_NO_BUFFER
    "File buffering failure",        // BLK_ERR_BUFFERING
    "Fseek error",                   // BLK_ERR_SEEK
    "Error reading data block",      // BLK_ERR_READ_RECORD
    "Invalid data block info",       // BLK_ERR_RECORD_INFO
    "Error reading file",            // BLK_ERR_READ_FIRST
    "Error reading file",            // BLK_ERR_READ_BLOCK
    "Error reading file",            // BLK_ERR_READ_LAST
    "Check Value error",             // BLK_ERR_CHECK_VALUE
    "File size error",               // BLK_ERR_FILE_SIZE
    "Invalid error number",          // any other number
};

extern "C" const char *get_blk_err_msg(int num) {
    if (num == BLK_ERR_CHECK_VALUE) {
        num = kCheckValueText;
    } else if (num == BLK_ERR_FILE_SIZE) {
        num = kFileSizeText;
    }
    if (num < BLK_OK || num > kFileSizeText) {
        num = kInvalidText;
    }
    return blk_err_msgs[num];
}
