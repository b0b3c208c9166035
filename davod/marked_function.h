// The block check function that the target's mark names (morvex.h, "The
// module's mark"), for an ordinary branding.
#ifndef MORVEX_DAVOD_MARKED_FUNCTION_H
#define MORVEX_DAVOD_MARKED_FUNCTION_H

#include "common/module_mark.h"
#include "davod/settings.h"

// Takes the target's mark (nullptr: the target has none that could be
// read).  Without /c= a function the mark names replaces the default (a
// line on standard error says so); a /c= that the mark contradicts, or a
// mark that names several functions and no /c=, is refused with one line.
// A target without a mark is left to the search as before.  Returns 0 to go
// on, or 1.
int take_marked_function(Settings &run, const morvex_common::ModuleMark *mark);

#endif
