// The file that a file check reads.  Internal to the check library; one
// implementation file per host family.
//
// Where the host reads a file at offsets without a stream (POSIX), the file
// is opened as a descriptor alone, and a stream is made over it only when the
// check reads through one: a short file's check with the library's own block
// check functions then runs no stream code at all.  A stream's first use in a
// process faults in pages of the C library's code and data that a small
// program never touches otherwise, about 2 % of its start.  Elsewhere the
// file is opened as a stream at once.
#ifndef MORVEX_HOST_CHECK_FILE_H
#define MORVEX_HOST_CHECK_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

class BlkCheckFile {
public:
    BlkCheckFile() = default;
    ~BlkCheckFile() { close(); }
    BlkCheckFile(const BlkCheckFile &) = delete;
    BlkCheckFile &operator=(const BlkCheckFile &) = delete;

    // Opens path for reading, as fopen(path, "rb") does; false where it
    // cannot.
    bool open(const char *path);

    // Whether the stream is made only at the first call of make_stream (else
    // the caller installs its buffer at once, before any read).
    static bool stream_on_demand();

    // Makes the stream over the file (once) and installs buffer, size bytes,
    // with full buffering: BLK_OK, BLK_ERR_OPEN where no stream can be made
    // over the open file (no memory for it), BLK_ERR_BUFFERING where the
    // buffer is refused.
    int make_stream(char *buffer, size_t size);

    // The stream, once made; nullptr before.
    FILE *stream() const { return stream_; }

    // The file's length where it is a regular file, as blk_host_regular_size
    // measures it; false for anything else, or where the host cannot tell.
    bool regular_size(int64_t *size) const;

    // As blk_host_read_at: up to len bytes at offset into buf; the number
    // read (fewer only at the end of the file), or -1 on an error.
    long read_at(int32_t offset, void *buf, size_t len);

    // Closes the stream, or the file where no stream was made.
    void close();

private:
    FILE *stream_ = nullptr;
    int fd_ = -1;
    bool buffered_ = false;
};

#endif
