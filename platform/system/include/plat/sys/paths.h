// Windows-form paths ("Z:\home\ann\x.mod") and their host counterparts.
// "Z:" is the host root; other drive letters map through [Drives] of the
// platform file. "\" and "/" both separate components.
#pragma once

#include <string>
#include <string_view>

namespace plat::sys {

// Absolute Windows form: joined to the current directory, current drive for a
// leading separator, "." and ".." removed lexically, trailing dots and blanks
// stripped from each component, "\" as separator. Empty on refused names (123).
std::string NormalizePath(std::string_view path);

// Host path of `path`, each existing component matched exactly first, then
// ignoring case; the missing rest keeps the case given. Empty on failure
// (123 refused name, 3 unmapped drive).
std::string ToHost(std::string_view path);
// Windows form of a host path ("/tmp/x" -> "Z:\tmp\x").
std::string FromHost(std::string_view hostPath);

}  // namespace plat::sys
