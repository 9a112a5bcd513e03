/*
 * Reads, clamps and formats numbers typed into edit boxes. On entering, GetMaskEditInteger or
 * GetMaskEditFloat stores the box's number in ToolsetGlobals; on leaving, the clamp functions
 * parse the text again, fall back to that stored number when the text is none, force it into range
 * and write it back. The fallback is shared by the boxes, so the enter handler has to run before
 * the leave handler of the same box. FilterEditIntegerText and EditEnterKeyDown support this
 * during typing, and the conversion functions at the end also work without a box.
 */
#include "services/numberentry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "plat/rtl/sysutils.h"
#include "plat/ui/stdctrls.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The boxes whose number rules apply: exactly these classes, not descendants.
TCustomEdit* ExactNumberBox(TObject* sender, bool allowMaskEdit) {
    if (!sender) return nullptr;
    if (sender->IsExactly<TEdit>() || (allowMaskEdit && sender->IsExactly<TMaskEdit>()))
        return static_cast<TCustomEdit*>(sender);
    return nullptr;
}

// Edit and masked edit boxes, descendants included.
TCustomEdit* EditBox(TObject* sender) {
    if (sender && (sender->Is<TEdit>() || sender->Is<TMaskEdit>())) return static_cast<TCustomEdit*>(sender);
    return nullptr;
}

