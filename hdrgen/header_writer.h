// The text of the generated header.
#ifndef MORVEX_HDRGEN_HEADER_WRITER_H
#define MORVEX_HDRGEN_HEADER_WRITER_H

#include <cstdio>

#include "hdrgen/settings.h"

namespace hdrgen {

// Writes the values line that begins at index of the size bytes at buf: eight
// values when more follow, else the rest, the array's last value closed by a
// blank instead of a comma.  Returns the index of the last value written.
int dump_line(FILE *td, const unsigned char *buf, int index, int size);

// Writes the whole header: the date comment, blk_user_data_size,
// SIG_AR_SIZE, sig_array (sigptr, s.arsize bytes) and blkfunc.  date is the
// date text without its line end.  Write errors are left in the stream's
// error indicator.
void write_header(FILE *td, const Settings &s, int siglen, const unsigned char *sigptr,
                  const char *date);

}  // namespace hdrgen

#endif
