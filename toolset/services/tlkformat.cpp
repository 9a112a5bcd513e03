// A printf-like formatter that never lets the format text choose what memory
// is read: every conversion takes one typed argument or renders nothing.
#include <cstdio>
#include <string>

#include "services/tlkstrings.h"

namespace {

// snprintf of one argument with a specification we built ourselves.
template <class T> std::string FormatOne(const std::string& spec, T value) {
    // The first call only measures: with a null buffer of size 0, snprintf returns the length
    // needed. An error and an empty result both give an empty string.
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n <= 0) return {};
    // One byte more than the text, for the terminator snprintf writes; the resize below removes it
    // again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Clamping after each digit bounds the padding and keeps the sum from overflowing: "99999" runs 9,
// 99, 999, 4096, 4096.
constexpr int kMaxWidthOrPrecision = 4096;

}  // namespace

// Walks the format once, copying plain text and parsing each conversion into flags, width,
// precision and letter. Arguments are taken strictly in order, and a specification goes to
// snprintf only after the argument's kind has been matched to the letter.
std::string FormatTlkText(std::string_view format, const std::vector<TlkFormatArg>& args) {
    std::string out;
    size_t nextArg = 0;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // Kept so that an unfinished or unknown conversion can be copied out from its percent
        // sign.
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) flags += format[i++];
        bool starUsed = false;
        // -1 means not given, which differs from 0: "%.f" sets precision 0 and prints 3.7 as "4",
        // while "%f" keeps the default decimals.
        int width = -1, precision = -1;
        if (i < format.size() && format[i] == '*') { starUsed = true; ++i; }
        else if (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = std::min(width * 10 + (format[i++] - '0'), kMaxWidthOrPrecision);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            if (i < format.size() && format[i] == '*') { starUsed = true; ++i; }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') precision = std::min(precision * 10 + (format[i++] - '0'), kMaxWidthOrPrecision);
        }
        while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
        // A text ending in "50%" comes here with start at the percent sign, so the sign is kept.
        if (i >= format.size()) {
            out.append(format.substr(start));  // an unfinished conversion stays as text
            break;
        }
        char conv = format[i++];
        if (std::string_view("diuxXcsfFeEgGn").find(conv) == std::string_view::npos) {
            out.append(format.substr(start, i - start));  // not a conversion: shown as typed
            continue;
        }
        if (conv == 'n') continue;  // never honoured, consumes nothing
        // The argument is used up even if its kind does not fit, so later conversions keep their
        // places: "%d %d" over "abc" and 7 gives " 7".
        const TlkFormatArg* arg = nextArg < args.size() ? &args[nextArg++] : nullptr;
        if (!arg || starUsed) continue;
        // Rebuilt without the length modifiers of the text; the ones added below match the types
        // actually passed, so "%hd" and "%ld" print alike.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);
        bool integer = arg->kind == TlkFormatArg::kInteger || arg->kind == TlkFormatArg::kUnsigned;
        switch (conv) {
            case 'd': case 'i':
                if (integer) out += FormatOne(spec + "lld", static_cast<long long>(arg->integer));
                break;
            case 'u': case 'x': case 'X':
                // A negative signed value within 32 bits is masked to 32 bits, so -1 prints as
                // ffffffff with %x instead of sixteen digits. Other values keep all 64 bits.
                if (integer) out += FormatOne(spec + "ll" + conv, static_cast<unsigned long long>(arg->integer) &
                                                                      (arg->kind == TlkFormatArg::kInteger && arg->integer < 0 && arg->integer >= INT32_MIN ? 0xFFFFFFFFull : ~0ull));
                break;
            case 'c':
                if (integer) out += FormatOne(spec + "c", static_cast<int>(static_cast<unsigned char>(arg->integer)));
                break;
            case 's':
                // The argument's text is data for "%s" and is not scanned again, so percent signs
                // in it print as they are.
                if (arg->kind == TlkFormatArg::kText) out += FormatOne(spec + "s", arg->text.c_str());
                break;
            default:  // f F e E g G
                if (arg->kind == TlkFormatArg::kFloat) out += FormatOne(spec + conv, arg->number);
                else if (integer) out += FormatOne(spec + conv, static_cast<double>(arg->integer));
                break;
        }
    }
    return out;
}
