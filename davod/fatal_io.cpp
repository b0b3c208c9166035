/*
 * Opening, reading, writing and seeking that return only on success. Each failure prints one line
 * and calls std::exit with kExitFailed, so callers never test a result and the process ends with
 * its streams still open.
 */
#include "davod/fatal_io.h"

#include <cstdlib>

#include "davod/exit_codes.h"

void fail_exit(int code, const char *text) {
    std::printf("Error: [%s] Exiting...\n", text);
    std::exit(code);
}

FILE *open_or_die(const char *name, const char *mode, dos_names::Options options) {
    FILE *stream = dos_names::open(name, mode, options);
    if (stream == nullptr) {
        fail_exit(davod::kExitFailed, "Can't open file.");
    }
    return stream;
}

// A size or count of zero or less does nothing and counts as success, so a negative int never
// becomes a huge size_t.
void read_or_die(void *buf, int size, int count, FILE *stream) {
    if (size <= 0 || count <= 0) {
        return;
    }
    const size_t got =
        std::fread(buf, static_cast<size_t>(size), static_cast<size_t>(count), stream);
    // fread counts whole items only, so a last item read in part is a failure here.
    if (got != static_cast<size_t>(count)) {
        fail_exit(davod::kExitFailed, "Can't read from file");
    }
}

void write_or_die(const void *buf, int size, int count, FILE *stream) {
    if (size <= 0 || count <= 0) {
        return;
    }
    const size_t put =
        std::fwrite(buf, static_cast<size_t>(size), static_cast<size_t>(count), stream);
    if (put != static_cast<size_t>(count)) {
        fail_exit(davod::kExitFailed, "Can't write to file");
    }
}

// Taking an int32_t position limits every seek to offsets below 2 GiB.
void seek_or_die(FILE *stream, int32_t position, int origin) {
    if (std::fseek(stream, static_cast<long>(position), origin) != 0) {
        std::printf("Error seeking file to position %ld. Exiting...\n",
                    static_cast<long>(position));
        std::exit(davod::kExitFailed);
    }
}
