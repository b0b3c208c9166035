/*
 * Writes the generated header text. write_header writes the signature as character literals, then
 * calls dump_line repeatedly to print the array's later bytes as decimal values, eight to a line,
 * each line tagged with its starting index.
 */
#include "hdrgen/header_writer.h"

namespace hdrgen {

int dump_line(FILE *td, const unsigned char *buf, int index, int size) {
    int last_dumped;
    // With size 50, index 40 prints 40 to 47 and returns 47. Index 48 takes the else branch,
    // prints 48 and 49, and returns 49.
    if (index + 8 <= size - 1) {
        for (int i = index; i < index + 8; ++i) {
            std::fprintf(td, "%4d,", buf[i]);
        }
        last_dumped = index + 7;
    } else {
        for (int i = index; i < size - 1; ++i) {
            std::fprintf(td, "%4d,", buf[i]);
        }
        std::fprintf(td, "%4d ", buf[size - 1]);
        last_dumped = size - 1;
    }
    std::fprintf(td, "   /*--- %d ---*/\n", index);
    return last_dumped;
}

void write_header(FILE *td, const Settings &s, int siglen, const unsigned char *sigptr,
                  const char *date) {
    std::fprintf(td, "\n/*  %s */ \n\n", date);
    std::fprintf(td, "int blk_user_data_size = %d;\n\n", static_cast<int>(s.user_data_size));
    std::fprintf(td, "#define  SIG_AR_SIZE  %d\n\n", static_cast<int>(s.arsize));
    std::fprintf(td, "unsigned char sig_array[SIG_AR_SIZE] = { \n");
    for (int i = 0; i < siglen; ++i) {
        const char c = s.sig[i];
        // A quote or backslash needs a backslash before it to stay a valid character literal.
        if (c == '\'' || c == '\\') {
            std::fprintf(td, "'\\%c',", c);
        } else {
            std::fprintf(td, "'%c',", c);
        }
    }
    std::fprintf(td, "  /* the signature */ \n");
    // Starts at the signature's terminator and moves past each line's last index until s.arsize.
    for (int index = siglen; index < s.arsize;) {
        index = dump_line(td, sigptr, index, s.arsize) + 1;
    }
    std::fprintf(td, " }; \n\n");
    std::fprintf(td, "unsigned long (*blkfunc)( char *, int, unsigned long) = ");
    std::fprintf(td, " %s ; \n", s.blkfunction);
}

}  // namespace hdrgen
