/* Protected, but nothing in it calls morvex() and it links no guard: the
 * build must refuse it. */
#include <stdio.h>

int main(void) {
    printf("never checked\n");
    return 0;
}
