// CExoLocString: a text in several languages and two genders, plus a
// talk-table reference (StrRef).
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

// What a localized string needs of the talk table. The talk table installs
// itself with SetLocStringTalkTable; with none installed, StrRef lookups fail.
class CExoLocStringTalkTable {
public:
    virtual ~CExoLocStringTalkTable() = default;
    // The gender every later fetch reads (0 masculine, 1 feminine).
    virtual void SetCurrentGender(uint8_t gender) = 0;
    // The text of `strRef` in the current gender; false leaves `text` alone.
    virtual bool FetchText(uint32_t strRef, CExoString& text) = 0;
};

// Not owned; null removes it.
void SetLocStringTalkTable(CExoLocStringTalkTable* talkTable);
CExoLocStringTalkTable* GetLocStringTalkTable();

class CExoLocStringInternal;

class CExoLocString {
public:
    static constexpr uint32_t kNoStrRef = 0xFFFFFFFFu;

    CExoLocString();
    CExoLocString(const CExoLocString& other);
    CExoLocString& operator=(const CExoLocString& other);
    ~CExoLocString();

    // Sets the text of id language * 2 + gender (gender 0 for language 0).
    bool AddString(int32_t language, const CExoString& text, uint8_t gender = 0);
    bool AddString(int32_t language, CExoString&& text, uint8_t gender = 0);
    // The entry's own text, no fallback.
    bool GetString(int32_t language, CExoString& text, uint8_t gender = 0) const;
    // The text to show: own entry, the other gender, then the talk table with
    // its fallbacks. Sets the talk table's current gender, which stays.
    bool GetText(int32_t language, CExoString& text, uint8_t gender = 0,
                 bool useFallbacks = true) const;
    int32_t GetStringCount() const;
    // The n-th entry in insertion order.
    bool GetStringByIndex(int32_t index, int32_t& language, CExoString& text,
                          uint8_t& gender) const;
    int32_t GetStringLength(int32_t index) const;
    void RemoveString(int32_t language, uint8_t gender);
    void RemoveString(int32_t language);
    // Removes every entry; StrRef stays.
    void Clear();

    // Not symmetric: each entry of this string is compared with the text the
    // other side shows for that language and gender.
    bool operator==(const CExoLocString& other) const;
    bool operator!=(const CExoLocString& other) const;

private:
    CExoLocStringInternal& Internal();
    const CExoLocStringInternal& Internal() const;

    // The entries, built in place: the first two need no heap block. The
    // layout belongs to the source file.
    alignas(8) unsigned char m_internal[72];

public:
    uint32_t StrRef = kNoStrRef;
};
static_assert(sizeof(CExoLocString) == 80);
