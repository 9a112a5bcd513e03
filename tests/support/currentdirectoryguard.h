// Restores the program's current directory when the test ends.
#pragma once

#include <string>

namespace krtest {

class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard();
    ~CurrentDirectoryGuard();
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

    // Changes to `path` (Windows or host form); false when it fails.
    bool Enter(const std::string& path);

private:
    std::string saved_;
};

}  // namespace krtest
