// Reads the leading parameter bytes of a fuzz input; missing bytes read as 0.
#ifndef MORVEX_FUZZ_FUZZ_INPUT_H
#define MORVEX_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex_fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        }
        return v;
    }
    // The next n bytes (fewer at the end of the input).
    std::vector<unsigned char> take(size_t n) {
        const size_t k = n < size_ - pos_ ? n : size_ - pos_;
        std::vector<unsigned char> out(data_ + pos_, data_ + pos_ + k);
        pos_ += k;
        return out;
    }
    std::vector<unsigned char> rest() { return take(size_ - pos_); }
    size_t remaining() const { return size_ - pos_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace morvex_fuzz

#endif
