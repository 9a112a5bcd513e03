/*
 * Fetches talk-table texts and holds the global table pointer, font charset and editing language,
 * together with helpers that clean and search such texts. A lookup depends on the pointer being
 * set first and gives an empty text until then. The helpers build new strings and leave their
 * inputs alone, reading a null text as empty.
 */
#include "services/tlkstrings.h"

#include <cctype>
#include <cstring>

#include "exobase/tlktable.h"
#include "plat/sys/codepage.h"

CTlkTable* g_pTlkTable = nullptr;
uint8_t FontCharset = 1;
int32_t EditingLanguage = 0;

// Languages without a case get 0, not the initial 1, so 1 remains only while this has not run.
void SetFontCharsetForLanguage(uint32_t languageId) {
    switch (languageId) {
        case 5: FontCharset = 238; break;
        case 128: FontCharset = 129; break;
        case 129: case 130: FontCharset = 136; break;
        case 131: FontCharset = 128; break;
        default: FontCharset = 0; break;
    }
}

// The table's CurrentGender stays 0 afterwards, so code that needs another gender from the same
// table has to set it before its own fetch.
CExoString GetTlkString(uint32_t strRef) {
    if (!g_pTlkTable) return CExoString();
    // The editor's own texts always come from the main (masculine) file.
    g_pTlkTable->CurrentGender = 0;
    TlkString_st record;
    if (!g_pTlkTable->Fetch(strRef, record)) return CExoString();
    return record.Text;
}

CExoString EscapeExtendedChars(const CExoString& text) {
    // One pair of strings per replacement length: the characters, and their
    // replacements laid end to end.
    static const char kOne[] = "\x96\x91\x92\x93\x94";
    static const char kOneTo[] = "-''\"\"";
    static const char kTwo[] = "\x97\x99";
    static const char kTwoTo[] = "--TM";
    static const char kThree[] = "\xA9\xAE\x85";
    static const char kThreeTo[] = "(c)(R)...";
    std::string out;
    const char* s = text.Text() ? text.Text() : "";
    for (size_t i = 0; s[i]; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Everything outside these codes passes through, accented letters from 161 up included.
        // Those caught but found in none of the three tables, such as 13 and 160, are dropped.
        if (!(c == 13 || (c >= 127 && c <= 160) || c == 169 || c == 174)) {
            out += static_cast<char>(c);
            continue;
        }
        if (const char* p = c ? std::strchr(kOne, c) : nullptr) out.append(kOneTo + (p - kOne), 1);
        else if ((p = std::strchr(kTwo, c))) out.append(kTwoTo + (p - kTwo) * 2, 2);
        else if ((p = std::strchr(kThree, c))) out.append(kThreeTo + (p - kThree) * 3, 3);
    }
    return CExoString(out.c_str(), static_cast<int>(out.size()));
}

// CR LF becomes LF; a lone carriage return vanishes without leaving a line break.
CExoString StripCarriageReturns(const CExoString& text) {
    std::string out;
    for (const char* s = text.Text() ? text.Text() : ""; *s; ++s)
        if (*s != '\r') out += *s;
    return CExoString(out.c_str(), static_cast<int>(out.size()));
}

// The 128 limit keeps the locale from adding letters, so an accented letter counts as a word
// boundary.
static bool IsWordChar(unsigned char c) { return std::isalnum(c) && c < 128 ? true : c == '_'; }

int FindTextMatch(const CExoString& text, const CExoString& pattern, bool matchCase, bool wholeWord) {
    std::string t = text.Text() ? text.Text() : "";
    std::string p = pattern.Text() ? pattern.Text() : "";
    if (!matchCase) {
        t = plat::sys::AnsiLowerCase(t);
        p = plat::sys::AnsiLowerCase(p);
    }
    // find would match an empty pattern at once, so it is reported as no match.
    if (p.empty()) return 0;
    size_t start = 0;
    while (true) {
        size_t at = t.find(p, start);
        if (at == std::string::npos) return 0;
        if (!wholeWord) return static_cast<int>(at) + 1;
        size_t end = at + p.size();
        bool left = at == 0 || !IsWordChar(static_cast<unsigned char>(t[at - 1]));
        bool right = end == t.size() || !IsWordChar(static_cast<unsigned char>(t[end]));
        if (left && right) return static_cast<int>(at) + 1;
        // Moves on by one, not by the pattern's length, so overlapping candidates are tried: for
        // whole word "a a" in "ba a a", offset 1 fails after the "b" and offset 3 succeeds,
        // returning 4.
        start = at + 1;
    }
}
