/* The floor under the start-up guard's cost: the smallest program that reads
 * the file named as its one argument at start, as the guard reads its
 * module's file (open, size, the bytes through an 8 KiB window on the stack,
 * close), and computes nothing from it. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        return 1;
    }
    unsigned char window[8192];
    for (off_t at = 0; at < st.st_size; at += (off_t)sizeof window) {
        const ssize_t n = pread(fd, window, sizeof window, at);
        if (n <= 0) {
            return 1;
        }
    }
    (void)close(fd);
    return 0;
}
