/* Refers to chksum32 alone: the static library must bring in no CRC code. */
#include <stdio.h>

#include "morvex.h"

int main(void) {
    char data[] = {1, 0, 0, 0, -1};
    printf("%lu\n", chksum32(data, 5, 0));
    return 0;
}
