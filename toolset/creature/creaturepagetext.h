// Small helpers of the Feats, Spells and Special Abilities pages.
#pragma once
#include <cstdlib>
#include <string_view>

#include "exobase/exostring.h"

namespace creaturepages {

// Feats and spells are stored in a creature by their 16-bit row number: a table row past that
// cannot be stored and is not offered, where its number would wrap onto another row's.
inline constexpr int kStorableRows = 65536;

inline int StorableRowCount(int rows) { return rows < kStorableRows ? rows : kStorableRows; }

inline CExoString Number(int value) {
    CExoString text;
    text.Format("%d", value);
    return text;
}

inline std::string_view View(const CExoString& text) {
    return text.Text() ? std::string_view(text.Text()) : std::string_view();
}

// A decimal integer with blanks around it; false for an empty, blank or other text.
inline bool ParseDecimal(const CExoString& text, long& value) {
    const char* begin = text.Text() ? text.Text() : "";
    while (*begin == ' ') ++begin;
    if (*begin == 0) return false;
    char* end = nullptr;
    value = std::strtol(begin, &end, 10);
    if (end == begin) return false;
    while (*end == ' ') ++end;
    return *end == 0;
}

}  // namespace creaturepages
