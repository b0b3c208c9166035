/* A program that links a shared library of its own project. */
#include <stdio.h>

const char *greet(void);

int main(void) {
    puts(greet());
    return 0;
}
