// Own executable path where the host offers no query: argument 0 as given.
#include "morvex.h"

extern "C" const char *blk_self_path(const char *argv0) { return argv0; }
