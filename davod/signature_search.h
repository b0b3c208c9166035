// The search for the signature array: the signature's characters followed
// by a zero byte, found chunk by chunk in the target file.
#ifndef MORVEX_DAVOD_SIGNATURE_SEARCH_H
#define MORVEX_DAVOD_SIGNATURE_SEARCH_H

#include <cstdint>
#include <cstdio>

#include "common/module_mark.h"
#include "davod/search_value.h"
#include "davod/settings.h"

// The file is read in chunks of at most this many bytes, one buffer for all.
constexpr int kSearchChunk = 18096;
// A chunk that ends in a partial match without a full one is followed by a
// chunk that starts this many bytes before the partial match.
constexpr int kPartialRewind = 10;

// What a search of the target saw, for report_search to tell afterwards.
struct SearchOutcome {
    bool no_memory = false;       // the chunk buffer could not be allocated
    bool not_opened = false;      // the target could not be opened for update
    bool length_unknown = false;  // 2 GiB or more, or no length to be had
    bool unread = false;          // part of the file could not be read
    int count = 0;                // occurrences found
    int32_t last = 0;             // offset of the last of them
    int partial_chunks = 0;       // chunks that ended in a partial match
    SearchValue value;            // the file's check value, where it can be kept
};

// Searches the target, open for update in stream (nullptr where it could
// not be opened), for the signature (settings.search_sig, siglen characters)
// and its terminator, through a mapping where davod installed the mapping
// guard, in chunks of kSearchChunk bytes; prints nothing.  Where marks is
// given, the notes of the module's mark in the same bytes go to it; *marks_read
// is then false when the pass did not see all of the file.
SearchOutcome search_target(const Settings &settings, FILE *stream,
                            morvex_common::MarkScanner *marks = nullptr,
                            bool *marks_read = nullptr);

// Prints what the search saw, in the order it saw it: a line for the buffer
// or the open that failed, else the search line (with target_file), the
// length refused, a "." for every chunk that ended in a partial match that
// the next chunk completed or refuted, "Error reading file.." where part of
// the file could not be read, and a line end after such dots.  *count
// receives the number of occurrences; it is 0 for a search that could not
// see the whole file, which cannot tell that the signature occurs once.
// Returns the offset of the last occurrence, 0 when there is none, or -1
// after a failure.
int32_t report_search(const Settings &settings, const SearchOutcome &outcome, int *count);

// The search alone, on an update stream of its own, told at once; no mark
// is read.  Returns what report_search returns.
int32_t find_signature(const Settings &settings, int *count);

// Scans n bytes of buf for sig (siglen characters) followed by 0.  *count
// receives the number of these full matches; *partial is 1 when the buffer
// ends in a partial match: its last bytes (all siglen characters at most)
// equal the start of sig.  Returns the index of the last full match, else
// the index of the partial match, else -1.
int scan_buffer(const unsigned char *buf, const char *sig, int siglen, int n, int *partial,
                int *count);

#endif
