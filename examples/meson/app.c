/* A program protected by its build alone: no call to the check library. */
#include <stdio.h>

int main(void) {
    printf("app: main ran\n");
    return 0;
}
