// The state of one brander run: what the command line asks for, what the
// search and the array check find, and the record written into the target.
// The driver owns the one instance and hands it down; nothing else in the
// program keeps state.
#ifndef MORVEX_DAVOD_RUN_STATE_H
#define MORVEX_DAVOD_RUN_STATE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/tool_file_check.h"
#include "lib/record_layout.h"
#include "morvex.h"

// Sizes of the character fields, terminator included.  The signature field
// holds two characters more than the longest signature a header may hold; a
// longer /s= is cut to that.
constexpr int kTargetFileSize = 80;
constexpr int kMaxSigLen = blk_layout::kMaxSignatureLength + 2;
constexpr int kSearchSigSize = kMaxSigLen + 1;
constexpr int kBlkFunctionSize = 20;
constexpr int kUserStringSize = 80;
constexpr int kUserFileSize = 80;
// Shortest signature accepted.
constexpr int kMinSigLen = blk_layout::kMinSignatureLength;

// The file check of both branding passes: the tools' calc_crc_file, through
// mappings under the mapping guard where davod installed it.  Tests put
// another function here to reach the paths of a failing pass.
using file_check_fn = int (*)(const char *, int32_t, uint16_t, uint32_t *, unsigned char *);

struct RunState {
    // From the command line.
    char target_file[kTargetFileSize] = "";   // upper-cased, ".EXE" added without a '.'
    char search_sig[kSearchSigSize] = "";     // signature searched for
    char blkfunction[kBlkFunctionSize] = "";  // name of the block check function
    blk_check_fn block_fn = chksum32;         // the function blkfunction names
    char user_string[kUserStringSize] = "";   // text for the user area
    char user_file[kUserFileSize] = "";       // file for the user area, upper-cased
    uint8_t user_data_given = 0;              // 1 once /us= or /uf= was seen
    uint8_t function_given = 0;               // 1 once a known /c= was seen
    int16_t verify_flag = 1;                  // verify after branding (0 with /n)
    int16_t verbose_flag = 0;                 // dump the record after success (/vb)
    // target_file on the host, resolved once when the name is taken; nothing
    // when the name is ambiguous.
    std::optional<std::string> target_path;

    // Set by the driver before the search.
    uint16_t siglen = 0;      // length of search_sig
    int16_t sig_hdr_len = 0;  // the array header's length for siglen
    // Set by the driver from the search; read by the branding.
    int32_t sig_offset = 0;  // file offset of the found array

    // From the array header (check_sig_array).
    uint16_t array_size = 0;                // high byte first in the header
    uint16_t user_space = 0;                // array_size - 16: bytes in the user area
    uint8_t user_data_flag = 0;             // nonzero: the array has a user area to fill
    std::vector<unsigned char> array_copy;  // the whole array as read
    int32_t user_offset = 0;                // file offset of the user area

    struct novblk davod_rec = {};  // the record written into the target

    file_check_fn file_check = morvex_common::tool_file_check;
};

// The defaults of a run: the default signature (morvex_common::
// default_signature), the block function chksum32 and no user data.
void set_defaults(RunState &run);

#endif
