// printf-style formatting and number parsing in the "C" numeric locale,
// whatever locale the process runs in.
#pragma once

#include <cstdarg>
#include <string>

namespace plat::sys {

// Any result length; "%hs" is taken as "%s".
std::string FormatAnsi(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatAnsiV(const char* format, va_list args);

// strtod with '.' as the decimal point; `end` as strtod sets it.
double StrToDoubleC(const char* text, char** end = nullptr);

}  // namespace plat::sys
