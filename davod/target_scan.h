// The pass over the target before anything is written to it: the search for
// the signature and, in the same bytes, the notes of the module's mark.
#ifndef MORVEX_DAVOD_TARGET_SCAN_H
#define MORVEX_DAVOD_TARGET_SCAN_H

#include <cstdio>

#include "common/module_mark.h"
#include "davod/settings.h"
#include "davod/signature_search.h"

struct TargetScan {
    bool mark_read = false;  // the whole file was seen for the mark
    morvex_common::ModuleMark mark;
    SearchOutcome search;  // where searched
};

// Reads the target once: stream is the run's update stream (nullptr where
// the target cannot be opened for update).  With search, the signature is
// searched for and the mark read on the way; without, or where there is no
// update stream, only the mark is read, through a stream of its own where
// need be.
TargetScan scan_target(const Settings &settings, FILE *stream, bool search);

#endif
