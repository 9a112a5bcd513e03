// CExoLocString: a text in several languages and two genders, plus a
// talk-table reference (StrRef).
#pragma once

#include <cstdint>
#include <new>
#include <utility>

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

class CExoLocString {
public:
    static constexpr uint32_t kNoStrRef = 0xFFFFFFFFu;

    CExoLocString() = default;
    CExoLocString(const CExoLocString& other);
    CExoLocString& operator=(const CExoLocString& other);
    ~CExoLocString() {
        if (m_more) FreeMore();
    }

    // Sets the text of id language * 2 + gender (gender 0 for language 0).
    bool AddString(int32_t language, const CExoString& text, uint8_t gender = 0);
    bool AddString(int32_t language, CExoString&& text, uint8_t gender = 0) {
        const int32_t id = EntryId(language, gender);
        if (m_count < kFirstCount) {
            // No later entries yet: the first ones are all there is.
            for (int32_t n = 0; n < m_count; ++n) {
                if (m_firstIds[n] == id) {
                    m_firstTexts[n] = std::move(text);
                    return true;
                }
            }
            m_firstIds[m_count] = id;
            m_firstTexts[m_count] = std::move(text);
            ++m_count;
            return true;
        }
        return AddLaterString(id, std::move(text));
    }
    // AddString of CExoString(text, length), the text built in its entry.
    bool AddStringBytes(int32_t language, const char* text, int length, uint8_t gender) {
        const int32_t id = EntryId(language, gender);
        const int32_t count = m_count;
        if (count < kFirstCount) {
            for (int32_t n = 0; n < count; ++n) {
                if (m_firstIds[n] == id) {
                    m_firstTexts[n] = CExoString(text, length);
                    return true;
                }
            }
            // A free first slot holds an empty string. The text is written last: its bytes may
            // alias anything, so members written after it would be read again.
            m_firstIds[count] = id;
            m_count = count + 1;
            m_firstTexts[count].AssignIntoEmpty(text, length);
            return true;
        }
        return AddLaterString(id, CExoString(text, length));
    }
    // The entry's own text, no fallback.
    bool GetString(int32_t language, CExoString& text, uint8_t gender = 0) const;
    // The text to show: own entry, the other gender, then the talk table with
    // its fallbacks. Sets the talk table's current gender, which stays.
    bool GetText(int32_t language, CExoString& text, uint8_t gender = 0,
                 bool useFallbacks = true) const;
    int32_t GetStringCount() const { return m_count; }
    // The n-th entry in insertion order.
    bool GetStringByIndex(int32_t index, int32_t& language, CExoString& text,
                          uint8_t& gender) const {
        if (index < 0 || index >= m_count) return false;
        const int32_t id = IdAt(index);
        language = LanguageOf(id);
        gender = GenderOf(id);
        text = TextAt(index);
        return true;
    }
    // The n-th entry's text in place and its id (language * 2 + gender), or null
    // outside the entries; valid until this string changes.
    const CExoString* StringAt(int32_t index, int32_t& id) const {
        if (index < 0 || index >= m_count) return nullptr;
        id = IdAt(index);
        return &TextAt(index);
    }
    int32_t GetStringLength(int32_t index) const {
        if (index < 0 || index >= m_count) return 0;
        return TextAt(index).GetLength();
    }
    void RemoveString(int32_t language, uint8_t gender);
    void RemoveString(int32_t language);
    // Removes every entry; StrRef stays.
    void Clear();

    // Not symmetric: each entry of this string is compared with the text the
    // other side shows for that language and gender.
    bool operator==(const CExoLocString& other) const;
    bool operator!=(const CExoLocString& other) const;

private:
    struct MoreEntries;
    static constexpr int32_t kFirstCount = 2;

    // Computed in 32 unsigned bits: languages read from files reach 0x7FFFFFFF, whose doubled id
    // only fits when it wraps, and LanguageOf undoes the doubling exactly.
    static int32_t EntryId(int32_t language, uint8_t gender) {
        return static_cast<int32_t>(static_cast<uint32_t>(language) * 2u + (language == 0 ? 0u : gender));
    }
    static int32_t LanguageOf(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) >> 1); }
    static uint8_t GenderOf(int32_t id) { return static_cast<uint8_t>(id & 1); }
    // AddString once the first entries are taken.
    bool AddLaterString(int32_t id, CExoString&& text);
    void FreeMore();
    // The index of the entry, or -1.
    int32_t Find(int32_t id) const;
    int32_t IdAt(int32_t index) const { return index < kFirstCount ? m_firstIds[index] : LaterId(index); }
    const CExoString& TextAt(int32_t index) const {
        return index < kFirstCount ? m_firstTexts[index] : LaterText(index);
    }
    int32_t& IdAt(int32_t index);
    CExoString& TextAt(int32_t index);
    // The entries after the first ones.
    int32_t LaterId(int32_t index) const;
    const CExoString& LaterText(int32_t index) const;
    // Appends the entry; false, with nothing added, when there is no memory for it.
    bool Append(int32_t id, CExoString&& text);
    // Later entries move up one place.
    void Remove(int32_t id);

    // The entries in insertion order: most strings hold one or two, which live
    // here; the third and later ones go to a heap array. A first slot not in use holds a default
    // string.
    CExoString m_firstTexts[kFirstCount];
    MoreEntries* m_more = nullptr;  // owned; null until a third entry comes
    int32_t m_firstIds[kFirstCount] = {};
    int32_t m_count = 0;

public:
    uint32_t StrRef = kNoStrRef;
};
static_assert(sizeof(CExoLocString) == 72);
