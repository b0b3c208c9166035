#include "hdrgen/args.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/ascii_text.h"
#include "hdrgen/array_layout.h"
#include "hdrgen/signature_check.h"
#include "lib/record_layout.h"

namespace hdrgen {

using morvex_common::copy_field;
using morvex_common::starts_with_ignore_case;

namespace {

constexpr int32_t kMaxUserData = blk_layout::kMaxUserDataSize;

// Leading white space and a sign, then digits up to the first other
// character; no digit reads as 0.  Large values saturate well above the cap.
int32_t read_decimal(const char *p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value < 1000000) {
            value = value * 10 + (*p - '0');
        }
    }
    return negative ? -value : value;
}

void reserve_user_data(Settings &s, int32_t number) {
    if (number <= 0) {
        return;
    }
    if (number > kMaxUserData) {
        number = kMaxUserData;
    }
    s.arsize = static_cast<int16_t>(number + kMinArraySize);
    s.user_data_flag = 1;
    s.user_data_size = static_cast<int16_t>(number);
    std::printf("Reserving %d bytes for user data..\n", static_cast<int>(number));
}

}  // namespace

void take_signature(Settings &s, const char *word) {
    if (word[0] == '/') {
        return;
    }
    const std::size_t len = std::strlen(word);
    if (len < sizeof s.sig) {
        copy_field(s.sig, sizeof s.sig, word);
        return;
    }
    // Too long for the field as typed: clean it up whole first, so that what
    // is stored either is the signature or still reads as too long.
    std::vector<char> whole(word, word + len + 1);
    clean_signature(whole.data());
    copy_field(s.sig, sizeof s.sig, whole.data());
    s.sig_cleaned = true;
}

void do_args(Settings &s, int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        char buf[80];
        copy_field(buf, sizeof buf, argv[i]);
        morvex_common::lower_ascii(buf);
        if (buf[0] != '/') {
            continue;
        }
        // Every test runs on the same word, each from where the cursor now
        // stands: "/o=?" names the file "?" and then asks for help.
        const char *sp = buf + 1;
        if (starts_with_ignore_case(sp, "o=")) {
            sp += 2;
            copy_field(s.outfile, sizeof s.outfile, sp);
            std::printf("Setting output file name to %s.\n", s.outfile);
        }
        if (starts_with_ignore_case(sp, "c=")) {
            sp += 2;
            copy_field(s.blkfunction, sizeof s.blkfunction, sp);
            std::printf("Setting block check function to %s.\n", s.blkfunction);
        }
        if (starts_with_ignore_case(sp, "uf=")) {
            sp += 3;
        }
        if (starts_with_ignore_case(sp, "us=")) {
            sp += 3;
            reserve_user_data(s, read_decimal(sp));
        }
        if (starts_with_ignore_case(sp, "?")) {
            do_help();
        }
    }
}

void do_help() { std::printf("?????????????\n"); }

void print_usage() {
    std::printf(" OPTIONAL SWITCHES:\n");
    std::printf("   /us=XXX  : reserve xxx bytes for USer data in array.\n");
    std::printf("   /o=ZZZ.X : Output to file ZZZ.X instead of SIGNATUR.H\n");
    std::printf("   /c=foo   : Use  foo() as the block check routine \n");
    std::printf(" Example: HDRGEN  \"Brown Fox\"  /US=128  /O=sig.h \n\n");
}

}  // namespace hdrgen
