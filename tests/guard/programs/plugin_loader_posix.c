/* Loading a test plugin with dlopen.  RTLD_GLOBAL puts every plugin's
 * exported names in the process's global scope, where any name of the check
 * library that leaked from one module would be bound by the next. */
#include <dlfcn.h>
#include <string.h>

#include "plugin_loader.h"

static int find(void *handle, const char *symbol, plugin_text_fn *fn) {
    void *address = dlsym(handle, symbol);
    if (address == NULL) {
        return 0;
    }
    memcpy(fn, &address, sizeof *fn);
    return 1;
}

int load_plugin(const char *path, plugin_text_fn *name, plugin_text_fn *function,
                plugin_text_fn *user_data) {
    void *handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    return handle != NULL && find(handle, "plugin_name", name) &&
           find(handle, "plugin_function", function) && find(handle, "plugin_user_data", user_data);
}
