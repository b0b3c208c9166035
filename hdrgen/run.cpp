/*
 * Runs the generator in a fixed order: argv[1] goes to take_signature, do_args and then
 * set_defaults fill the rest of the settings, the signature and the block function are checked,
 * and the array is sized from the signature's length before the header is written.
 */
#include "hdrgen/run.h"

#include <cstdio>
#include <cstring>

#include "hdrgen/args.h"
#include "hdrgen/array_layout.h"
#include "hdrgen/block_function_name.h"
#include "hdrgen/exit_codes.h"
#include "hdrgen/header_output.h"
#include "hdrgen/settings.h"
#include "hdrgen/signature_check.h"
#include "morvex.h"

namespace hdrgen {

void print_banner() {
    std::printf("\n\nHdrgen, Version 2.0 Signature Array Writer.\n");
    std::printf(" A part of the Morvex (tm) tool system.\n");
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
    if (argc > 1) {
        take_signature(s, argv[1]);
    }
    do_args(s, argc, argv);
    set_defaults(s);
    // Without arguments the usage is shown, yet the run goes on with the default signature.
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
