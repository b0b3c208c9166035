// Names under which the file of a module opens more cheaply than by its path.
// Internal to the check library; one implementation file per host.
#ifndef MORVEX_HOST_MODULE_FILE_H
#define MORVEX_HOST_MODULE_FILE_H

// The most names blk_host_module_files gives.
constexpr int kBlkModuleFileNames = 2;

// Fills names with up to kBlkModuleFileNames names of the module that holds
// address, cheapest first, the last the surest, and returns how many (0
// where the host has none: the caller then opens the module by
// blk_module_path).  A check whose file does not pass under one name is
// tried under the next, and the last verdict reached counts.  Opening a
// name may still fail where the path would open (a system without /proc):
// the caller then tries the path.
int blk_host_module_files(const void *address, const char *names[kBlkModuleFileNames]);

#endif
