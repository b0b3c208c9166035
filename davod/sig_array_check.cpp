/*
 * Checks the signature array that the search found and then fills its user area. check_sig_array
 * reads the array's header through the target's update stream and fills a FoundArray with the
 * header's size, user space and flag. add_user_data reads those FoundArray fields, so it comes
 * after a check_sig_array that returned 0. The check only reads and reports through its return
 * value. The user-data step ends the program on every refusal.
 */
#include "davod/sig_array_check.h"

#include <cstring>
#include <new>
#include <vector>

#include "davod/exit_codes.h"
#include "davod/fatal_io.h"
#include "lib/record_layout.h"
#include "morvex.h"

int check_sig_array(const Settings &settings, FILE *stream, FoundArray &array) {
    const int32_t offset = array.offset;
    const int siglen = settings.siglen;
    // The header's fields lie after the siglen signature characters, so a short header read
    // returns -2 before any field is set.
    seek_or_die(stream, offset, SEEK_SET);
    unsigned char area[blk_layout::kArrayHeaderRead];
    if (std::fread(area, 1, sizeof area, stream) != sizeof area) {
        std::printf("Error reading signature area..\n");
        return -2;
    }
    array.array_size = blk_layout::array_size_field(area, siglen);
    array.user_data_flag = blk_layout::array_flag_field(area, siglen);
    // This subtraction comes before the range checks; an array_size below 16 wraps here, and the
    // check below returns -1 for it.
    array.user_space = static_cast<uint16_t>(array.array_size - BLK_RECORD_SIZE);

    const uint16_t array_size = array.array_size;
    // The header must fit inside the array, and the array may not exceed kMaxArraySize.
    if (array_size < static_cast<uint16_t>(settings.sig_hdr_len) ||
        array_size > static_cast<uint16_t>(blk_layout::kMaxArraySize)) {
        std::printf("Error in signature array size assignment: %d vs. %d expected\n",
                    static_cast<int>(static_cast<int16_t>(array_size)),
                    static_cast<int>(settings.sig_hdr_len));
        return -1;
    }
    // The check record is written over the array's first 16 bytes.
    if (array_size < BLK_RECORD_SIZE) {
        std::printf("Error in signature array size assignment: %d vs. %d expected\n",
                    static_cast<int>(array_size), BLK_RECORD_SIZE);
        return -1;
    }

    std::vector<unsigned char> copy;
    // A failed allocation is reported as -2 instead of propagating.
    try {
        copy.assign(array_size, 0);
    } catch (const std::bad_alloc &) {
        std::printf("Error allocating %d bytes of memory.\n", static_cast<int>(array_size));
        return -2;
    }
    seek_or_die(stream, offset, SEEK_SET);
    // The whole array is read again from its start, header included, so the indices below are
    // array-relative.
    read_or_die(copy.data(), 1, array_size, stream);

    // Every byte after the header must be zero; for example, with sig_hdr_len 20 and array_size
    // 64, bytes 20 through 63 are tested.
    for (int i = settings.sig_hdr_len; i < array_size; ++i) {
        if (copy[static_cast<size_t>(i)] != 0) {
            std::printf("Error, signature array element %d not zero.\n", i);
            std::printf("All user space elements must be 0 at initialization.\n");
            return -3;
        }
    }
    // On success the stream is left at the array's start, where the record is later written.
    seek_or_die(stream, offset, SEEK_SET);
    return 0;
}

int add_user_data(const Settings &settings, const FoundArray &array, FILE *stream) {
    // These mismatches only warn; only the flag decides whether anything is written.
    if (array.user_data_flag == 0 && settings.user_data_given != 0) {
        std::printf("Warning, user data spec'd on cmd line but no room in signature array..\n");
    }
    if (array.user_data_flag != 0 && settings.user_data_given == 0) {
        std::printf("Warning, user data needed but not spec'd on cmd line..\n");
    }
    if (array.user_data_flag == 0) {
        return 0;
    }
    const uint16_t user_space = array.user_space;
    const auto user_offset =
        static_cast<int32_t>(static_cast<uint32_t>(array.offset) + BLK_RECORD_SIZE);
    if (user_space != 0) {
        std::printf("%d bytes of user space available at offset %ld.\n",
                    static_cast<int>(static_cast<int16_t>(user_space)),
                    static_cast<long>(user_offset));
    }
    // An array of exactly 16 bytes has no user area to fill.
    std::vector<unsigned char> user_data;
    try {
        user_data.assign(user_space, 0);
    } catch (const std::bad_alloc &) {
        user_data.clear();
    }
    // An empty buffer ends the program, whether from a failed allocation or a user_space of 0.
    if (user_data.empty()) {
        fail_exit(davod::kExitFailed, "Out of memory in add_user_data()");
    }
    // Supplying both is refused before any byte is written.
    if (settings.user_file[0] != '\0' && settings.user_string[0] != '\0') {
        fail_exit(davod::kExitFailed, "User filename and user string both specified");
    }
    seek_or_die(stream, user_offset, SEEK_SET);

    const size_t string_len = std::strlen(settings.user_string);
    if (string_len > 0) {
        // The string goes out with its terminator, so a user_space of 48 takes at most 47
        // characters.
        if (string_len >= user_space) {
            fail_exit(davod::kExitFailed, "Not enough user space for user string");
        }
        write_or_die(settings.user_string, 1, static_cast<int>(string_len + 1), stream);
    }

    if (settings.user_file[0] != '\0') {
        FILE *data = open_or_die(settings.user_file, "rb");
        const auto length = static_cast<uint32_t>(blk_fsize(data));
        // Above the overall cap the message is printed first, and fail_exit then gets an empty
        // reason.
        if (length > static_cast<uint32_t>(blk_layout::kMaxUserDataSize)) {
            std::printf("User file bigger than %d bytes", blk_layout::kMaxUserDataSize);
            fail_exit(davod::kExitFailed, "");
        }
        // length must stay below user_space, so the read into the user_space-sized buffer fits.
        if (length >= user_space) {
            fail_exit(davod::kExitFailed, "Not enough user space for user file data");
        }
        read_or_die(user_data.data(), 1, static_cast<int>(length), data);
        write_or_die(user_data.data(), 1, static_cast<int>(length), stream);
        std::fclose(data);
    }
    return 0;
}
