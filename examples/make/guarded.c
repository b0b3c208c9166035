/* A program protected by its build alone: it links the start-up guard and
 * makes no call to the check library. */
#include <stdio.h>

int main(void) {
    printf("guarded: main ran\n");
    return 0;
}
