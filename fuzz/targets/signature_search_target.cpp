// Signature search target.  Input: the signature length (8 + byte % 35),
// a flags byte, a size word, the signature's characters (a 0 byte counts as
// 'A'), then up to seven plantings of four bytes, then filler bytes that are
// repeated to fill the file.
//
// Flags: bit 0 makes a file a little smaller or larger than one chunk
// (bit 4: than two chunks) instead of a small one; bits 1-3 give the number
// of plantings.  A planting is a position word, a kind byte and a length
// byte: kind bits 0-1 plant the signature with its terminator, the
// signature without one, a prefix of the signature, or a prefix that the end
// of the file cuts off; kind bit 7 in a large file moves the position next
// to a chunk boundary.
//
// find_signature and scan_buffer are compared with a plain count of the
// signature followed by 0.
#include <cstring>
#include <string>
#include <vector>

#include "davod/settings.h"
#include "davod/signature_search.h"
#include "failure.h"
#include "fuzz_input.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {

namespace {

struct Scan {
    int index = -1;
    int partial = 0;
    int count = 0;
};

// The search's rules, written out directly: full matches need their
// terminator inside the buffer; a partial match is the first place in the
// last siglen bytes from which the buffer's end equals the signature's start.
Scan reference_scan(const std::vector<unsigned char> &buf, size_t n, const std::string &sig) {
    Scan r;
    const size_t len = sig.size();
    if (n <= len) {
        return r;
    }
    for (size_t i = 0; i + len < n; ++i) {
        if (memcmp(buf.data() + i, sig.data(), len) == 0 && buf[i + len] == 0) {
            ++r.count;
            r.index = static_cast<int>(i);
        }
    }
    for (size_t i = n - len; i < n; ++i) {
        if (memcmp(buf.data() + i, sig.data(), n - i) == 0) {
            r.partial = 1;
            if (r.count == 0) {
                r.index = static_cast<int>(i);
            }
            break;
        }
    }
    return r;
}

void plant(std::vector<unsigned char> &file, size_t pos, const unsigned char *bytes, size_t n) {
    for (size_t i = 0; i < n && pos + i < file.size(); ++i) {
        file[pos + i] = bytes[i];
    }
}

}  // namespace

const char *signature_search_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const size_t len = 8 + in.byte() % 35;
    const uint8_t flags = in.byte();
    const uint16_t size_word = in.u16();
    std::string sig;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = in.byte();
        sig += static_cast<char>(c == 0 ? 'A' : c);
    }

    const bool large = (flags & 1U) != 0;
    const size_t chunks = (flags & 0x10U) != 0 ? 2 : 1;
    const size_t boundary = static_cast<size_t>(kSearchChunk) * chunks;
    const size_t file_size = large ? boundary - 256 + size_word % 768 : size_word % 600;

    struct Planting {
        uint16_t pos;
        uint8_t kind;
        uint8_t length;
    };
    std::vector<Planting> plantings((flags >> 1) & 7U);
    for (auto &p : plantings) {
        p.pos = in.u16();
        p.kind = in.byte();
        p.length = in.byte();
    }
    const std::vector<unsigned char> filler = in.rest();
    std::vector<unsigned char> file(file_size, 0);
    if (!filler.empty()) {
        for (size_t i = 0; i < file_size; ++i) {
            file[i] = filler[i % filler.size()];
        }
    }
    std::vector<unsigned char> whole(sig.begin(), sig.end());
    whole.push_back(0);
    for (const auto &p : plantings) {
        size_t pos = p.pos % (file_size + 1);
        if (large && (p.kind & 0x80U) != 0) {
            pos = boundary - 48 + p.pos % 96;
        }
        const size_t prefix = 1 + p.length % len;
        switch (p.kind & 3U) {
            case 0:
                plant(file, pos, whole.data(), whole.size());
                break;
            case 1:
                plant(file, pos, whole.data(), len);
                break;
            case 2:
                plant(file, pos, whole.data(), prefix);
                break;
            default:
                if (prefix <= file_size) {
                    plant(file, file_size - prefix, whole.data(), prefix);
                }
                break;
        }
    }

    const std::string path = scratch_path("SEARCH.BIN");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file %s", path.c_str());
    }
    Settings run;
    run.siglen = static_cast<uint16_t>(len);
    snprintf(run.search_sig, sizeof run.search_sig, "%s", sig.c_str());
    snprintf(run.target_file, sizeof run.target_file, "%s", "SEARCH.BIN");
    run.target_path = path;

    const Scan want = reference_scan(file, file.size(), sig);
    Scan got;
    got.index = scan_buffer(file.data(), sig.c_str(), static_cast<int>(len),
                            static_cast<int>(file.size()), &got.partial, &got.count);
    if (got.index != want.index || got.partial != want.partial || got.count != want.count) {
        return failure(
            "scan_buffer, %zu bytes, signature of %zu: index %d partial %d count %d, "
            "expected %d %d %d",
            file.size(), len, got.index, got.partial, got.count, want.index, want.partial,
            want.count);
    }

    int count = -7;
    const int32_t result = find_signature(run, &count);
    const int32_t expected = want.count > 0 ? want.index : 0;
    if (count != want.count || result != expected) {
        return failure(
            "find_signature, %zu bytes, signature of %zu: count %d at %ld, expected "
            "%d at %ld",
            file.size(), len, count, static_cast<long>(result), want.count,
            static_cast<long>(expected));
    }
    return nullptr;
}

}  // namespace morvex_fuzz
