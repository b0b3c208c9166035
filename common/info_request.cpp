/*
 * Decides whether the first argument asks for the help or the version, and lets an existing file
 * of that name win.
 */
#include "common/info_request.h"

#include <string_view>

namespace morvex_common {

InfoRequest info_request(int argc, const char *const *argv, bool (*names_file)(const char *)) {
    // Without a first word, argv[1] is never read.
    if (argc < 2) {
        return InfoRequest::kNone;
    }
    const std::string_view first = argv[1];
    const InfoRequest asked = first == "--help"      ? InfoRequest::kHelp
                              : first == "--version" ? InfoRequest::kVersion
                                                     : InfoRequest::kNone;
    // names_file is called only for the two asking words, so no other first word touches the file
    // system.
    if (asked == InfoRequest::kNone || names_file(argv[1])) {
        return InfoRequest::kNone;
    }
    return asked;
}

}  // namespace morvex_common
