// Fixed texts for the statuses of the file check.
#include "morvex.h"

extern "C" const char *const blk_err_msgs[14] = {
    "No error",
    "No memory for buffer",
    "Error opening file",
    "No memory for file buffering",
    "File buffering failure",
    "Fseek error",
    "Error reading data block",
    "Invalid data block info",
    "Error reading file",
    "Error reading file",
    "Error reading file",
    "Check Value error",
    "File size error",
    "Invalid error number",
};

extern "C" const char *get_blk_err_msg(int num) {
    if (num == -1) {
        num = 11;
    } else if (num == -2) {
        num = 12;
    }
    if (num < 0 || num > 12) {
        num = 13;
    }
    return blk_err_msgs[num];
}
