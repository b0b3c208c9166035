#include "run.h"

#include <cstdio>
#include <cstring>

#include "args.h"
#include "array_layout.h"
#include "block_function_name.h"
#include "exit_codes.h"
#include "header_output.h"
#include "morvex.h"
#include "settings.h"
#include "signature_check.h"

namespace hdrgen {

void print_banner() {
    std::printf("\n\nHdrgen, Version 2.0 Signature Array Writer.\n");
    std::printf(" A part of the Morvex (tm) tool system.\n");
}

int self_check_latch(int status) {
    if (status == 0) {
        return kExitOk;
    }
    std::printf("Warning, changes detected to myself (%s).\n", get_blk_err_msg(status));
    return kExitSelfChanged;
}

int run_hdrgen(int argc, char **argv, int erlatch) {
    // "--help" would be refused as a signature; the banner above is the
    // version ("--version" stays a valid signature).
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Usage: hdrgen [SIGNATURE] [/us=SIZE] [/o=FILE] [/c=FUNCTION]\n");
        print_usage();
        return erlatch;
    }
    Settings s;
    init_values(s);
    if (argc > 1) {
        take_signature(s, argv[1]);
    }
    do_args(s, argc, argv);
    set_defaults(s);
    if (argc < 2) {
        print_usage();
    }
    int siglen = 0;
    if (!check_signature(s, siglen) || !check_block_function(s)) {
        return kExitBadInput;
    }
    size_array(s, siglen);
    return write_output(s, siglen, erlatch);
}

}  // namespace hdrgen
