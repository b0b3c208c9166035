// The brander's command line.  Input: argument words separated by 0 bytes
// (the program's name comes first, as in a run).  Every field stays
// terminated inside its bounds, an over-long argument is refused before any
// file is opened, and the settings agree with the switches.
#include <cstring>
#include <string>

#include "arg_vector.h"
#include "davod/args.h"
#include "davod/settings.h"
#include "failure.h"
#include "morvex.h"
#include "targets.h"

namespace morvex_fuzz {

namespace {

bool terminated(const char *field, size_t size) { return strnlen(field, size) < size; }

std::string upper(std::string s) {
    for (char &c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

}  // namespace

const char *davod_args_one(const uint8_t *data, size_t size) {
    ArgVector args("davod", data, size, 8);
    if (args.argc() < 2) {
        return nullptr;
    }
    // A run starts from the program's initial settings.
    Settings run;
    set_defaults(run);
    const int refused = do_args(run, args.argc(), args.argv());

    if (!terminated(run.target_file, sizeof run.target_file) ||
        !terminated(run.search_sig, sizeof run.search_sig) ||
        !terminated(run.blkfunction, sizeof run.blkfunction) ||
        !terminated(run.user_string, sizeof run.user_string) ||
        !terminated(run.user_file, sizeof run.user_file)) {
        return failure("a setting is not terminated inside its field");
    }
    if (refused != 0 && refused != 2) {
        return failure("do_args returned %d", refused);
    }
    bool long_switch = false;
    for (int i = 2; i < args.argc(); ++i) {
        const std::string &w = args.word(static_cast<size_t>(i));
        long_switch = long_switch || (!w.empty() && w[0] == '/' && w.size() >= 79);
    }
    const std::string &first = args.word(1);
    const bool has_dot = first.find('.') != std::string::npos;
    const size_t made = first.size() + (has_dot ? 0 : 4);
    if ((made > 79 || long_switch) && refused == 0) {
        return failure("an over-long argument was accepted");
    }
    if (refused != 0) {
        return nullptr;
    }
    if (first[0] != '/' && std::string(run.target_file) != upper(first) + (has_dot ? "" : ".EXE")) {
        return failure("target_file %s for first argument %s", run.target_file, first.c_str());
    }
    const struct {
        const char *name;
        blk_check_fn fn;
    } known[] = {{"crc32", crc32}, {"chksum8", chksum8}, {"chksum32", chksum32}};
    bool agree = false;
    for (const auto &k : known) {
        agree = agree || (strcmp(run.blkfunction, k.name) == 0 && run.block_fn == k.fn);
    }
    if (!agree) {
        return failure("blkfunction %s does not name the function in use", run.blkfunction);
    }
    return nullptr;
}

}  // namespace morvex_fuzz
