// I/O that ends the program on failure: each routine returns only when it
// succeeded; otherwise it prints one line and ends the process with exit
// code 1.  The process ends with its streams open; the runtime closes them
// without writing anything the program did not write.
#ifndef MORVEX_DAVOD_FATAL_IO_H
#define MORVEX_DAVOD_FATAL_IO_H

#include <cstdint>
#include <cstdio>

#include "host/tools/dos_names.h"

// Prints "Error: [text] Exiting..." and ends the process with code.
[[noreturn]] void fail_exit(int code, const char *text);

// Opens a DOS-style name (see dos_names.h).
FILE *open_or_die(const char *name, const char *mode, dos_names::Options options = {});

void read_or_die(void *buf, int size, int count, FILE *stream);
void write_or_die(const void *buf, int size, int count, FILE *stream);

// Positions the stream; every caller counts from the start of the file.
void seek_or_die(FILE *stream, int32_t position, int origin);

#endif
