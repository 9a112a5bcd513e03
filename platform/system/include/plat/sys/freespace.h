// A replacement of the free-space query of DiskFreeBytes (plat/sys/file.h), for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat::sys {

// Answers DiskFreeBytes for every path while installed; null restores the system's answer.
using DiskFreeHook = std::function<int64_t(const std::string& path)>;
void SetDiskFreeHook(DiskFreeHook hook);

}  // namespace plat::sys
