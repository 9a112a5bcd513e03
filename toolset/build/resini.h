// Text resources in the layout of an ini file: "[section]" header lines, each
// followed by "key=value" lines. CResINI serves type 7 (ini); CResSET serves
// tileset texts (type 2013) and counts as usable only when its "GENERAL"
// section says Type=SET and Version=V1.0. Names compare exactly, letter case
// included; the first section or key of a name wins.
#pragma once
#include <cstdint>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exobase/exostring.h"
#include "exobase/res.h"

struct CResINIEntry {
    CExoString Key;
    CExoString Value;
};

struct CResINISection {
    CExoString Name;
    std::vector<CResINIEntry> Entries;
};

// The sections of a text, or false when a section holds a line without "=".
// A NUL byte ends the text. Lines are cut at 255 characters.
bool ParseIniText(const char* data, size_t size, std::vector<CResINISection>& sections);
// Section name -> index of the first section of that name. The views point into the names.
using CResINISectionIndex = std::unordered_map<std::string_view, uint32_t>;
void IndexIniSections(const std::vector<CResINISection>& sections, CResINISectionIndex& index);
// The value of the first matching section and key, or null.
const CExoString* FindIniValue(const std::vector<CResINISection>& sections, const CResINISectionIndex& index,
                               const char* section, const char* key);

class CResINI : public CRes {
public:
    static constexpr uint16_t kResType = 7;

    ~CResINI() override;
    bool BeforeFree() override;
    // Parses the data once per read; false (unusable) when the parse fails.
    bool AfterRead() override;

    CExoString GetStringValue(const CExoString& section, const CExoString& key, const CExoString& def) const;
    // The value as atol reads it (saturated to 32 bits); an empty or missing value gives `def`.
    int GetIntValue(const CExoString& section, const CExoString& key, int def) const;
    bool IsParsed() const { return m_bParsed; }
    uint32_t GetSectionCount() const { return m_nSectionCount; }

    bool m_bParsed = false;
    uint32_t m_nParseSize = 0;
    std::vector<CResINISection> m_pSections;
    uint32_t m_nSectionCount = 0;
    CResINISectionIndex m_lSectionIndex;
};

class CResSET : public CRes {
public:
    static constexpr uint16_t kResType = 2013;
    static constexpr int kValueBufferSize = 256;

    ~CResSET() override;
    bool BeforeFree() override;
    bool AfterRead() override;

    // Copies the value (at most 255 characters and its NUL) into `out`; empty when missing.
    void GetValue(const char* section, const char* key, char (&out)[kValueBufferSize]) const;
    // True only for a text that parsed and passed the "GENERAL" test.
    bool IsParsed() const { return m_bParsed; }
    uint32_t GetSectionCount() const { return m_nSectionCount; }

    bool m_bParsed = false;
    uint32_t m_nParseSize = 0;
    std::vector<CResINISection> m_pSections;
    uint32_t m_nSectionCount = 0;
    CResINISectionIndex m_lSectionIndex;
    std::vector<char> m_pCopy;  // the data and a terminating 0; the parse runs on it
};
