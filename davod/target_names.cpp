/*
 * Resolves a DOS-style target name to a host path with the .EXE fallback on, then opens or tests
 * it; no path gives nullptr or false.
 */
#include "davod/target_names.h"

#include <filesystem>
#include <system_error>

#include "host/tools/dos_names.h"

std::optional<std::string> resolve_target(const char *name) {
    return dos_names::resolve(name, {.exe_fallback = true});
}

FILE *open_target(const std::optional<std::string> &path, const char *mode) {
    return path ? dos_names::open_resolved(*path, mode) : nullptr;
}

bool target_is_file(const std::optional<std::string> &path) {
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}
