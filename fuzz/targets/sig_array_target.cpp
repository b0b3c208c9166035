// Array validation and user data target.  Input: the signature length
// (8 + byte % 35), a flags byte, the array size word, the array's offset
// word, the tail length word, the user data length byte, the flag byte, a
// position word for a stray byte, then the bytes that fill the file.
//
// Flags: bit 0 takes the size word as the array size as it stands (else
// the header's length plus size % 300); bit 1 puts a stray nonzero byte
// into the array at the position word; bits 2-3 choose the user data: none,
// a string, a file, an empty string switch.
//
// check_sig_array must only read the file and return what the array's
// rules give; add_user_data must write the user data at array byte 16 and
// nothing else.  Both end the program on inputs they refuse fatally (the
// file ends inside the array; a user area that cannot take the data): those
// inputs are recognised here and not run, since the brander's tests run
// them through the program.
#include <cstring>
#include <string>
#include <vector>

#include "davod/settings.h"
#include "davod/sig_array_check.h"
#include "failure.h"
#include "fuzz_input.h"
#include "morvex.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {
namespace {

// The brander reads this many bytes at the array's offset to take its
// header; stated here apart from the brander on purpose.
constexpr size_t kHeaderArea = 60;

}  // namespace

const char *sig_array_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const size_t len = 8 + in.byte() % 35;
    const uint8_t flags = in.byte();
    const uint16_t size_word = in.u16();
    const size_t offset = in.u16() % 4096;
    const size_t tail = in.u16() % 4096;
    const size_t user_len = in.byte();
    const uint8_t flag_byte = in.byte();
    const uint16_t stray_pos = in.u16();
    const std::vector<unsigned char> fill = in.rest();

    const size_t hdr_len = len + 5;
    const uint16_t made_size =
        (flags & 1U) != 0 ? size_word : static_cast<uint16_t>(hdr_len + size_word % 300);
    const unsigned user_mode = (flags >> 2) & 3U;

    // The file: filler, the array (signature, terminator, size, flag,
    // version, zeros), filler.
    const size_t array_bytes = made_size < hdr_len ? hdr_len : made_size;
    std::vector<unsigned char> file(offset + array_bytes + tail);
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = fill.empty() ? static_cast<unsigned char>(i) : fill[i % fill.size()];
    }
    for (size_t i = 0; i < len; ++i) {
        file[offset + i] = static_cast<unsigned char>('a' + i % 26);
    }
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(offset + len),
              file.begin() + static_cast<std::ptrdiff_t>(offset + array_bytes), 0);
    file[offset + len + 1] = static_cast<unsigned char>(made_size >> 8);
    file[offset + len + 2] = static_cast<unsigned char>(made_size);
    file[offset + len + 3] = flag_byte;
    file[offset + len + 4] = 20;
    if ((flags & 2U) != 0) {
        file[offset + stray_pos % array_bytes] |= 0x40;
    }
    // The header as it now stands (the stray byte may have hit it).
    const auto ar_size =
        static_cast<uint16_t>(file[offset + len + 1] * 256 + file[offset + len + 2]);
    const uint8_t flag = file[offset + len + 3];

    // The settings that the command line and the search give.
    Settings run;
    run.siglen = static_cast<uint16_t>(len);
    run.sig_hdr_len = static_cast<int16_t>(hdr_len);
    FoundArray array;
    array.offset = static_cast<int32_t>(offset);
    run.user_string[0] = '\0';
    run.user_file[0] = '\0';
    run.user_data_given = 0;
    std::vector<unsigned char> user_data;
    const std::string user_path = scratch_path("USER.DAT");
    if (user_mode == 1 || user_mode == 3) {
        const size_t n = user_mode == 1 ? user_len % kUserStringSize : 0;
        for (size_t i = 0; i < n; ++i) {
            run.user_string[i] = static_cast<char>('A' + i % 26);
        }
        run.user_string[n] = '\0';
        user_data.assign(run.user_string, run.user_string + n);
        if (n > 0) {
            user_data.push_back(0);
        }
        run.user_data_given = 1;
    } else if (user_mode == 2) {
        user_data.assign(user_len, 0);
        for (size_t i = 0; i < user_len; ++i) {
            user_data[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        if (!put_file(user_path, user_data) || user_path.size() >= sizeof run.user_file) {
            return failure("cannot write the scratch file %s", user_path.c_str());
        }
        snprintf(run.user_file, sizeof run.user_file, "%s", user_path.c_str());
        run.user_data_given = 1;
    }

    const std::string path = scratch_path("ARRAY.BIN");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file %s", path.c_str());
    }

    // What the array's rules give.
    int want = 0;
    if (offset + kHeaderArea > file.size()) {
        want = -2;
    } else if (ar_size < hdr_len || ar_size > blk_layout::kMaxArraySize ||
               ar_size < BLK_RECORD_SIZE) {
        want = -1;
    } else if (offset + ar_size > file.size()) {
        return nullptr;  // the file ends inside the array: a fatal read
    } else {
        for (size_t i = hdr_len; i < ar_size; ++i) {
            if (file[offset + i] != 0) {
                want = -3;
                break;
            }
        }
    }

    FILE *stream = fopen(path.c_str(), "r+b");
    if (stream == nullptr) {
        return failure("cannot open the scratch file %s", path.c_str());
    }
    const int got = check_sig_array(run, stream, array);
    const long position = ftell(stream);
    if (got != want) {
        fclose(stream);
        return failure("check_sig_array, size %u at %zu in %zu bytes: %d, expected %d",
                       static_cast<unsigned>(ar_size), offset, file.size(), got, want);
    }
    if (got == 0 &&
        (position != static_cast<long>(offset) || array.array_size != ar_size ||
         array.user_data_flag != flag || array.user_space != static_cast<uint16_t>(ar_size - 16))) {
        fclose(stream);
        return failure("check_sig_array accepted size %u at %zu but left the wrong state",
                       static_cast<unsigned>(ar_size), offset);
    }

    // add_user_data, where it does not refuse fatally.
    const size_t space = ar_size - static_cast<size_t>(BLK_RECORD_SIZE);
    bool fatal = false;
    if (got == 0 && flag != 0) {
        fatal = space == 0 || (user_mode == 1 && !user_data.empty() && user_data.size() > space) ||
                (user_mode == 2 && user_data.size() >= space);
    }
    std::vector<unsigned char> expected = file;
    if (got == 0 && !fatal) {
        if (add_user_data(run, array, stream) != 0) {
            fclose(stream);
            return failure("add_user_data returned nonzero");
        }
        if (flag != 0) {
            std::copy(user_data.begin(), user_data.end(),
                      expected.begin() + static_cast<std::ptrdiff_t>(offset + BLK_RECORD_SIZE));
        }
    }
    if (fclose(stream) != 0) {
        return failure("closing the scratch file failed");
    }
    std::vector<unsigned char> after;
    if (!get_file(path, after)) {
        return failure("cannot read the scratch file back");
    }
    if (after != expected) {
        size_t i = 0;
        while (i < after.size() && i < expected.size() && after[i] == expected[i]) {
            ++i;
        }
        return failure(
            "size %u at %zu, flag %u, user data %zu bytes (mode %u): file differs "
            "from the expected at byte %zu",
            static_cast<unsigned>(ar_size), offset, flag, user_data.size(), user_mode, i);
    }
    return nullptr;
}

}  // namespace morvex_fuzz
