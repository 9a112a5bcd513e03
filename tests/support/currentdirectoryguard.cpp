/*
 * Remembers the current directory at construction and sets it again at destruction, so a change
 * made through Enter lasts no longer than the object.
 */
#include "support/currentdirectoryguard.h"

#include "plat/sys/directory.h"
#include "plat/sys/paths.h"

namespace krtest {

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(plat::sys::GetCurrentDirectory()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
    if (!saved_.empty()) plat::sys::SetCurrentDirectory(saved_);
}

bool CurrentDirectoryGuard::Enter(const std::string& path) {
    // A leading slash marks a host path, which FromHost converts first; any other text is passed
    // on as it is.
    if (!path.empty() && path[0] == '/') return plat::sys::SetCurrentDirectory(plat::sys::FromHost(path));
    return plat::sys::SetCurrentDirectory(path);
}

}  // namespace krtest
