/*
 * Holds the texts of one localized string under ids that combine language and gender, beside
 * StrRef, a reference into a talk table. Entries stay in insertion order, the first ones inside
 * the object and later ones in a heap vector; IdAt, TextAt and Find hide that split from the other
 * methods. GetString reads stored entries only, while GetText can go on to the talk table shared
 * by all strings, which SetLocStringTalkTable must have set by then.
 */
#include "exobase/exolocstring.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace {

CExoLocStringTalkTable* g_locStringTalkTable = nullptr;  // not owned

}  // namespace

void SetLocStringTalkTable(CExoLocStringTalkTable* talkTable) { g_locStringTalkTable = talkTable; }
CExoLocStringTalkTable* GetLocStringTalkTable() { return g_locStringTalkTable; }

// The third and later entries, in insertion order.
struct CExoLocString::MoreEntries {
    struct Entry {
        int32_t id;  // language * 2 + gender
        CExoString text;
    };
    std::vector<Entry> entries;
};

namespace {

// Shifting as unsigned keeps the result non-negative even for a negative id. Id 5 gives language
// 2, and its low bit gives gender 1.
int32_t LanguageOf(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) >> 1); }

uint8_t GenderOf(int32_t id) { return static_cast<uint8_t>(id & 1); }

}  // namespace

// Indexes from kFirstCount on count from the start of the vector. Nothing is checked here, so
// callers must keep the index within 0 to m_count - 1.
int32_t& CExoLocString::IdAt(int32_t index) {
    return index < kFirstCount ? m_firstIds[index] : m_more->entries[static_cast<size_t>(index - kFirstCount)].id;
}

int32_t CExoLocString::IdAt(int32_t index) const { return const_cast<CExoLocString*>(this)->IdAt(index); }

CExoString& CExoLocString::TextAt(int32_t index) {
    return index < kFirstCount ? m_firstTexts[index] : m_more->entries[static_cast<size_t>(index - kFirstCount)].text;
}

const CExoString& CExoLocString::TextAt(int32_t index) const {
    return const_cast<CExoLocString*>(this)->TextAt(index);
}

int32_t CExoLocString::Find(int32_t id) const {
    // Slots from m_count on can still hold old ids, since Remove and Clear do not reset
    // m_firstIds, so the scan must stop at m_count.
    const int32_t first = m_count < kFirstCount ? m_count : kFirstCount;
    for (int32_t n = 0; n < first; ++n) {
        if (m_firstIds[n] == id) return n;
    }
    if (m_more) {
        for (size_t n = 0; n < m_more->entries.size(); ++n) {
            if (m_more->entries[n].id == id) return kFirstCount + static_cast<int32_t>(n);
        }
    }
    return -1;
}

