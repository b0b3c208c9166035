// The brander's global settings: filled by the driver and the argument
// parser before the search, read by the search, the array check and the
// branding.
#ifndef MORVEX_DAVOD_SETTINGS_H
#define MORVEX_DAVOD_SETTINGS_H

#include <cstdint>

#include "morvex.h"

// Sizes of the character fields, terminator included.
constexpr int kTargetFileSize = 80;
constexpr int kMaxSigLen = 42;
constexpr int kSearchSigSize = kMaxSigLen + 1;
constexpr int kBlkFunctionSize = 20;
constexpr int kUserStringSize = 80;
constexpr int kUserFileSize = 80;
// Shortest signature accepted.
constexpr int kMinSigLen = 8;

extern char target_file[kTargetFileSize];   // upper-cased, ".EXE" added without a '.'
extern char search_sig[kSearchSigSize];     // signature searched for
extern char blkfunction[kBlkFunctionSize];  // name of the block check function
extern char user_string[kUserStringSize];   // text for the user area
extern char user_file[kUserFileSize];       // file for the user area, upper-cased
extern uint8_t user_data_given;             // 1 once /us= or /uf= was seen
extern int16_t verify_flag;                 // verify after branding (0 with /n)
extern int16_t verbose_flag;                // dump the record after success (/vb)
extern uint16_t siglen;                     // length of search_sig
extern int16_t sig_hdr_len;                 // the array header's length for siglen
extern int32_t sig_offset;                  // file offset of the found array
extern struct novblk davod_rec;             // the record written into the target

// The defaults of a run: the signature "chk_" "signature" (assembled here so
// that the program holds that string only in its own signature array), the
// block function chksum32 and no user data.
void set_defaults();

#endif
