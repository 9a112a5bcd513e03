#include "plat/sys/format.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace plat::sys {

namespace {

// One "C" locale object for the whole process, created on first use.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Runs a formatting call with the calling thread switched to the "C" locale.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

// "%hs" is a narrow string under the Windows runtime; glibc reads "h" as short.
std::string RewriteNarrowStringConversions(const char* format) {
    std::string out;
    for (const char* p = format; *p; ++p) {
        out += *p;
        if (*p != '%') continue;
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        // flags, width, precision
        while (*p && std::strchr("-+ #0123456789.*'", *p)) out += *p++;
        if (p[0] == 'h' && p[1] == 's') ++p;
        if (!*p) break;
        out += *p;
    }
    return out;
}

}  // namespace

std::string FormatAnsiV(const char* format, va_list args) {
    if (!format) return {};
    const std::string fixed = RewriteNarrowStringConversions(format);
    ScopedCLocale cLocale;
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, fixed.c_str(), measure);
    va_end(measure);
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fixed.c_str(), args);
    return out;
}

std::string FormatAnsi(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatAnsiV(format, args);
    va_end(args);
    return out;
}

double StrToDoubleC(const char* text, char** end) {
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
    }
    return strtod_l(text, end, CLocale());
}

}  // namespace plat::sys
