// What a brander run is asked to do: the settings from its command line.
// The driver holds them with the later stages of the run (the array the
// search finds, sig_array_check.h; the record written, branding.h) and hands
// each step what it needs; nothing else in the program keeps state.
#ifndef MORVEX_DAVOD_SETTINGS_H
#define MORVEX_DAVOD_SETTINGS_H

#include <cstdint>
#include <optional>
#include <string>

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
using file_check_fn = int (*)(const char *, int32_t, uint16_t, blk_check_fn, uint32_t *,
                              unsigned char *);

struct Settings {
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

    // The signature's length and its array header's, set once it is final.
    uint16_t siglen = 0;
    int16_t sig_hdr_len = 0;

    file_check_fn file_check = morvex_common::tool_file_check;
};

// The defaults of a run: the default signature (morvex_common::
// default_signature), the block function chksum32 and no user data.
void set_defaults(Settings &run);

// Sets siglen and sig_hdr_len from search_sig.
void measure_signature(Settings &run);

#endif
