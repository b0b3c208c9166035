// The search for the signature array: the signature's characters followed
// by a zero byte, found chunk by chunk in the target file.
#ifndef MORVEX_DAVOD_SIGNATURE_SEARCH_H
#define MORVEX_DAVOD_SIGNATURE_SEARCH_H

#include <cstdint>

#include "davod/run_state.h"

// The file is read in chunks of at most this many bytes, one buffer for all.
constexpr int kSearchChunk = 18096;
// A chunk that ends in a partial match without a full one is followed by a
// chunk that starts this many bytes before the partial match.
constexpr int kPartialRewind = 10;

// Searches the run's target for search_sig (siglen characters) and its
// terminator, through a mapping where davod installed the mapping guard.
// *count receives the number of occurrences.  Returns the offset of the last
// occurrence, 0 when there is none, or -1 when the buffer or the open
// failed, or when part of the file could not be read ("Error reading
// file.."; *count is then 0: a partial search cannot tell that the
// signature occurs once).  Prints the search line (with
// target_file), a "." for every chunk that ends in a partial match that the
// next chunk completes or refutes, and a line end after such dots.  The
// target is opened for update, as the branding opens it: a target that
// cannot be updated is refused here, before anything else is said about it.
int32_t find_signature(const RunState &run, int *count);

// Scans n bytes of buf for sig (siglen characters) followed by 0.  *count
// receives the number of these full matches; *partial is 1 when the buffer
// ends in a partial match: its last bytes (all siglen characters at most)
// equal the start of sig.  Returns the index of the last full match, else
// the index of the partial match, else -1.
int scan_buffer(const unsigned char *buf, const char *sig, int siglen, int n, int *partial,
                int *count);

#endif
