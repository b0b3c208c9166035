#include "davod/branding.h"

#include <string>

#include "davod/exit_codes.h"
#include "davod/fatal_io.h"
#include "davod/sig_array_check.h"
#include "davod/target_names.h"
#include "lib/record_layout.h"

namespace {

// Writes 16 record bytes and pushes them to the file, so that a short write
// is seen here and not lost at close.
bool write_record_bytes(const unsigned char *bytes, FILE *stream) {
    return std::fwrite(bytes, 1, BLK_RECORD_SIZE, stream) == BLK_RECORD_SIZE &&
           std::fflush(stream) == 0;
}

}  // namespace

bool check_record_layout(int32_t length, int32_t offset) {
    if (length < 0) {
        std::printf("Error, file too large: a check record needs a file below 2 GiB.\n");
        return false;
    }
    if (offset < blk_layout::kMinRecordOffset) {
        std::printf(
            "Error, signature array at offset %ld: a check record needs offset %ld or "
            "more.\n",
            static_cast<long>(offset), static_cast<long>(blk_layout::kMinRecordOffset));
        return false;
    }
    // The record's stored value is read as zero only when its block is not
    // the file's last.
    if (!blk_layout::record_block_is_full(length, offset)) {
        const int32_t needed = blk_layout::record_block_tail(offset);
        std::printf(
            "Error, signature array at offset %ld too near the end of the file: %ld "
            "bytes from there, more than %ld needed.\n",
            static_cast<long>(offset), static_cast<long>(length - offset),
            static_cast<long>(needed));
        return false;
    }
    return true;
}

int write_sig_record(const RunState &run, FILE *stream) {
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&run.davod_rec, bytes);
    seek_or_die(stream, run.sig_offset, SEEK_SET);
    if (!write_record_bytes(bytes, stream)) {
        std::printf("Error writing signature array to file..\n");
        return -2;
    }
    return 0;
}

// The same 16 bytes were just written at the same place (write_sig_record):
// only a failing device refuses them now.
int write_check_value(const RunState &run, FILE *stream) {
    std::printf("Updating Check Value in file.\n");
    seek_or_die(stream, run.sig_offset, SEEK_SET);
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&run.davod_rec, bytes);
    if (!write_record_bytes(bytes, stream)) {
        std::printf("Error writing Check Value data array to file..\n");
        return -1;
    }
    return 0;
}

namespace {

// The steps of davod_file on the target's open update stream.
int brand_stream(RunState &run, FILE *stream) {
    const int32_t offset = run.sig_offset;
    const int32_t length = blk_fsize(stream);
    // The record as it is stored: fsize is the length minus one.
    run.davod_rec.crc = 0;
    run.davod_rec.offset = offset;
    run.davod_rec.fsize = static_cast<uint32_t>(length) - 1U;
    run.davod_rec.first_pt = 0;
    run.davod_rec.bufsize = 0;

    const int array_status = check_sig_array(run, stream);
    if (array_status != 0) {
        std::printf("Error, signature array fails validity check (%d)\n", array_status);
        return davod::kExitBadArray;
    }
    // Nothing is written unless the record can verify where it lies.
    if (!check_record_layout(length, offset)) {
        return davod::kExitBadArray;
    }
    add_user_data(run, stream);
    if (write_sig_record(run, stream) != 0) {
        std::printf("Error writing Signature data to file..\n");
        return davod::kExitRecordWrite;
    }

    const std::string host_name = run.target_path.value_or(run.target_file);
    // The library's file check reads its function from blkfunc: the run's
    // choice is handed over here, where the passes begin, and nowhere else.
    blkfunc = run.block_fn;
    unsigned char found[BLK_RECORD_SIZE];
    uint32_t value = 0;
    std::printf("Calculating Check Value for file..\n");
    int status = run.file_check(host_name.c_str(), offset, kComputeBuffer, &value, found);
    // A positive status leaves a value that is not the file's check value:
    // it is never stored.
    if (status > 0) {
        std::printf("Warning unexpected error in check value calculation(%d) \n", status);
        return davod::kExitCheckFailed;
    }
    run.davod_rec.crc = value;
    if (write_check_value(run, stream) != 0) {
        std::printf("Error writing Check Value to file..\n");
        return davod::kExitBadArray;
    }
    if (run.verify_flag != 0) {
        std::printf("Verifying Check Value for file..\n");
        status = run.file_check(host_name.c_str(), offset, kVerifyBuffer, &value, found);
        if (status != 0) {
            std::printf("Error %d verifying check value \n", status);
            std::printf("Status msg was \"%s\" \n", get_blk_err_msg(status));
            return davod::kExitCheckFailed;
        }
    }
    return 0;
}

}  // namespace

int davod_file(RunState &run) {
    // The search opened the same file for update a moment ago: only a file
    // replaced or made read-only in between is refused here.
    FILE *stream = open_target(run.target_path, "r+b");
    if (stream == nullptr) {
        std::printf("Error - Can't open file \"%s\"\n", run.target_file);
        return davod::kExitNoUpdate;
    }
    const int result = brand_stream(run, stream);
    std::fclose(stream);
    if (result == davod::kExitOk) {
        std::printf("File (%s) successfully updated. \n", run.target_file);
    }
    return result;
}

void show_record(const struct novblk *record) {
    std::printf("   CRC  = %lu \t", static_cast<unsigned long>(record->crc));
    std::printf(" fsize  = %lu \n", static_cast<unsigned long>(record->fsize));
    std::printf(" offset = %lu \t",
                static_cast<unsigned long>(static_cast<uint32_t>(record->offset)));
    std::printf("firstpt = %lu \t", static_cast<unsigned long>(record->first_pt));
    std::printf("bufsize = %lu \n", static_cast<unsigned long>(record->bufsize));
}
