/*
 * Reconciles the block check function that the target's mark names with the /c= option before an
 * ordinary branding. The result is one of three: the settings stay as they are, the mark's
 * function replaces theirs, or a refusal is printed on standard output.
 */
#include "davod/marked_function.h"

#include <cstdio>
#include <string>

#include "common/ascii_text.h"
#include "common/block_functions.h"
#include "common/module_mark.h"

int take_marked_function(Settings &run, const morvex_common::ModuleMark *mark) {
    if (mark == nullptr) {
        return 0;
    }
    const morvex_common::MarkedFunction marked = morvex_common::marked_function(*mark);
    if (marked.reading == morvex_common::MarkReading::kNone) {
        return 0;
    }
    const std::string names = morvex_common::function_names(marked.candidates);
    // With /c= given, any function among the mark's candidates is accepted, even when the mark
    // names several.
    if (run.function_given != 0) {
        const morvex_common::BlockFunction *given =
            morvex_common::find_block_function(run.blkfunction);
        if ((marked.candidates & morvex_common::function_bit(given)) != 0) {
            return 0;
        }
        std::printf("Error - File (%s) is marked as built with %s, not /c=%s.\n", run.target_file,
                    names.c_str(), run.blkfunction);
        return 1;
    }
    if (marked.reading == morvex_common::MarkReading::kAmbiguous) {
        std::printf("Error - File (%s) links %s: name its function with /c=.\n", run.target_file,
                    names.c_str());
        return 1;
    }
    // The name and the function pointer are both replaced, so the settings name the function they
    // will call.
    morvex_common::copy_field(run.blkfunction, sizeof run.blkfunction, marked.function->name);
    run.block_fn = marked.function->fn;
    std::fprintf(stderr, "davod: %s is marked as built with %s.\n", run.target_file,
                 marked.function->name);
    return 0;
}
