/* The start-up guard: linked into a program or a shared library as an object
 * of its own, it checks the file of the module it is linked into as soon as
 * that module is loaded, before any of the module's own code runs.
 *
 * The check library never prints and never ends the process; the guard is
 * the program's side that does.  On a failed check it prints one line,
 *   PATH: self-check failed: STATUS TEXT
 * to standard error and ends the process with exit code 3, the code the
 * tools end with when their own file fails its check.  Built with
 * MORVEX_GUARD_WARN=1 it prints the line and lets the module run on.
 *
 * A module that has never been branded (its signature array is still exactly
 * as hdrgen wrote it) is not a damaged one: the test programs that a
 * configure script links, and a build's own runs before branding, must work.
 * The guard says once on standard error that the module runs unchecked and
 * lets it run.
 *
 * It ends the process with _Exit after flushing the streams, never with
 * exit: the guard may run before the C runtime has set up what the exit
 * handlers and destructors need (in a static program it runs ahead of the
 * runtime's own frame registration), and none of the module's destructors
 * may run for a module that never started.
 *
 * It is C, so that linking it makes no C++ linker necessary for a C program.
 * MORVEX_GUARD_PRIORITY is the constructor's priority in parentheses where
 * the host orders constructors by it (ELF, PE), so that the guard runs ahead
 * of the module's own constructors, and empty elsewhere. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "module_check.h"
#include "morvex.h"
#include "unbranded_array.h"

#ifndef MORVEX_GUARD_WARN
#error "MORVEX_GUARD_WARN must be 0 or 1"
#endif
#ifndef MORVEX_GUARD_PRIORITY
#define MORVEX_GUARD_PRIORITY
#endif

enum { GUARD_EXIT_CODE = 3, STREAM_BUFFER = 8000 };

/* Whether path can be opened for reading by this process; 0 only when the
 * system refuses for want of permission (a file installed execute-only). */
static int readable(const char *path) {
    FILE *f = fopen(path, "rb");
    if (f != NULL) {
        (void)fclose(f);
        return 1;
    }
    return errno != EACCES;
}

/* Lies in the module the guard is linked into: its address names the module. */
static const char module_marker = 0;

static const char *printable(const char *path) { return path != NULL ? path : "(unknown module)"; }

/* The module's path is looked up only for a message: a passing check opens
 * the module's file by the cheapest name the host has for it. */
__attribute__((constructor MORVEX_GUARD_PRIORITY)) static void morvex_guard_start(void) {
    if (blk_array_unbranded(sig_array, blk_user_data_size)) {
        (void)fprintf(stderr, "%s: not branded yet, running unchecked\n",
                      printable(blk_module_path(&module_marker)));
        return;
    }
    const char *path = NULL;
    const int status = blk_check_module(&module_marker, STREAM_BUFFER, &path);
    if (status == BLK_OK) {
        return;
    }
    const char *name = printable(path);
    if (status == BLK_ERR_OPEN && path != NULL && !readable(path)) {
        (void)fprintf(stderr,
                      "%s: self-check failed: %s: it cannot be read by this user "
                      "(a protected file must be readable by whoever runs it)\n",
                      name, get_blk_err_msg(status));
    } else {
        (void)fprintf(stderr, "%s: self-check failed: %s\n", name, get_blk_err_msg(status));
    }
    if (MORVEX_GUARD_WARN == 0) {
        (void)fflush(NULL);
        _Exit(GUARD_EXIT_CODE);
    }
}
