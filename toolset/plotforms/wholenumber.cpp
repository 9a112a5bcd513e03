/*
 * Adds up the digits in a 64-bit sum and writes value only at the very end, so a rejected text
 * leaves the caller's number as it was.
 */
#include "plotforms/wholenumber.h"

#include "plat/rtl/sysutils.h"

bool ReadWholeNumber(const std::u16string& text, int32_t& value) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    size_t i = 0;
    bool negative = false;
    if (i < ansi.size() && (ansi[i] == '-' || ansi[i] == '+')) negative = ansi[i++] == '-';
    if (i == ansi.size()) return false;
    int64_t result = 0;
    for (; i < ansi.size(); ++i) {
        if (ansi[i] < '0' || ansi[i] > '9') return false;
        result = result * 10 + (ansi[i] - '0');
        // 2147483648 still passes, since a minus sign makes it INT32_MIN; the range test below
        // refuses it without one.
        if (result > (int64_t{1} << 31)) return false;
    }
    if (negative) result = -result;
    if (result > INT32_MAX || result < INT32_MIN) return false;
    value = static_cast<int32_t>(result);
    return true;
}
