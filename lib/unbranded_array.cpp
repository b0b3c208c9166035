// A generated array, byte for byte: see unbranded_array.h and the layout in
// record_layout.h.  hdrgen sizes the array from the user area (16 bytes more)
// and the signature's header, and may raise it to the length that the
// signature had before its quotes and blanks were cut, which is below the
// longest header; no generated array is longer than the larger of the two.
#include "unbranded_array.h"

#include "record_layout.h"

namespace {

constexpr int kMinSignature = blk_layout::kMinSignatureLength;
constexpr int kMaxSignature = blk_layout::kMaxSignatureLength;
constexpr int kMaxUserData = blk_layout::kMaxUserDataSize;
constexpr int kRecordSize = BLK_RECORD_SIZE;
constexpr int kLongestHeader = blk_layout::array_header_length(kMaxSignature);
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;

int max_of(int a, int b) { return a > b ? a : b; }

// Length of the signature at the array's start, or -1 if none is there.
int signature_length(const unsigned char *array) {
    for (int i = 0; i <= kMaxSignature; ++i) {
        if (array[i] == 0) {
            return i >= kMinSignature ? i : -1;
        }
        if (array[i] < kFirstPrintable || array[i] > kLastPrintable) {
            return -1;
        }
    }
    return -1;
}

}  // namespace

extern "C" int blk_array_unbranded(const unsigned char *array, int user_data_size) {
    if (user_data_size < 0 || user_data_size > kMaxUserData) {
        return 0;
    }
    const int siglen = signature_length(array);
    if (siglen < 0) {
        return 0;
    }
    const unsigned char flag = blk_layout::array_flag_field(array, siglen);
    const bool has_user_area = user_data_size > 0;
    if (flag != (has_user_area ? 1U : 0U) ||
        array[siglen + blk_layout::kArrayHeaderExtra - 1] != blk_layout::kArrayVersion) {
        return 0;
    }
    const int header = blk_layout::array_header_length(siglen);
    const int least = max_of(has_user_area ? user_data_size + kRecordSize : kRecordSize, header);
    const int size = blk_layout::array_size_field(array, siglen);
    if (size < least || size > max_of(least, kLongestHeader)) {
        return 0;
    }
    for (int i = header; i < size; ++i) {
        if (array[i] != 0) {
            return 0;
        }
    }
    return 1;
}
