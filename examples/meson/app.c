/* A program protected by its build alone: no call to the check library. */
#include <stdio.h>

#include "greet.h"

int main(void) {
    printf("app: main ran, %s\n", greeting());
    return 0;
}
