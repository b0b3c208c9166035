/*
 * Fills a RunState with the run's defaults: the default signature, chksum32 by both name and
 * function, and empty user data.
 */
#include "davod/run_state.h"

#include <cstdio>

#include "common/default_signature.h"

void set_defaults(RunState &run) {
    morvex_common::default_signature(run.search_sig, sizeof run.search_sig);
    std::snprintf(run.blkfunction, sizeof run.blkfunction, "%s", "chksum32");
    run.block_fn = chksum32;
    run.user_string[0] = '\0';
    run.user_file[0] = '\0';
}
