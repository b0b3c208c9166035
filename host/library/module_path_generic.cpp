// Path of the module that holds an address where the host offers no query:
// unknown.
#include "morvex.h"

extern "C" const char *blk_module_path(const void * /*address*/) { return nullptr; }