bool CExoLocString::Append(int32_t id, CExoString&& text) {
    if (m_count < kFirstCount) {
        m_firstIds[m_count] = id;
        m_firstTexts[m_count] = std::move(text);
    } else {
        try {
            if (!m_more) m_more = new MoreEntries;
            m_more->entries.push_back(MoreEntries::Entry{id, std::move(text)});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Raised only once the entry is stored, so running out of memory leaves the count matching the
    // entries.
    ++m_count;
    return true;
}

void CExoLocString::Remove(int32_t id) {
    const int32_t index = Find(id);
    if (index < 0) return;
    // Closes the gap across the split: removing the first of three entries moves the second to
    // slot 0 and the vector's first entry to slot 1.
    for (int32_t n = index; n + 1 < m_count; ++n) {
        IdAt(n) = IdAt(n + 1);
        TextAt(n) = std::move(TextAt(n + 1));
    }
    --m_count;
    // After the decrement m_count is the index of the vacated last slot, which tells whether that
    // slot lies in the vector or in the object.
    if (m_count >= kFirstCount)
        m_more->entries.pop_back();
    else
        m_firstTexts[m_count] = CExoString();
}

void CExoLocString::FreeMore() {
    delete m_more;
    m_more = nullptr;
}

void CExoLocString::Clear() {
    for (CExoString& text : m_firstTexts) text = CExoString();
    FreeMore();
    m_count = 0;
}

CExoLocString::CExoLocString(const CExoLocString& other) { *this = other; }

CExoLocString& CExoLocString::operator=(const CExoLocString& other) {
    // Without this check, Clear would wipe the source before it is copied.
    if (this == &other) return *this;
    StrRef = other.StrRef;
    Clear();
    for (int32_t n = 0; n < other.m_count; ++n) {
        // Without memory, the entries copied so far stay.
        if (!Append(other.IdAt(n), CExoString(other.TextAt(n)))) break;
    }
    return *this;
}

bool CExoLocString::AddString(int32_t language, const CExoString& text, uint8_t gender) {
    return AddString(language, CExoString(text), gender);
}

// An id already present gets its text replaced in place, keeping its index and the count. Only a
// new id can fail, for want of memory.
bool CExoLocString::AddLaterString(int32_t id, CExoString&& text) {
    const int32_t index = Find(id);
    if (index >= 0) {
        TextAt(index) = std::move(text);
        return true;
    }
    return Append(id, std::move(text));
}

bool CExoLocString::GetString(int32_t language, CExoString& text, uint8_t gender) const {
    const int32_t index = Find(EntryId(language, gender));
    if (index < 0) return false;
    text = TextAt(index);
    return true;
}

bool CExoLocString::GetText(int32_t language, CExoString& text, uint8_t gender, bool useFallbacks) const {
    // Language 0 is looked up under gender 0 whatever the caller asked for.
    const uint8_t ownGender = language != 0 ? gender : 0;
    int32_t index = Find(EntryId(language, ownGender));
    if (index >= 0) {
        text = TextAt(index);
        return true;
    }
    const uint8_t otherGender = gender != 1 ? 1 : 0;
    if (useFallbacks && language != 0) {
        index = Find(EntryId(language, otherGender));
        if (index >= 0) {
            text = TextAt(index);
            return true;
        }
    }
    if (!g_locStringTalkTable) return false;
    // The talk table keeps this gender for every later lookup.
    g_locStringTalkTable->SetCurrentGender(ownGender);
    CExoString fetched;
    // A failed fetch leaves the caller's text untouched.
    if (!g_locStringTalkTable->FetchText(StrRef, fetched)) return false;
    text = fetched;
    // An empty fetched text is still a success, but stored entries may fill it: id 0 first, then
    // languages 1 to 4 in the asked gender, then in the other. For gender 1 the ids tried are 0,
    // 3, 5, 7, 9, 2, 4, 6, 8.
    if (useFallbacks && text.IsEmpty()) {
        int32_t fallback = Find(0);
        for (int32_t candidate = 1; fallback < 0 && candidate <= 4; ++candidate)
            fallback = Find(EntryId(candidate, gender));
        for (int32_t candidate = 1; fallback < 0 && candidate <= 4; ++candidate)
            fallback = Find(EntryId(candidate, otherGender));
        if (fallback >= 0) text = TextAt(fallback);
    }
    return true;
}

bool CExoLocString::GetStringByIndex(int32_t index, int32_t& language, CExoString& text, uint8_t& gender) const {
    if (index < 0 || index >= m_count) return false;
    const int32_t id = IdAt(index);
    language = LanguageOf(id);
    gender = GenderOf(id);
    text = TextAt(index);
    return true;
}

int32_t CExoLocString::GetStringLength(int32_t index) const {
    if (index < 0 || index >= m_count) return 0;
    return TextAt(index).GetLength();
}

void CExoLocString::RemoveString(int32_t language, uint8_t gender) { Remove(EntryId(language, gender)); }

void CExoLocString::RemoveString(int32_t language) {
    Remove(EntryId(language, 0));
    if (language != 0) Remove(EntryId(language, 1));
}

bool CExoLocString::operator==(const CExoLocString& other) const {
    if (StrRef != other.StrRef || GetStringCount() != other.GetStringCount()) return false;
    for (int32_t n = 0; n < m_count; ++n) {
        const int32_t id = IdAt(n);
        CExoString shown;
        // Compares with what the other string would show, not with its stored ids, so the other
        // gender or the talk table can supply the match. If the lookup fails, shown stays empty
        // and equals only an empty text.
        other.GetText(LanguageOf(id), shown, GenderOf(id), true);
        if (shown != TextAt(n)) return false;
    }
    return true;
}

bool CExoLocString::operator!=(const CExoLocString& other) const { return !(*this == other); }
