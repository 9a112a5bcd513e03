#pragma once
// Localized strings of one text in language 0, and the text a localized string holds.

#include <cstdint>
#include <string>

#include "exobase/exolocstring.h"

namespace krtest {

inline CExoLocString Loc(const char* text) {
    CExoLocString result;
    result.AddString(0, CExoString(text), 0);
    return result;
}

inline std::string TextOf(const CExoLocString& text, int32_t language = 0) {
    CExoString value;
    text.GetString(language, value, 0);
    return value.Text() ? value.Text() : "";
}

}  // namespace krtest
