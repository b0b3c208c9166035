/* Makes one chosen C allocation fail, for tests of what a program does when
 * memory runs out.  Linked only into test copies of the programs, with
 * -Wl,--wrap=malloc -Wl,--wrap=calloc, so that it sees every malloc and
 * calloc call of the program's own code and of the Morvex library (not those
 * of the C++ runtime, which has its own references).
 *
 * In a C++ program, failing_alloc_new.cpp brings the C++ allocations
 * (operator new) under the same choice.
 *
 * MORVEX_TEST_FAIL_ALLOC chooses the request by its size in bytes:
 *   SIZE     every request of exactly SIZE bytes fails;
 *   SIZE:N   only the N-th request of SIZE bytes fails (counted from 1).
 * Unset or unreadable, nothing fails. */
#include <stdint.h>
#include <stdlib.h>

/* The linker gives these names to the wrapped and the real functions. */
/* NOLINTBEGIN(bugprone-reserved-identifier) */
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__wrap_malloc(size_t size);
void *__wrap_calloc(size_t count, size_t size);

static int choice_read;
static unsigned long fail_size;
static unsigned long fail_nth; /* 0: every one */
static unsigned long seen;
static int active;

static void read_choice(void) {
    const char *text = getenv("MORVEX_TEST_FAIL_ALLOC");
    char *end = NULL;
    choice_read = 1;
    if (text == NULL || *text == '\0') {
        return;
    }
    fail_size = strtoul(text, &end, 10);
    if (end == text) {
        return;
    }
    if (*end == ':') {
        const char *nth = end + 1;
        fail_nth = strtoul(nth, &end, 10);
        if (end == nth || fail_nth == 0) {
            return;
        }
    }
    active = *end == '\0';
}

int morvex_test_allocation_fails(size_t size);

int morvex_test_allocation_fails(size_t size) {
    if (!choice_read) {
        read_choice();
    }
    if (!active || size != fail_size) {
        return 0;
    }
    ++seen;
    return fail_nth == 0 || seen == fail_nth;
}

void *__wrap_malloc(size_t size) {
    return morvex_test_allocation_fails(size) ? NULL : __real_malloc(size);
}

void *__wrap_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        return __real_calloc(count, size);
    }
    return morvex_test_allocation_fails(count * size) ? NULL : __real_calloc(count, size);
}
/* NOLINTEND(bugprone-reserved-identifier) */
