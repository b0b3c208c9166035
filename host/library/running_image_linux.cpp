// Whether a stream is open on the running program's own file, on Linux: the
// kernel names that file /proc/self/exe.
#include <sys/stat.h>

#include "host/library/file_window.h"

bool blk_host_is_running_image(FILE *f) {
    struct stat self;
    struct stat file;
    return stat("/proc/self/exe", &self) == 0 && fstat(fileno(f), &file) == 0 &&
           self.st_dev == file.st_dev && self.st_ino == file.st_ino;
}
