// The libFuzzer entry of a target: a failed property ends the run with its
// description, which makes the fuzzer keep the input.  The tools' messages
// on standard output are dropped; libFuzzer reports on standard error.
#ifndef MORVEX_FUZZ_MAIN_H
#define MORVEX_FUZZ_MAIN_H

#include <cstdio>
#include <cstdlib>

#define MORVEX_FUZZ_ENTRY(check)                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { \
        const char *failed = check(data, size);                               \
        if (failed != nullptr) {                                              \
            fprintf(stderr, "property failed: %s\n", failed);                 \
            abort();                                                          \
        }                                                                     \
        return 0;                                                             \
    }

#endif
