#include "davod/target_names.h"

#include <filesystem>
#include <system_error>

FILE *open_target(const char *name, const char *mode) {
    return dos_names::open(name, mode, kTargetNameOptions);
}

std::string target_host_name(const char *name) {
    const auto path = dos_names::resolve(name, kTargetNameOptions);
    return path ? *path : std::string(name);
}

bool target_is_file(const char *name) {
    const auto path = dos_names::resolve(name, kTargetNameOptions);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}
