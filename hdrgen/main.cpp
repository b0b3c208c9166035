// hdrgen: writes the C header that gives a program its signature array.
#include "common/self_check.h"
#include "hdrgen/exit_codes.h"
#include "hdrgen/run.h"
#include "host/tools/exit_code.h"

int main(int argc, char **argv) {
    hdrgen::print_banner();
    const int self = morvex_common::check_self(argc, argv);
    const int erlatch = morvex_common::after_self_check(self, hdrgen::kExitOk);
    return host_exit::code(hdrgen::run_hdrgen(argc, argv, erlatch));
}
