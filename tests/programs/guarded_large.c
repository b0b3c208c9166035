/* A program protected by the start-up guard whose file is longer than the
 * 256 KiB that the guard's check reads through a window of its own, so that
 * the check takes its buffers. */
#include <stdio.h>

/* Initialised, so that it lies in the file. */
static const unsigned char padding[300 * 1024] = {1};

int main(void) {
    const volatile unsigned char *first = padding;
    return puts(first[0] == 1 ? "main ran" : "no padding") == EOF;
}
