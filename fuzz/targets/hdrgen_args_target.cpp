// The header generator's command line and header text.  Input: argument
// words separated by 0 bytes (the program's name comes first).  Every field
// stays terminated inside its bounds; for an accepted command line the
// header text is valid C that gives back exactly the signature, the array
// bytes, the sizes and the function name: each signature character is a
// plain character constant, with a backslash before a quote or a backslash
// and nothing else special.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arg_vector.h"
#include "failure.h"
#include "hdrgen/args.h"
#include "hdrgen/array_layout.h"
#include "hdrgen/block_function_name.h"
#include "hdrgen/header_writer.h"
#include "hdrgen/settings.h"
#include "hdrgen/signature_check.h"
#include "targets.h"

namespace morvex_fuzz {

namespace {

// True when a 0 byte lies within the first size bytes, so reading the field as a C string cannot
// run past its end.
bool terminated(const char *field, size_t size) { return strnlen(field, size) < size; }

// Reads what the header writer wrote, in order; false at the first
// difference from the header's fixed form.
class HeaderReader {
public:
    // The reader keeps its own copy of the text and starts at position 0.
    explicit HeaderReader(std::string text) : text_(std::move(text)) {}

    // Advances only on an exact match at the current position, so a failed call leaves the
    // position where the difference starts, which the failure texts report.
    bool literal(const char *s) {
        const size_t n = strlen(s);
        if (text_.compare(pos_, n, s) != 0) {
            return false;
        }
        pos_ += n;
        return true;
    }
    // Skips spaces and then reads a decimal number with strtol, moving past exactly the characters
    // it used; it fails without moving when no digit follows.
    bool number(long &value) {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
        const char *start = text_.c_str() + pos_;
        char *end = nullptr;
        value = strtol(start, &end, 10);
        if (end == start) {
            return false;
        }
        pos_ += static_cast<size_t>(end - start);
        return true;
    }
    bool line() {
        const size_t nl = text_.find('\n', pos_);
        if (nl == std::string::npos) {
            return false;
        }
        pos_ = nl + 1;
        return true;
    }
    // One character constant: 'c' for a printable c other than a quote or a
    // backslash, '\'' or '\\'.
    bool char_constant(char &c) {
        // Every form needs at least three characters and must open with a quote.
        if (pos_ + 3 > text_.size() || text_[pos_] != '\'') {
            return false;
        }
        // Escaped form, four characters: quote, backslash, a quote or backslash, quote. For
        // example '\\' gives c as one backslash.
        if (text_[pos_ + 1] == '\\') {
            if (pos_ + 4 > text_.size() || (text_[pos_ + 2] != '\'' && text_[pos_ + 2] != '\\') ||
                text_[pos_ + 3] != '\'') {
                return false;
            }
            c = text_[pos_ + 2];
            pos_ += 4;
            return true;
        }
        c = text_[pos_ + 1];
        // Plain form: c must be printable and not a quote; a backslash never gets here because the
        // branch above takes it. With a signed char, bytes above 126 are negative and fail the c <
        // 32 test.
        if (c < 32 || c > 126 || c == '\'' || text_[pos_ + 2] != '\'') {
            return false;
        }
        pos_ += 3;
        return true;
    }
    bool at_end() const { return pos_ == text_.size(); }
    size_t pos() const { return pos_; }

private:
    std::string text_;
    size_t pos_ = 0;
};

// Writes the header into a memory stream and reads it back, piece by piece, against the writer's
// fixed form; it returns the first difference, or nullptr when the whole text matches.
const char *check_header(const hdrgen::Settings &s, int siglen, const unsigned char *array) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *td = open_memstream(&buf, &len);
    if (td == nullptr) {
        return failure("open_memstream failed");
    }
    // A fixed date text, so the head below can be matched as one literal.
    hdrgen::write_header(td, s, siglen, array, "Sat Dec 12 13:22:16 2026 ");
    fclose(td);
    HeaderReader r(std::string(buf, len));
    free(buf);

