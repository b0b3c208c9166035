/* Loading a test plugin and finding its functions, per host. */
#ifndef PLUGIN_LOADER_H
#define PLUGIN_LOADER_H

typedef const char *(*plugin_text_fn)(void);

/* Loads the plugin at path; 1 with its three functions, 0 on failure. */
int load_plugin(const char *path, plugin_text_fn *name, plugin_text_fn *function,
                plugin_text_fn *user_data);

#endif
