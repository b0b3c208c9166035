/*
 * Prints the string from greeting() with a trailing newline, then exits 0.
 */
#include <stdio.h>

#include "greeting.h"

int main(void) {
    puts(greeting());
    return 0;
}
