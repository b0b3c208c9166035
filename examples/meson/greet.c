/*
 * Returns one fixed string literal; callers must neither free nor change it.
 */
#include "greet.h"

const char *greeting(void) { return "hello from a protected library"; }
