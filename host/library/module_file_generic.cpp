// Where the host has no cheaper name for a module's file than its path.
#include "host/library/module_file.h"

const char *blk_host_module_file(const void * /*address*/) { return nullptr; }
