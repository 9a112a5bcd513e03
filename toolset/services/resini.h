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

// Views into the text a CResINIText holds.
struct CResINIEntry {
    std::string_view Key;
    std::string_view Value;
};

struct CResINISection {
    std::string_view Name;
    uint32_t FirstEntry = 0;  // into CResINIText::Entries
    uint32_t EntryCount = 0;
};

// A parsed text: its own copy of the bytes, and sections and entries pointing into it, so that a
// large text costs two arrays rather than two strings an entry.
class CResINIText {
public:
    // False, holding nothing, when a section holds a line without "=". A NUL byte ends the text.
    // Lines are cut at 255 characters.
    bool Parse(const char* data, size_t size);
    void Clear();
    // The value of the first matching section and key (exact names), or null.
    const std::string_view* Find(std::string_view section, std::string_view key) const;
    const std::vector<CResINISection>& Sections() const { return m_sections; }

private:
    std::vector<char> m_text;
    uint64_t m_generation = 0;  // new at every parse; names the parse in the look-up cache
    std::vector<CResINISection> m_sections;
    std::vector<CResINIEntry> m_entries;
    // Section name -> index of the first section of that name.
    std::unordered_map<std::string_view, uint32_t> m_index;
};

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
    CResINIText m_pSections;
    uint32_t m_nSectionCount = 0;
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
    CResINIText m_pSections;
    uint32_t m_nSectionCount = 0;
};
