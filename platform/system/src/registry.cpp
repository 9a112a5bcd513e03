/*
 * Answers registry lookups from a profile file: a subkey becomes a section name under a fixed
 * prefix and a value name becomes a key in it. Reading a value first requires the section to
 * exist, and both lookups report a miss by returning false with the last error set to file not
 * found.
 */
#include "plat/sys/registry.h"

#include "plat/sys/error.h"
#include "plat/sys/platformfile.h"
#include "plat/sys/profile.h"
#include "plat/sys/codepage.h"
#include "profile_internal.h"

namespace plat::sys {

namespace {

std::string SectionOf(std::string_view subkey) {
    std::string section = "Registry\\HKLM\\";
    section += subkey;
    return section;
}

}  // namespace

bool RegistryKeyExists(std::string_view subkey) {
    const std::string file = PlatformFilePath();
    const std::string section = SectionOf(subkey);
    if (!file.empty()) {
        for (const std::string& name : detail::ProfileSectionsHost(file)) {
            if (AnsiSameText(name, section)) return true;
        }
    }
    SetLastError(kErrorFileNotFound);
    return false;
}

bool RegistryReadString(std::string_view subkey, std::string_view valueName, std::string& out) {
    if (!RegistryKeyExists(subkey)) return false;
    std::string value;
    if (!detail::ProfileReadHost(PlatformFilePath(), SectionOf(subkey), valueName, value, "", detail::kPlatformValueMax)) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    // Assigned only after a successful read, so a miss leaves the caller's string as it was.
    out = value;
    return true;
}

}  // namespace plat::sys
