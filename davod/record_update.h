// Writing a check record over an array whose place is known, as a branding
// writes it: the record with value 0, the check value computed with the
// library's file check, stored and verified.  Shared by --rebrand (a record
// found by its structure) and --finish (that, or an array never branded).
#ifndef MORVEX_DAVOD_RECORD_UPDATE_H
#define MORVEX_DAVOD_RECORD_UPDATE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "common/block_functions.h"
#include "davod/rebrand.h"

// A refusal: its code and reason.
RebrandOutcome refused(int code, std::string reason);

// Writes the record for a file of length bytes at offset through stream (the
// file at path, open for update and locked), computes its check value with
// function, stores and verifies it.  The 16 bytes that were at offset go
// back when a step fails; the outcome's reason then says whether they did.
RebrandOutcome update_record(const std::string &path, FILE *stream, int32_t length, int32_t offset,
                             const morvex_common::BlockFunction *function,
                             const RebrandSettings &settings);

// Takes the regular file at path under the branders' lock (held as a
// branding holds it), opens it for update and hands the stream to work; the
// reason of a refusal names what stood in the way ("being branded by
// another process", "cannot be opened for update (REASON)", ...).
RebrandOutcome on_locked_file(const std::string &path, const RebrandSettings &settings,
                              const std::function<RebrandOutcome(FILE *)> &work);

#endif
