// Branding one target: the array checked and the user data placed, the
// check record written with value 0, the check value computed with the
// library's own file check, stored and verified.
#ifndef MORVEX_DAVOD_BRANDING_H
#define MORVEX_DAVOD_BRANDING_H

#include <cstdint>
#include <cstdio>

#include "davod/search_value.h"
#include "davod/settings.h"
#include "morvex.h"

// Stream buffer sizes of the computing and the verifying pass.
constexpr uint16_t kComputeBuffer = 13000;
constexpr uint16_t kVerifyBuffer = 12000;

// Brands the target, open for update in stream, whose array lies at offset;
// *record receives the record as written.  Where seen holds the check value
// of the file as the search saw it, the value stored follows from it and
// from the array's bytes (search_value.h) instead of a pass of its own; the
// verifying pass reads the file as always.  Returns davod::kExitOk on
// success, else the pass's status from exit_codes.h (kExitBadArray - the
// file then unchanged unless the check value could not be written -,
// kExitCheckFailed, kExitRecordWrite).
int davod_file(const Settings &settings, FILE *stream, int32_t offset, struct novblk *record,
               const SearchValue *seen = nullptr);

// Checks, before anything is written, that a record at offset in a file of
// length bytes (-1: unknown or 2 GiB or more) can be verified: offset at
// least kMinRecordOffset and the record's block ending before the end of the
// file (see lib/record_layout.h).  Prints one line saying why not and returns
// false otherwise.
bool check_record_layout(int32_t length, int32_t offset);

// Writes record over the first 16 bytes of the array at offset.  Returns 0,
// or -2 when the write fell short.
int write_sig_record(const struct novblk &record, FILE *stream, int32_t offset);

// Rewrites record, now with its check value, over the array at offset.
// Returns 0, or -1 when the write fell short.
int write_check_value(const struct novblk &record, FILE *stream, int32_t offset);

// Prints the five fields of a record.
void show_record(const struct novblk *record);

#endif
