// Where the running program's own file cannot be told apart from any other,
// no stream counts as it (so the file check maps nothing).
#include "host/library/file_window.h"

bool blk_host_is_running_image(FILE *) { return false; }
