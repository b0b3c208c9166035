/* check_file: checks a file against the check record at a given offset.
 *   check_file FILE OFFSET [crc32|chksum8|chksum32]
 * Prints the status and its text and the computed check value. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "morvex.h"

/* This program checks other files, not itself: an empty signature array. */
int blk_user_data_size = 0;
unsigned char sig_array[16];
unsigned long (*blkfunc)(char *, int, unsigned long) = chksum32;

int main(int argc, char **argv) {
    unsigned char record[BLK_RECORD_SIZE];
    uint32_t value = 0;
    int status;
    if (argc < 3) {
        fprintf(stderr, "usage: check_file FILE OFFSET [crc32|chksum8|chksum32]\n");
        return 2;
    }
    if (argc > 3) {
        if (strcmp(argv[3], "crc32") == 0) {
            blkfunc = crc32;
        } else if (strcmp(argv[3], "chksum8") == 0) {
            blkfunc = chksum8;
        } else if (strcmp(argv[3], "chksum32") != 0) {
            fprintf(stderr, "unknown function %s\n", argv[3]);
            return 2;
        }
    }
    status = calc_crc_file(argv[1], (int32_t)strtol(argv[2], NULL, 0), 8000, &value, record);
    printf("status %d: %s (check value 0x%08lX)\n", status, get_blk_err_msg(status),
           (unsigned long)value);
    return status == 0 ? 0 : 1;
}