CExoString AnsiText(const TControl& control) {
    std::string text = plat::rtl::ToAnsi(control.Text());
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

void WriteBack(TCustomEdit& edit, const CExoString& text, bool moveCaret) {
    edit.SetText(plat::rtl::ToUString(text.Text()));
    if (moveCaret) {
        edit.SetSelStart(static_cast<int>(edit.Text().size()));
        edit.SetSelLength(0);
    }
}

// The platform's text-to-float conversion; infinities and NaN count as no number.
bool TextToFloat(const TControl& control, float& value) {
    double number = 0.0;
    if (!plat::rtl::TryStrToFloat(control.Text(), number) || !std::isfinite(number)) return false;
    // A double can be finite and still exceed a float, as 1e39 does, so the range is checked
    // before narrowing.
    if (std::fabs(number) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(number);
    return true;
}

int32_t ClampInteger(TCustomEdit& edit, int32_t min, int32_t max, bool moveCaret) {
    CExoString text = AnsiText(edit);
    int32_t value = LeadingInteger(text);
    // LeadingInteger gives 0 both for "0" and for text without a number, so the text itself
    // decides: "abc" takes the stored value, "0" stays 0. The fallback comes before the limits and
    // is therefore clamped too.
    if (value == 0 && text != CExoString("0")) value = ToolsetGlobals.LastInteger;
    if (value < min) value = min;
    else if (value > max) value = max;
    WriteBack(edit, CExoString(value), moveCaret);
    return value;
}

}  // namespace

// Skips white space, takes one optional sign and stops at the first other character: " -12abc"
// gives -12, and "abc" or a lone "-" gives 0.
int32_t LeadingInteger(const CExoString& text) {
    const char* p = text.Text();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The cap lies beyond both 32-bit limits, so the final tests still see an overflow, while
        // the next multiplication by 10 stays far inside 64 bits. "99999999999" ends as
        // 2147483647, and with a minus sign as -2147483648.
        if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // saturate, keeps reading digits
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void GetMaskEditInteger(TObject* sender) {
    if (TCustomEdit* edit = ExactNumberBox(sender, true)) ToolsetGlobals.LastInteger = LeadingInteger(AnsiText(*edit));
}

void GetMaskEditFloat(TObject* sender) {
    TCustomEdit* edit = ExactNumberBox(sender, true);
    if (!edit) return;
    float value = 0.0f;
    ToolsetGlobals.LastFloat = TextToFloat(*edit, value) ? value : 0.0f;
}

int32_t ClampEditInteger(TObject* sender, int32_t min, int32_t max) {
    TCustomEdit* edit = ExactNumberBox(sender, false);
    // Masked edit boxes are refused here although the enter handlers accept them; the caller then
    // gets the stored number and the box is not touched.
    if (!edit) return ToolsetGlobals.LastInteger;
    return ClampInteger(*edit, min, max, true);
}

float ClampEditFloat(TObject* sender, int decimals, float min, float max) {
    TCustomEdit* edit = ExactNumberBox(sender, false);
    if (!edit) return ToolsetGlobals.LastFloat;
    float value = 0.0f;
    if (!TextToFloat(*edit, value)) value = 0.0f;
    if (value == 0.0f && edit->Text() != u"0") value = ToolsetGlobals.LastFloat;
    if (value < min) value = min;
    else if (value > max) value = max;
    // Only the text is rounded. With one decimal, 1.26 shows as 1.3 while the caller receives the
    // unrounded value.
    WriteBack(*edit, FloatToFixedString(value, decimals), true);
    return value;
}

void ClampEditPercent(TObject* sender) {
    if (TCustomEdit* edit = ExactNumberBox(sender, false)) ClampInteger(*edit, 0, 100, false);
}

void EditEnterKeyDown(TObject* sender, uint16_t& key, TShiftState) {
    if (key != VK_RETURN) return;
    // Runs the leave handler while the box keeps the focus, so a typed number is clamped at once.
    // The key is not changed.
    if (TCustomEdit* edit = EditBox(sender)) plat::rtl::Fire(edit->OnExit, edit);
}

void FilterEditIntegerText(TObject* sender) {
    TCustomEdit* edit = EditBox(sender);
    if (!edit) return;
    const plat::rtl::UString text = edit->Text();
    plat::rtl::UString kept;
    for (char16_t c : text)
        if ((c >= u'0' && c <= u'9') || c == u'-') kept += c;
    // Leaves the caret alone when nothing was removed. It also ends the recursion if SetText
    // raises OnChange with this handler installed, since filtered text filters to itself.
    if (kept == text) return;
    edit->SetText(kept);
    edit->SetSelStart(static_cast<int>(kept.size()));
    edit->SetSelLength(0);
}

CExoString FloatToFixedString(float value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    if (std::isnan(value)) return CExoString("NAN");
    if (std::isinf(value)) return CExoString(value < 0 ? "-INF" : "INF");
    // The seven significant digits, then rounded half away from zero in decimal
    // to the wanted places, so 1.005 with two places gives 1.01.
    char scientific[32];
    // Yields exactly seven digits and a power of ten: 12.34 becomes 1.234000e+01, so digits is
    // "1234000", exponent 1 and integerDigits 2. The sign is left out here and added at the end.
    std::snprintf(scientific, sizeof scientific, "%.6e", static_cast<double>(std::fabs(value)));
    std::string digits;
    for (const char* p = scientific; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    bool negative = std::signbit(value);
    if (value == 0.0f) exponent = 0;
    int integerDigits = exponent + 1;
    // Seven digits cannot fill a longer integer part, so 12345678 is given as 1.234568E+07 and
    // decimals is not used.
    if (integerDigits > 7) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6E", static_cast<double>(value));
        return CExoString(text);
    }
    // digits[i] has the weight 10^(integerDigits - 1 - i); keep integerDigits + decimals of them.
    int keep = integerDigits + decimals;
    std::string kept;
    if (keep <= 0) {
        // The first digit lies just behind the last wanted place and can only round up to a single
        // 1 there: 0.06 with one decimal gives 0.1, 0.04 gives 0.0. With keep below 0 the value is
        // too small to round up.
        kept = (keep == 0 && digits[0] >= '5') ? "1" : "";
        if (!kept.empty()) integerDigits += 1, keep = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        kept = digits.substr(0, static_cast<size_t>(keep));
        if (digits[static_cast<size_t>(keep)] >= '5') {
            int i = keep - 1;
            // Carries through the nines. 9.996 with two decimals keeps "999", turns it into "000",
            // gains a leading 1 and one more integer digit, and comes out as 10.00.
            for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
            if (i >= 0) ++kept[static_cast<size_t>(i)];
            else kept.insert(kept.begin(), '1'), ++integerDigits;
        }
    } else {
        kept = digits + std::string(static_cast<size_t>(keep) - digits.size(), '0');
    }
    // Place the point: pad with leading zeros when the value is below 1.
    if (integerDigits <= 0) {
        // 0.05 with two decimals arrives as "5" with integerDigits -1; two zeros make it "005",
        // which splits into 0 and 05.
        kept.insert(0, static_cast<size_t>(1 - integerDigits), '0');
        integerDigits = 1;
    }
    if (static_cast<int>(kept.size()) < integerDigits + decimals)
        kept.append(static_cast<size_t>(integerDigits + decimals) - kept.size(), '0');
    std::string text = kept.substr(0, static_cast<size_t>(integerDigits));
    if (decimals > 0) text += "." + kept.substr(static_cast<size_t>(integerDigits), static_cast<size_t>(decimals));
    // A value rounded to nothing loses its sign: -0.001 with two decimals is 0.00.
    if (negative && kept.find_first_not_of('0') != std::string::npos) text.insert(text.begin(), '-');
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

CExoString FixedToString(int32_t value, int decimals) {
    // 1234 with two decimals is 12.34. A negative count divides by 1.
    float scaled = static_cast<float>(value) / std::pow(10.0f, static_cast<float>(decimals < 0 ? 0 : decimals));
    return FloatToFixedString(scaled, decimals);
}

int32_t RoundHalfUp(double x) {
    // Halves go toward positive infinity: 2.5 gives 3, -2.5 gives -2.
    double rounded = std::floor(x + 0.5);
    // The negated comparison also catches NaN, which would otherwise reach the cast; it returns
    // the lowest integer.
    if (!(rounded >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (rounded > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

float ParseFloat(const CExoString& text, float def) {
    float value = 0.0f;
    return std::sscanf(text.Text(), "%f", &value) == 1 ? value : def;
}
