#include "davod/branding.h"

#include <string>

#include "davod/fatal_io.h"
#include "davod/settings.h"
#include "davod/sig_array_check.h"
#include "davod/target_names.h"
#include "lib/record_layout.h"

file_check_fn davod_file_check = calc_crc_file;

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

int write_sig_record(FILE *stream, int32_t offset) {
    davod_rec.fsize = davod_rec.fsize - 1U;
    blk_record_encode(&davod_rec, array_copy);
    seek_or_die(stream, offset, SEEK_SET);
    if (!write_record_bytes(array_copy, stream)) {
        std::printf("Error writing signature array to file..\n");
        return -2;
    }
    return 0;
}

int write_check_value(const char *name) {
    std::printf("Updating Check Value in file.\n");
    FILE *stream = open_or_die(name, "r+b", kTargetNameOptions);
    seek_or_die(stream, sig_offset, SEEK_SET);
    unsigned char bytes[BLK_RECORD_SIZE];
    blk_record_encode(&davod_rec, bytes);
    int result = 0;
    if (!write_record_bytes(bytes, stream)) {
        std::printf("Error writing Check Value data array to file..\n");
        result = -1;
    }
    std::fclose(stream);
    return result;
}

int davod_file(const char *name, int32_t offset) {
    FILE *stream = open_target(name, "r+b");
    if (stream == nullptr) {
        std::printf("Error - Can't open file \"%s\"\n", name);
        return -1;
    }
    const int32_t length = blk_fsize(stream);
    davod_rec.crc = 0;
    davod_rec.offset = offset;
    davod_rec.fsize = static_cast<uint32_t>(length);
    davod_rec.first_pt = 0;
    davod_rec.bufsize = 0;

    const int array_status = check_sig_array(stream, offset);
    if (array_status != 0) {
        std::printf("Error, signature array fails validity check (%d)\n", array_status);
        std::fclose(stream);
        return -2;
    }
    // Nothing is written unless the record can verify where it lies.
    if (!check_record_layout(length, offset)) {
        std::fclose(stream);
        return -2;
    }
    add_user_data(stream);
    if (write_sig_record(stream, offset) != 0) {
        std::printf("Error writing Signature data to file..\n");
        std::fclose(stream);
        return -4;
    }
    std::fclose(stream);

    const std::string host_name = target_host_name(name);
    unsigned char found[BLK_RECORD_SIZE];
    uint32_t value = 0;
    std::printf("Calculating Check Value for file..\n");
    int status = davod_file_check(host_name.c_str(), offset, kComputeBuffer, &value, found);
    // A positive status leaves a value that is not the file's check value:
    // it is never stored.
    if (status > 0) {
        std::printf("Warning unexpected error in check value calculation(%d) \n", status);
        return -3;
    }
    davod_rec.crc = value;
    if (write_check_value(name) != 0) {
        std::printf("Error writing Check Value to file..\n");
        return -2;
    }
    if (verify_flag != 0) {
        std::printf("Verifying Check Value for file..\n");
        status = davod_file_check(host_name.c_str(), offset, kVerifyBuffer, &value, found);
        if (status != 0) {
            std::printf("Error %d verifying check value \n", status);
            std::printf("Status msg was \"%s\" \n", get_blk_err_msg(status));
            return -3;
        }
    }
    std::printf("File (%s) successfully updated. \n", name);
    return 0;
}

void show_record(const struct novblk *record) {
    std::printf("   CRC  = %lu \t", static_cast<unsigned long>(record->crc));
    std::printf(" fsize  = %lu \n", static_cast<unsigned long>(record->fsize));
    std::printf(" offset = %lu \t",
                static_cast<unsigned long>(static_cast<uint32_t>(record->offset)));
    std::printf("firstpt = %lu \t", static_cast<unsigned long>(record->first_pt));
    std::printf("bufsize = %lu \n", static_cast<unsigned long>(record->bufsize));
}
