/*
 * Turns the raw signature into its final form and checks it. clean_signature strips blanks and one
 * pair of enclosing quotes in place. check_signature runs that clean-up unless the word was
 * cleaned before it was stored. It then refuses a length outside the layout's bounds, or any byte
 * outside printable ASCII, printing an error line and a hint.
 */
#include "hdrgen/signature_check.h"

#include <cstdio>
#include <cstring>

#include "common/hint.h"
#include "hdrgen/text_trim.h"
#include "lib/record_layout.h"

namespace hdrgen {

void clean_signature(char *str) {
    alltrim(str);
    if (str[0] == '"') {
        delete_ch(str);
    }
    // A quote that is the last character goes; what is left of "" is empty.
    char *last_quote = std::strrchr(str, '"');
    if (last_quote != nullptr && last_quote[1] == '\0') {
        *last_quote = '\0';
    }
}

bool check_signature(Settings &s, int &siglen) {
    // A word already cleaned is left alone, because a second pass would strip the blanks that its
    // quotes kept: the quoted word " ab " cleans to  ab  with its blanks, which another pass would
    // cut to ab.
    if (!s.sig_cleaned) {
        clean_signature(s.sig);
    }
    const std::size_t n = std::strlen(s.sig);
    if (n > static_cast<std::size_t>(blk_layout::kMaxSignatureLength)) {
        std::printf("Error, signature string too long \n");
        morvex_common::hint("hdrgen",
                            "a signature holds %d to %d printable characters; this one has %u\n",
                            blk_layout::kMinSignatureLength, blk_layout::kMaxSignatureLength,
                            static_cast<unsigned>(n));
        return false;
    }
    if (n < static_cast<std::size_t>(blk_layout::kMinSignatureLength)) {
        std::printf("Error, signature string too short \n");
        morvex_common::hint("hdrgen",
                            "a signature holds %d to %d printable characters; this one has %u\n",
                            blk_layout::kMinSignatureLength, blk_layout::kMaxSignatureLength,
                            static_cast<unsigned>(n));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Read as signed, bytes of 128 and over are negative and fail c < 32, so one test refuses
        // both ends of the range.
        const auto c = static_cast<signed char>(s.sig[i]);
        if (c < 32 || c > 126) {
            std::printf("Error, Non printable character in signature string \n");
            morvex_common::hint(
                "hdrgen", "character %u of the signature is not printable ASCII (blank to '~')\n",
                static_cast<unsigned>(i + 1));
            return false;
        }
    }
    siglen = static_cast<int>(n);
    std::printf("Signature string set to  \"%s\" \n", s.sig);
    return true;
}

}  // namespace hdrgen
