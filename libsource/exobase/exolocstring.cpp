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

struct CExoLocStringEntry {
    int32_t id;  // language * 2 + gender
    CExoString text;
};

// The entries in insertion order, in one array: most strings hold one or two.
class CExoLocStringInternal {
public:
    CExoLocStringEntry* Find(int32_t id) {
        for (CExoLocStringEntry& entry : entries) {
            if (entry.id == id) return &entry;
        }
        return nullptr;
    }

    CExoLocStringEntry* At(int32_t index) { return &entries[static_cast<size_t>(index)]; }

    // Appends the entry; false, with nothing added, when there is no memory for it.
    bool Append(CExoLocStringEntry&& entry) {
        try {
            if (entries.capacity() == 0) entries.reserve(2);
            entries.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++count;
        return true;
    }

    void Remove(int32_t id) {
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->id == id) {
                entries.erase(entry);
                --count;
                return;
            }
        }
    }

    void Clear() {
        entries.clear();
        count = 0;
    }

    std::vector<CExoLocStringEntry> entries;
    int32_t count = 0;
};

namespace {

// The id is language * 2 + gender, computed in 32 unsigned bits: languages read from files reach
// 0x7FFFFFFF, whose doubled id only fits when it wraps, and LanguageOf undoes the doubling exactly.
int32_t EntryId(int32_t language, uint8_t gender) {
    return static_cast<int32_t>(static_cast<uint32_t>(language) * 2u + (language == 0 ? 0u : gender));
}

int32_t LanguageOf(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) >> 1); }

uint8_t GenderOf(int32_t id) { return static_cast<uint8_t>(id & 1); }

}  // namespace

CExoLocString::CExoLocString() : m_pcExoLocStringInternal(new CExoLocStringInternal) {}

CExoLocString::CExoLocString(const CExoLocString& other) : CExoLocString() { *this = other; }

CExoLocString& CExoLocString::operator=(const CExoLocString& other) {
    if (this == &other) return *this;
    StrRef = other.StrRef;
    m_pcExoLocStringInternal->Clear();
    for (const CExoLocStringEntry& source : other.m_pcExoLocStringInternal->entries) {
        // Without memory, the entries copied so far stay.
        if (!m_pcExoLocStringInternal->Append(CExoLocStringEntry{source.id, source.text})) break;
    }
    return *this;
}

CExoLocString::~CExoLocString() { delete m_pcExoLocStringInternal; }

bool CExoLocString::AddString(int32_t language, const CExoString& text, uint8_t gender) {
    return AddString(language, CExoString(text), gender);
}

bool CExoLocString::AddString(int32_t language, CExoString&& text, uint8_t gender) {
    int32_t id = EntryId(language, gender);
    if (CExoLocStringEntry* entry = m_pcExoLocStringInternal->Find(id)) {
        entry->text = std::move(text);
        return true;
    }
    return m_pcExoLocStringInternal->Append(CExoLocStringEntry{id, std::move(text)});
}

bool CExoLocString::GetString(int32_t language, CExoString& text, uint8_t gender) const {
    CExoLocStringEntry* entry = m_pcExoLocStringInternal->Find(EntryId(language, gender));
    if (!entry) return false;
    text = entry->text;
    return true;
}

bool CExoLocString::GetText(int32_t language, CExoString& text, uint8_t gender, bool useFallbacks) const {
    const uint8_t ownGender = language != 0 ? gender : 0;
    if (CExoLocStringEntry* entry = m_pcExoLocStringInternal->Find(EntryId(language, ownGender))) {
        text = entry->text;
        return true;
    }
    const uint8_t otherGender = gender != 1 ? 1 : 0;
    if (useFallbacks && language != 0) {
        if (CExoLocStringEntry* entry = m_pcExoLocStringInternal->Find(EntryId(language, otherGender))) {
            text = entry->text;
            return true;
        }
    }
    if (!g_locStringTalkTable) return false;
    // The talk table keeps this gender for every later lookup.
    g_locStringTalkTable->SetCurrentGender(ownGender);
    CExoString fetched;
    if (!g_locStringTalkTable->FetchText(StrRef, fetched)) return false;
    text = fetched;
    if (useFallbacks && text.IsEmpty()) {
        CExoLocStringEntry* fallback = m_pcExoLocStringInternal->Find(0);
        for (int32_t candidate = 1; !fallback && candidate <= 4; ++candidate)
            fallback = m_pcExoLocStringInternal->Find(EntryId(candidate, gender));
        for (int32_t candidate = 1; !fallback && candidate <= 4; ++candidate)
            fallback = m_pcExoLocStringInternal->Find(EntryId(candidate, otherGender));
        if (fallback) text = fallback->text;
    }
    return true;
}

int32_t CExoLocString::GetStringCount() const { return m_pcExoLocStringInternal->count; }

bool CExoLocString::GetStringByIndex(int32_t index, int32_t& language, CExoString& text, uint8_t& gender) const {
    if (index < 0 || index >= m_pcExoLocStringInternal->count) return false;
    CExoLocStringEntry* entry = m_pcExoLocStringInternal->At(index);
    language = LanguageOf(entry->id);
    gender = GenderOf(entry->id);
    text = entry->text;
    return true;
}

int32_t CExoLocString::GetStringLength(int32_t index) const {
    if (index < 0 || index >= m_pcExoLocStringInternal->count) return 0;
    return m_pcExoLocStringInternal->At(index)->text.GetLength();
}

void CExoLocString::RemoveString(int32_t language, uint8_t gender) {
    m_pcExoLocStringInternal->Remove(EntryId(language, gender));
}

void CExoLocString::RemoveString(int32_t language) {
    m_pcExoLocStringInternal->Remove(EntryId(language, 0));
    if (language != 0) m_pcExoLocStringInternal->Remove(EntryId(language, 1));
}

void CExoLocString::Clear() { m_pcExoLocStringInternal->Clear(); }

bool CExoLocString::operator==(const CExoLocString& other) const {
    if (StrRef != other.StrRef || GetStringCount() != other.GetStringCount()) return false;
    for (const CExoLocStringEntry& entry : m_pcExoLocStringInternal->entries) {
        CExoString shown;
        other.GetText(LanguageOf(entry.id), shown, GenderOf(entry.id), true);
        if (shown != entry.text) return false;
    }
    return true;
}

bool CExoLocString::operator!=(const CExoLocString& other) const { return !(*this == other); }
