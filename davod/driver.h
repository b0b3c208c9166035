// One run of the brander: banner, self-check, command line, search,
// branding, closing lines.
#ifndef MORVEX_DAVOD_DRIVER_H
#define MORVEX_DAVOD_DRIVER_H

// Returns the run's result; the process exit code is its low eight bits:
// 0 branded; 1 help shown, signature not found or found more than once; 2 a
// refused command line or a signature shorter than 8 characters; 3 the
// program's own check failed; -1 to -4 (255 to 252) a failed branding.
int davod_main(int argc, char **argv);

#endif
