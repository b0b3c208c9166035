// A protected C++ program in a project without C: morvex_protect compiles
// the signature array as C++.
#include <cstdio>

#include "morvex.h"

int main(int argc, char **argv) {
    const int status = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    std::printf("status %d: %s\n", status, get_blk_err_msg(status));
    return status == 0 ? 0 : 1;
}
