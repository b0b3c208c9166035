/*
 * Rewrites one check record in place. on_locked_file checks the path, takes the exclusive lock,
 * opens the file for update and runs the work it is given. update_record saves the old record
 * bytes and writes a record with the new length and a zero check value. It then computes the value
 * through the file_check hook, writes the record again with that value, and verifies it. Any
 * failed write or check restores the saved bytes through undo, whose reason says whether the
 * restore worked.
 */
#include "davod/record_update.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/hint.h"
#include "davod/branding.h"
#include "host/tools/file_lock.h"
#include "lib/record_layout.h"
#include "morvex.h"

namespace {

// The flush matters because file_check is given the path, not this stream, and must see the bytes
// just written.
bool write_at(FILE *stream, int32_t offset, const unsigned char *bytes) {
    return std::fseek(stream, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fwrite(bytes, 1, BLK_RECORD_SIZE, stream) == BLK_RECORD_SIZE &&
           std::fflush(stream) == 0;
}

// Puts the old bytes back after a failed step; the reason says whether they
// went back.
RebrandOutcome undo(FILE *stream, int32_t offset, const unsigned char *old, int code,
                    const std::string &what) {
    // The restore is one more write_at. If it fails too, the code stays the same, but the reason
    // reports a damaged file.
    if (write_at(stream, offset, old)) {
        return refused(code, what + "; the old record is back in place");
    }
    return refused(code, what + ", and the old record could not be put back: the file is damaged");
}

}  // namespace

RebrandOutcome refused(int code, std::string reason) {
    RebrandOutcome out;
    out.code = code;
    out.reason = std::move(reason);
    return out;
}

RebrandOutcome update_record(const std::string &path, FILE *stream, int32_t length, int32_t offset,
                             const morvex_common::BlockFunction *function,
                             const RebrandSettings &settings) {
    unsigned char old[BLK_RECORD_SIZE];
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(old, 1, sizeof old, stream) != sizeof old) {
        return refused(kRebrandRefused, "read error");
    }

    // As a branding: the record with value 0, then the value, then the check.
    struct novblk rec = {};
    // The stored size is the length minus one, so a 4096-byte file stores 4095. The offset field
    // holds the record's own position, the field the window scan matched.
    rec.fsize = static_cast<uint32_t>(length) - 1U;
    rec.offset = offset;
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&rec, bytes);
    if (!write_at(stream, offset, bytes)) {
        return undo(stream, offset, old, kRebrandWriteFailed, "the record cannot be written");
    }
    unsigned char read_back[BLK_RECORD_SIZE];
    uint32_t value = 0;
    int status =
        settings.file_check(path.c_str(), offset, kComputeBuffer, function->fn, &value, read_back);
    // The compute pass fails only on a positive status, while the verify pass below fails on any
    // nonzero status.
    if (status > 0) {
        return undo(
            stream, offset, old, kRebrandCheckFailed,
            std::string("the check value cannot be computed (") + get_blk_err_msg(status) + ")");
    }
    // The same record, now carrying the computed value, is written over the zero-valued one.
    rec.crc = value;
    blk_record_encode(&rec, bytes);
    if (!write_at(stream, offset, bytes)) {
        return undo(stream, offset, old, kRebrandWriteFailed, "the check value cannot be written");
    }
    status =
        settings.file_check(path.c_str(), offset, kVerifyBuffer, function->fn, &value, read_back);
    if (status != 0) {
        return undo(
            stream, offset, old, kRebrandCheckFailed,
            std::string("the check value does not verify (") + get_blk_err_msg(status) + ")");
    }
    RebrandOutcome out;
    out.code = kRebranded;
    out.function = function;
    out.offset = offset;
    return out;
}

RebrandOutcome on_locked_file(const std::string &path, const RebrandSettings &settings,
                              const std::function<RebrandOutcome(FILE *)> &work) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // An error while reading the status and a missing file are both reported as "no such file".
    if (ec || !std::filesystem::exists(status)) {
        return refused(kRebrandRefused, "no such file");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return refused(kRebrandRefused, "not a regular file");
    }
    // Held from the scan to the verification, as a branding holds it.
    file_lock::Exclusive lock;
    // Only a busy lock refuses; any other status of acquire goes on to open the file.
    if (lock.acquire(path.c_str(), settings.lock_wait_ms) == file_lock::Status::busy) {
        return refused(kRebrandRefused, "being branded by another process");
    }
    FILE *stream = std::fopen(path.c_str(), "r+b");
    if (stream == nullptr) {
        // errno is saved at once, before other calls can change it. is_running_program uses it to
        // decide whether the caller gives the running-program hint.
        const int error = errno;
        RebrandOutcome out =
            refused(kRebrandNoUpdate,
                    std::string("cannot be opened for update (") + std::strerror(error) + ")");
        out.running = morvex_common::is_running_program(error);
        return out;
    }
    RebrandOutcome out = work(stream);
    // A close that fails after success turns the outcome into a write failure. After a refusal,
    // the refusal's reason is kept.
    if (std::fclose(stream) != 0 && out.code == kRebranded) {
        out = refused(kRebrandWriteFailed, "the file cannot be closed");
    }
    return out;
}
