/* Preloaded into a guarded program, moves it into the folder that
 * MORVEX_TEST_CHDIR names before the program's own constructors run, so that
 * a relative name the program was started by means another file by the time
 * its start-up guard runs. */
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void move_away(void) {
    const char *folder = getenv("MORVEX_TEST_CHDIR");
    if (folder != NULL && chdir(folder) != 0) {
        _exit(97);
    }
}
