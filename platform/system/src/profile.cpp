#include "plat/sys/profile.h"

namespace plat::sys {

bool ProfileRead(std::string_view, std::string_view, std::string_view, std::string& out,
                 std::string_view def, size_t) {
    out = std::string(def);
    return false;
}
bool ProfileWrite(std::string_view, std::string_view, std::string_view, const std::string*) { return false; }
bool ProfileEraseSection(std::string_view, std::string_view) { return false; }
std::vector<std::string> ProfileKeys(std::string_view, std::string_view) { return {}; }
std::vector<std::string> ProfileSections(std::string_view) { return {}; }

}  // namespace plat::sys
