// A name under which the file of a module opens more cheaply than by its
// path.  Internal to the check library; one implementation file per host.
#ifndef MORVEX_HOST_MODULE_FILE_H
#define MORVEX_HOST_MODULE_FILE_H

// The name, or nullptr where the host has none for the module that holds
// address (the caller then opens it by blk_module_path).  Opening the name
// may still fail where the path would open (a system without /proc): the
// caller then tries the path.
const char *blk_host_module_file(const void *address);

#endif
