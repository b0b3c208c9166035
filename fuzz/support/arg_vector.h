// An argument vector made from fuzz input: the program's name, then the
// input's bytes cut into words at every 0 byte.
#ifndef MORVEX_FUZZ_ARG_VECTOR_H
#define MORVEX_FUZZ_ARG_VECTOR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex_fuzz {

class ArgVector {
public:
    ArgVector(const char *program, const uint8_t *data, size_t size, size_t max_words) {
        words_.emplace_back(program);
        std::string word;
        for (size_t i = 0; i < size && words_.size() <= max_words; ++i) {
            if (data[i] == 0) {
                words_.push_back(word);
                word.clear();
            } else {
                word += static_cast<char>(data[i]);
            }
        }
        if (words_.size() <= max_words) {
            words_.push_back(word);
        }
        for (auto &w : words_) {
            argv_.push_back(w.data());
        }
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char **argv() { return argv_.data(); }
    const std::string &word(size_t i) const { return words_[i]; }

private:
    std::vector<std::string> words_;
    std::vector<char *> argv_;
};

}  // namespace morvex_fuzz

#endif
