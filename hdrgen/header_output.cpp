#include "hdrgen/header_output.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "hdrgen/array_layout.h"
#include "hdrgen/exit_codes.h"
#include "hdrgen/header_writer.h"
#include "hdrgen/output_file.h"
#include "host_clock.h"

namespace hdrgen {

int write_output(const Settings &s, int siglen, int erlatch) {
    std::vector<unsigned char> sigptr;
    try {
        sigptr.resize(static_cast<uint16_t>(s.arsize));
    } catch (const std::bad_alloc &) {
        std::printf("Error, can't get memory for signature array.. \n");
        return kExitBadInput;
    }
    OutputFile out;
    if (!out.open(s.outfile)) {
        std::printf("Unable to open %s .\n", s.outfile);
        return kExitFileError;
    }
    std::printf("Generating output file %s ...\n", s.outfile);
    const int64_t thistime = host_clock::now();
    fill_array(s, siglen, sigptr.data());
    char date[80];
    host_clock::ctime_text(thistime, date, sizeof date);
    if (char *end = std::strchr(date, '\n')) {
        *end = ' ';
    }
    write_header(out.stream(), s, siglen, sigptr.data(), date);
    if (!out.commit()) {
        std::printf("Unable to write %s .\n", s.outfile);
        return kExitFileError;
    }
    std::printf("File sucessfully generated..\n");
    return erlatch;
}

}  // namespace hdrgen
