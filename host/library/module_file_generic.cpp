// Where the host has no cheaper name for a module's file than its path.
#include "host/library/module_file.h"

int blk_host_module_files(const void * /*address*/, const char * /*names*/[kBlkModuleFileNames]) {
    return 0;
}
