// hdrgen: writes the C header that gives a program its signature array.
#include "morvex.h"
#include "run.h"

int main(int argc, char **argv) {
    hdrgen::print_banner();
    // The program checks its own file the way it lets others check theirs; a
    // changed file is reported and the run goes on.
    const int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    const int erlatch = hdrgen::self_check_latch(status);
    return hdrgen::run_hdrgen(argc, argv, erlatch);
}
