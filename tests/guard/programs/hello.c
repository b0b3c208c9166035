/* A C program protected by its build alone: no call to the check library. */
#include <stdio.h>

int main(void) {
    puts("main ran");
    return 0;
}
