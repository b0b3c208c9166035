/* Loading a test plugin with LoadLibrary. */
#include <string.h>
#include <windows.h>

#include "plugin_loader.h"

/* The FARPROC is copied bytewise into the plugin_text_fn; 0 when the module exports no such name. */
static int find(HMODULE module, const char *symbol, plugin_text_fn *fn) {
    FARPROC address = GetProcAddress(module, symbol);
    if (address == NULL) {
        return 0;
    }
    memcpy(fn, &address, sizeof *fn);
    return 1;
}

int load_plugin(const char *path, plugin_text_fn *name, plugin_text_fn *function,
                plugin_text_fn *user_data) {
    HMODULE module = LoadLibraryA(path);
    /* The module is not freed, so its functions stay callable; 1 only when all three names are
       found. */
    return module != NULL && find(module, "plugin_name", name) &&
           find(module, "plugin_function", function) && find(module, "plugin_user_data", user_data);
}
