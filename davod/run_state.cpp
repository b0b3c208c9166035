#include "davod/run_state.h"

#include <cstdio>
#include <cstring>

void set_defaults(RunState &run) {
    std::snprintf(run.search_sig, sizeof run.search_sig, "%s", "chk_");
    std::strncat(run.search_sig, "signature",
                 sizeof run.search_sig - std::strlen(run.search_sig) - 1);
    std::snprintf(run.blkfunction, sizeof run.blkfunction, "%s", "chksum32");
    blkfunc = chksum32;
    run.user_string[0] = '\0';
    run.user_file[0] = '\0';
}
