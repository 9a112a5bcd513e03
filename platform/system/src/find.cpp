#include "plat/sys/file.h"

namespace plat::sys {

std::optional<std::vector<FindEntry>> FindFiles(std::string_view, uint32_t) { return std::nullopt; }

}  // namespace plat::sys
