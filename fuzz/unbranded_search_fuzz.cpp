/*
 * Builds the fuzzer entry for the search for never-branded arrays from its shared target check.
 */
#include "fuzz_main.h"
#include "targets.h"

MORVEX_FUZZ_ENTRY(morvex_fuzz::unbranded_search_one)
