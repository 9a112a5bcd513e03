// Read-only registry: a key of HKEY_LOCAL_MACHINE exists when the platform
// file has a section "Registry\HKLM\<subkey>"; that section's keys are its values.
#pragma once

#include <string>
#include <string_view>

namespace plat::sys {

bool RegistryKeyExists(std::string_view subkey);
// False with LastError 2 when the key or value is missing.
bool RegistryReadString(std::string_view subkey, std::string_view valueName, std::string& out);

}  // namespace plat::sys
