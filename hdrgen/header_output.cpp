/*
 * Builds the signature array and writes the header into a temporary OutputFile, which replaces the
 * target only when it commits. Returns erlatch on success or the exit code of the failure.
 */
#include "hdrgen/header_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "hdrgen/array_layout.h"
#include "hdrgen/exit_codes.h"
#include "hdrgen/header_date.h"
#include "hdrgen/header_writer.h"
#include "hdrgen/output_file.h"

namespace hdrgen {

int write_output(const Settings &s, int siglen, int erlatch) {
    std::vector<unsigned char> sigptr;
    try {
        // A failed allocation becomes exit code 1 instead of an uncaught exception.
        sigptr.resize(static_cast<uint16_t>(s.arsize));
    } catch (const std::bad_alloc &) {
        std::printf("Error, can't get memory for signature array.. \n");
        return kExitBadInput;
    }
    char date[80];
    // The date is settled before the output is opened, so a bad SOURCE_DATE_EPOCH creates no
    // temporary file.
    if (!header_date(std::getenv("SOURCE_DATE_EPOCH"), date, sizeof date)) {
        std::printf("Error, SOURCE_DATE_EPOCH is not a whole number of seconds since 1970.\n");
        return kExitBadInput;
    }
    // The date text ends in a newline, and a blank takes its place so the header's comment stays
    // on one line.
    if (char *end = std::strchr(date, '\n')) {
        *end = ' ';
    }
    OutputFile out;
    if (!out.open(s.outfile)) {
        std::printf("Unable to open %s .\n", s.outfile);
        return kExitFileError;
    }
    std::printf("Generating output file %s ...\n", s.outfile);
    fill_array(s, siglen, sigptr.data());
    write_header(out.stream(), s, siglen, sigptr.data(), date);
    if (!out.commit()) {
        std::printf("Unable to write %s .\n", s.outfile);
        return kExitFileError;
    }
    std::printf("File sucessfully generated..\n");
    return erlatch;
}

}  // namespace hdrgen
