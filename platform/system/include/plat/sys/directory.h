// The logical current directory, the program file and the documents folder,
// all in Windows form without a trailing backslash (except a drive root).
#pragma once

#include <string>
#include <string_view>

namespace plat::sys {

std::string GetCurrentDirectory();
// Resolves case-insensitively, then changes the host directory too.
bool SetCurrentDirectory(std::string_view path);

// Restores the directory current at construction.
class ScopedCurrentDirectory {
public:
    ScopedCurrentDirectory();
    explicit ScopedCurrentDirectory(std::string_view enter);  // also changes to `enter`
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = true;
};

// The running executable (no extension).
std::string ProgramFile();
// $XDG_DOCUMENTS_DIR, else $HOME/Documents; created when missing.
std::string DocumentsFolder();

}  // namespace plat::sys
