/*
 * Locates the platform settings file and reads values from it, among them the host folder behind
 * each drive letter.
 */
#include "plat/sys/platformfile.h"

#include <cstdlib>

#include "profile_internal.h"

namespace plat::sys {

std::string PlatformFilePath() {
    // A variable set to an empty string counts as unset.
    if (const char* file = std::getenv("KRTOOLSET_PLATFORM_INI"); file && *file) return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/krtoolset/platform.ini";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.config/krtoolset/platform.ini";
    return {};
}

bool PlatformRead(std::string_view section, std::string_view key, std::string& out) {
    const std::string file = PlatformFilePath();
    if (file.empty()) return false;
    // The platform file is read by host path: drive mapping depends on it.
    return detail::ProfileReadHost(file, section, key, out, "", detail::kPlatformValueMax);
}

std::optional<std::string> DriveRoot(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 0x20);
    // Z is fixed to the host root and works without a platform file.
    if (letter == 'Z') return std::string("/");
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    // A relative root counts as unmapped. Trailing slashes go, so "/mnt/c/" gives "/mnt/c", but
    // "/" stays.
    std::string root;
    if (!PlatformRead("Drives", std::string(1, letter), root) || root.empty() || root.front() != '/')
        return std::nullopt;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace plat::sys