    long v = 0;
    if (!r.literal("\n/*  Sat Dec 12 13:22:16 2026  */ \n\nint blk_user_data_size =") ||
        !r.number(v) || v != s.user_data_size || !r.literal(";\n\n#define  SIG_AR_SIZE") ||
        !r.number(v) || v != s.arsize ||
        !r.literal("\n\nunsigned char sig_array[SIG_AR_SIZE] = { \n")) {
        return failure("header head differs at %zu", r.pos());
    }
    // Each signature character must be a constant equal to s.sig[i] and be followed by a comma.
    for (int i = 0; i < siglen; ++i) {
        char c = 0;
        if (!r.char_constant(c) || c != s.sig[i] || !r.literal(",")) {
            return failure("signature character %d is not written as a plain constant", i);
        }
    }
    if (!r.literal("  /* the signature */ \n")) {
        return failure("signature line ends wrongly at %zu", r.pos());
    }
    // The bytes after the signature follow, eight to a line, each line ending with a tag that
    // holds its first index. For siglen 10 and arsize 30, the lines start at 10, 18 and 26, and
    // value 29, the last, is followed by a space rather than a comma.
    for (int index = siglen; index < s.arsize;) {
        const int line_start = index;
        for (; index < s.arsize && index < line_start + 8; ++index) {
            if (!r.number(v) || v != array[index] ||
                !r.literal(index == s.arsize - 1 ? " " : ",")) {
                return failure("array value %d differs", index);
            }
        }
        char tag[40];
        snprintf(tag, sizeof tag, "   /*--- %d ---*/\n", line_start);
        if (!r.literal(tag)) {
            return failure("array line %d ends wrongly", line_start);
        }
    }
    // After the function name, nothing may follow the closing text.
    if (!r.literal(" }; \n\nunsigned long (*blkfunc)( char *, int, unsigned long) =  ") ||
        !r.literal(s.blkfunction) || !r.literal(" ; \n") || !r.at_end()) {
        return failure("header tail differs at %zu", r.pos());
    }
    return nullptr;
}

}  // namespace

// The signature is taken from argv[1] before do_args, and the defaults are applied after it.
const char *hdrgen_args_one(const uint8_t *data, size_t size) {
    ArgVector args("hdrgen", data, size, 8);
    hdrgen::Settings s;
    if (args.argc() > 1) {
        hdrgen::take_signature(s, args.argv()[1]);
    }
    hdrgen::do_args(s, args.argc(), args.argv());
    hdrgen::set_defaults(s);
    if (!terminated(s.sig, sizeof s.sig) || !terminated(s.outfile, sizeof s.outfile) ||
        !terminated(s.blkfunction, sizeof s.blkfunction) ||
        !terminated(s.std_sig, sizeof s.std_sig)) {
        return failure("a setting is not terminated inside its field");
    }
    int siglen = 0;
    // A command line that the program's own checks refuse is not a failure of the target.
    if (!hdrgen::check_signature(s, siglen) || !hdrgen::check_block_function(s)) {
        return nullptr;
    }
    // An accepted signature must have 8 to 40 printable characters, and its length must agree with
    // strlen.
    if (siglen < 8 || siglen > 40 || static_cast<size_t>(siglen) != strlen(s.sig)) {
        return failure("accepted a signature of %d characters", siglen);
    }
    for (int i = 0; i < siglen; ++i) {
        if (s.sig[i] < 32 || s.sig[i] > 126) {
            return failure("accepted signature character %d of code %d", i, s.sig[i]);
        }
    }
    if (!hdrgen::is_c_identifier(s.blkfunction)) {
        return failure("accepted function name %s", s.blkfunction);
    }
    hdrgen::size_array(s, siglen);
    // These are the bounds that the array layout must give the header writer.
    if (s.arsize < 16 || s.arsize < siglen + 5 || s.arsize > 31016) {
        return failure("array size %d for a signature of %d", s.arsize, siglen);
    }
    // The buffer holds exactly arsize bytes, the amount that fill_array and check_header index.
    std::vector<unsigned char> array(static_cast<size_t>(s.arsize));
    hdrgen::fill_array(s, siglen, array.data());
    return check_header(s, siglen, array.data());
}

}  // namespace morvex_fuzz
