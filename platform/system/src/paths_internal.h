// Path resolution shared by the file, search, directory and profile code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::sys::detail {

struct ResolvedPath {
    std::string windows;  // normalised Windows form, existing components in their disk case
    std::string host;     // the host path
    bool exists = false;        // every component exists
    bool parentExists = false;  // every component but the last exists, the last parent is a folder
    uint32_t entryMode = 0;     // the lstat mode of the path when the resolution took it, else 0
};

// Normalises and resolves `path` case-insensitively. False with LastError set
// for refused names (123) and unmapped drives (3).
bool Resolve(std::string_view path, ResolvedPath& out);

// Splits normalised Windows text into drive letter and components.
bool NormalizeInto(std::string_view path, char& drive, std::string& windowsOut, std::string* restOut = nullptr);

// True for a component the file system refuses (<>:"|?* and control characters).
bool IsRefusedName(std::string_view component);

// Logical current directory in Windows form.
std::string CurrentDirectory();

// Windows error code for an errno value.
uint32_t ErrorFromErrno(int error);

}  // namespace plat::sys::detail
