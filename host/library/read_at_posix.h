// Reads and sizes by descriptor on POSIX systems, for the file windows of a
// stream and for the check's own file.  Internal to the check library.
#ifndef MORVEX_HOST_READ_AT_POSIX_H
#define MORVEX_HOST_READ_AT_POSIX_H

#include <stddef.h>
#include <stdint.h>

// Up to len bytes at offset of fd's file into buf: the number read (fewer
// only at the end of the file), or -1 on an error.
long blk_posix_read_at(int fd, int32_t offset, void *buf, size_t len);

// fd's file's length where it is a regular file; false for anything else.
bool blk_posix_regular_size(int fd, int64_t *size);

#endif
