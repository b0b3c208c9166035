/* Linked into every program and shared library of the coverage build (each
 * module carries its own copy), with -Wl,--wrap=_Exit.
 *
 * A module that ends its process with _Exit (the start-up guard refusing a
 * file) writes its counts first, as exit would have.
 *
 * A run under a limit on the size of written files (the write failure
 * tests) could write only the start of a count file, and a count file cut
 * short spoils the counts of every later run of its object.  Where the
 * limit can be lifted once the run is over, it is, and the counts are
 * written in full; where it cannot, the run writes its counts under a
 * folder of its own, which the script leaves out. */
#include <gcov.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#define APART "/limited"

/* Runs before the counts are written: at exit (registered below, so before
 * the destructors that write them), or before _Exit. */
static void make_counts_writable(void) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    if (limit.rlim_max == RLIM_INFINITY) {
        limit.rlim_cur = RLIM_INFINITY;
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            return;
        }
    }
    const char *prefix = getenv("GCOV_PREFIX");
    if (prefix == NULL) {
        return;
    }
    const size_t len = strlen(prefix);
    if (len >= strlen(APART) && strcmp(prefix + len - strlen(APART), APART) == 0) {
        return; /* moved already, by another module of the process */
    }
    char apart[4096];
    if (snprintf(apart, sizeof apart, "%s" APART, prefix) < (int)sizeof apart) {
        (void)setenv("GCOV_PREFIX", apart, 1);
    }
}

__attribute__((constructor)) static void before_counts_at_exit(void) {
    (void)atexit(make_counts_writable);
}

/* The linker gives these names to the wrapped and the real function. */
void __real__Exit(int status) __attribute__((noreturn));
void __wrap__Exit(int status) __attribute__((noreturn, visibility("hidden")));

void __wrap__Exit(int status) {
    make_counts_writable();
    __gcov_dump();
    __real__Exit(status);
}
