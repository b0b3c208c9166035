#include "davod/settings.h"

#include <cstdio>
#include <cstring>

char target_file[kTargetFileSize];
char search_sig[kSearchSigSize];
char blkfunction[kBlkFunctionSize];
char user_string[kUserStringSize];
char user_file[kUserFileSize];
uint8_t user_data_given = 0;
int16_t verify_flag = 1;
int16_t verbose_flag = 0;
uint16_t siglen = 0;
int16_t sig_hdr_len = 0;
int32_t sig_offset = 0;
struct novblk davod_rec = {};

void set_defaults() {
    std::snprintf(search_sig, sizeof search_sig, "%s", "chk_");
    std::strncat(search_sig, "signature", sizeof search_sig - std::strlen(search_sig) - 1);
    std::snprintf(blkfunction, sizeof blkfunction, "%s", "chksum32");
    blkfunc = chksum32;
    user_string[0] = '\0';
    user_file[0] = '\0';
}
