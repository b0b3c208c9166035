// Windows of an open file for the file check: large reads at an offset and,
// where the system allows it, read-only mappings.  Internal to the check
// library; one implementation file per host family.
#ifndef MORVEX_HOST_FILE_WINDOW_H
#define MORVEX_HOST_FILE_WINDOW_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Mapped windows start at multiples of this many bytes (a multiple of every
// page size and of the Windows allocation granularity).
constexpr int32_t kBlkMapAlign = 65536;

// Reads up to len bytes at offset of f's file into buf; returns the number
// read (fewer only at the end of the file), or -1 on an error.  May move the
// stream's position; the caller reads the stream no further.
long blk_host_read_at(FILE *f, int32_t offset, void *buf, size_t len);

// The length of f's file where it is a regular file, measured without moving
// or filling the stream (what blk_fsize gives for it); false for anything
// else, or where the host cannot tell, and the caller measures through the
// stream.
bool blk_host_regular_size(FILE *f, int64_t *size);

// A read-only view of part of a file.
struct BlkHostMap {
    const unsigned char *base = nullptr;  // the view, from its aligned start
    size_t length = 0;
    void *handle = nullptr;  // what else the host needs to release the view
};

// Maps len bytes from offset (a multiple of kBlkMapAlign) of f's file.  False,
// with nothing mapped, where it cannot, and where f is not a regular file
// that holds all of them now: a pipe or a device is read, and so is a file
// that has already become shorter than the caller measured.
bool blk_host_map(FILE *f, int32_t offset, size_t len, BlkHostMap *map);
void blk_host_unmap(BlkHostMap *map);

// Whether f is open on the running program's own executable file.
bool blk_host_is_running_image(FILE *f);

#endif
