// The platform file: $KRTOOLSET_PLATFORM_INI, else
// $XDG_CONFIG_HOME/krtoolset/platform.ini, in profile syntax. Read only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::sys {

// Host path of the platform file (it need not exist).
std::string PlatformFilePath();
// Value of a key; false when the file, section or key is missing or empty.
bool PlatformRead(std::string_view section, std::string_view key, std::string& out);
// Host folder of a drive letter: '/' for Z, [Drives] for others, nullopt unmapped.
std::optional<std::string> DriveRoot(char letter);

}  // namespace plat::sys
