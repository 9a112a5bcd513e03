// The profile engine by host path, for callers that must not resolve paths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sys::detail {

inline constexpr size_t kPlatformValueMax = 2047;

bool ProfileReadHost(const std::string& hostPath, std::string_view section, std::string_view key,
                     std::string& out, std::string_view def, size_t maxChars);
std::vector<std::string> ProfileSectionsHost(const std::string& hostPath);

}  // namespace plat::sys::detail
