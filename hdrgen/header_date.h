// The date in a header's comment.  Where SOURCE_DATE_EPOCH is set, as a
// reproducible build sets it, the header carries that time, in UTC, instead
// of the time of the run, so that the same sources give the same header.
#ifndef MORVEX_HDRGEN_HEADER_DATE_H
#define MORVEX_HDRGEN_HEADER_DATE_H

#include <cstddef>
#include <cstdint>

namespace hdrgen {

// The last second of year 9999: later dates would not fit the 24 characters
// of the date text.
constexpr int64_t kLastDateSecond = 253402300799;

// Reads a SOURCE_DATE_EPOCH value: decimal digits only, seconds since
// 1970-01-01 00:00:00 UTC, up to kLastDateSecond.  False for anything else.
bool parse_source_date_epoch(const char *text, int64_t &seconds);

// The date text of t (0 to kLastDateSecond) in UTC, in the form ctime gives:
// "Thu Jan  1 00:00:00 1970\n", cut to fit out (len bytes with the terminator).
void utc_date_text(int64_t t, char *out, size_t len);

// The header's date text: the time epoch names where epoch (the value of
// SOURCE_DATE_EPOCH) is set and not empty, otherwise the local time now.
// False, with out left empty, when epoch is set but not a valid time.
bool header_date(const char *epoch, char *out, size_t len);

}  // namespace hdrgen

#endif
