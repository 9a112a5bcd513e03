// Shared by the lifecycle and the pack passes of TModule.
#pragma once
#include <string>

// base + "temp" + the first N from 0 whose folder does not exist.
std::string FirstFreeWorkDirectory(const std::string& base);
