#include "plat/sys/platformfile.h"

namespace plat::sys {

std::string PlatformFilePath() { return {}; }
bool PlatformRead(std::string_view, std::string_view, std::string&) { return false; }
std::optional<std::string> DriveRoot(char letter) {
    if (letter == 'Z' || letter == 'z') return std::string("/");
    return std::nullopt;
}

}  // namespace plat::sys
