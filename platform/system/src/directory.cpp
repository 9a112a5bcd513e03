#include "plat/sys/directory.h"

namespace plat::sys {

std::string GetCurrentDirectory() { return {}; }
bool SetCurrentDirectory(std::string_view) { return false; }
ScopedCurrentDirectory::ScopedCurrentDirectory() : saved_(GetCurrentDirectory()) {}
ScopedCurrentDirectory::ScopedCurrentDirectory(std::string_view enter) : saved_(GetCurrentDirectory()) {
    ok_ = SetCurrentDirectory(enter);
}
ScopedCurrentDirectory::~ScopedCurrentDirectory() { SetCurrentDirectory(saved_); }
std::string ProgramFile() { return {}; }
std::string DocumentsFolder() { return {}; }

}  // namespace plat::sys
