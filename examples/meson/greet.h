/* A protected shared library: it checks its own file when it is loaded. */
#ifndef GREET_H
#define GREET_H

const char *greeting(void);

#endif
