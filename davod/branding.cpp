#include "davod/branding.h"

#include <string>
#include <vector>

#include "davod/exit_codes.h"
#include "davod/fatal_io.h"
#include "davod/sig_array_check.h"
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

int write_sig_record(const struct novblk &record, FILE *stream, int32_t offset) {
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&record, bytes);
    seek_or_die(stream, offset, SEEK_SET);
    if (!write_record_bytes(bytes, stream)) {
        std::printf("Error writing signature array to file..\n");
        return -2;
    }
    return 0;
}

// The same 16 bytes were just written at the same place (write_sig_record):
// only a failing device refuses them now.
int write_check_value(const struct novblk &record, FILE *stream, int32_t offset) {
    std::printf("Updating Check Value in file.\n");
    seek_or_die(stream, offset, SEEK_SET);
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&record, bytes);
    if (!write_record_bytes(bytes, stream)) {
        std::printf("Error writing Check Value data array to file..\n");
        return -1;
    }
    return 0;
}

namespace {

// The record with value 0 written and the user data placed: what the
// computing pass covers.  Returns 0 or the run's exit code.
int prepare_target(const Settings &settings, FILE *stream, int32_t offset, struct novblk *record) {
    const int32_t length = blk_fsize(stream);
    // The record as it is stored: fsize is the length minus one.
    *record = {};
    record->offset = offset;
    record->fsize = static_cast<uint32_t>(length) - 1U;

    FoundArray array;
    array.offset = offset;
    const int array_status = check_sig_array(settings, stream, array);
    if (array_status != 0) {
        std::printf("Error, signature array fails validity check (%d)\n", array_status);
        return davod::kExitBadArray;
    }
    // Nothing is written unless the record can verify where it lies.
    if (!check_record_layout(length, offset)) {
        return davod::kExitBadArray;
    }
    add_user_data(settings, array, stream);
    if (write_sig_record(*record, stream, offset) != 0) {
        std::printf("Error writing Signature data to file..\n");
        return davod::kExitRecordWrite;
    }
    return davod::kExitOk;
}

// Up to kMaxArraySize bytes of the target from offset: all that branding
// may write.  Empty where they cannot be read.
std::vector<unsigned char> array_bytes(FILE *stream, int32_t offset) {
    std::vector<unsigned char> bytes(blk_layout::kMaxArraySize);
    const size_t n = std::fseek(stream, offset, SEEK_SET) == 0
                         ? std::fread(bytes.data(), 1, bytes.size(), stream)
                         : 0;
    bytes.resize(std::ferror(stream) != 0 ? 0 : n);
    return bytes;
}

// The check value from the search's pass, where it kept one: the array as
// the search saw it (before) and as it is now.
bool value_from_search(const SearchValue &seen, const Settings &settings, FILE *stream,
                       int32_t offset, const struct novblk &record,
                       const std::vector<unsigned char> &before, uint32_t *value) {
    const std::vector<unsigned char> after = array_bytes(stream, offset);
    return !before.empty() && after.size() == before.size() &&
           seen.value_after(settings.block_fn, static_cast<int32_t>(record.fsize + 1U), offset,
                            before.data(), after.data(), static_cast<int32_t>(after.size()), value);
}

// The computing pass (unless the search's pass gave the value: known) and the
// value stored, then the verifying pass.  The passes read the file by its
// name, as a start of the program will.
int compute_and_verify(const Settings &settings, FILE *stream, int32_t offset,
                       struct novblk *record, const uint32_t *known) {
    const std::string host_name = settings.target_path.value_or(settings.target_file);
    unsigned char found[BLK_RECORD_SIZE];
    uint32_t value = 0;
    std::printf("Calculating Check Value for file..\n");
    int status = 0;
    if (known != nullptr) {
        value = *known;
    } else {
        status = settings.file_check(host_name.c_str(), offset, kComputeBuffer, settings.block_fn,
                                     &value, found);
    }
    // A positive status leaves a value that is not the file's check value:
    // it is never stored.
    if (status > 0) {
        std::printf("Warning unexpected error in check value calculation(%d) \n", status);
        return davod::kExitCheckFailed;
    }
    record->crc = value;
    if (write_check_value(*record, stream, offset) != 0) {
        std::printf("Error writing Check Value to file..\n");
        return davod::kExitBadArray;
    }
    if (settings.verify_flag != 0) {
        std::printf("Verifying Check Value for file..\n");
        status = settings.file_check(host_name.c_str(), offset, kVerifyBuffer, settings.block_fn,
                                     &value, found);
        if (status != 0) {
            std::printf("Error %d verifying check value \n", status);
            std::printf("Status msg was \"%s\" \n", get_blk_err_msg(status));
            return davod::kExitCheckFailed;
        }
    }
    return davod::kExitOk;
}

}  // namespace

int davod_file(const Settings &settings, FILE *stream, int32_t offset, struct novblk *record,
               const SearchValue *seen) {
    const std::vector<unsigned char> before = seen != nullptr && seen->kept(settings.block_fn)
                                                  ? array_bytes(stream, offset)
                                                  : std::vector<unsigned char>();
    int result = prepare_target(settings, stream, offset, record);
    uint32_t value = 0;
    const bool known = result == davod::kExitOk && seen != nullptr && !before.empty() &&
                       value_from_search(*seen, settings, stream, offset, *record, before, &value);
    if (result == davod::kExitOk) {
        result = compute_and_verify(settings, stream, offset, record, known ? &value : nullptr);
    }
    if (result == davod::kExitOk) {
        std::printf("File (%s) successfully updated. \n", settings.target_file);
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
