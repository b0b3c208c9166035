/* Linked into every program and shared library of the coverage build, with
 * -Wl,--wrap=_Exit: a module that ends its process with _Exit (the start-up
 * guard refusing a file) writes its counts first, as exit would have.  Each
 * module carries its own copy and writes its own counts. */
#include <gcov.h>
#include <stdlib.h>

/* The linker gives these names to the wrapped and the real function. */
void __real__Exit(int status) __attribute__((noreturn));
void __wrap__Exit(int status) __attribute__((noreturn, visibility("hidden")));

void __wrap__Exit(int status) {
    __gcov_dump();
    __real__Exit(status);
}
