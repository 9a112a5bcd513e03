#include "plat/sys/paths.h"

namespace plat::sys {

std::string NormalizePath(std::string_view path) { return std::string(path); }
std::string ToHost(std::string_view path) { return std::string(path); }
std::string FromHost(std::string_view hostPath) { return std::string(hostPath); }

}  // namespace plat::sys
