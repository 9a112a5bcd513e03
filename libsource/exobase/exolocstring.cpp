#include "exobase/exolocstring.h"

#include <cstddef>
#include <memory>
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

// The entries in insertion order: most strings hold one or two, which live here;
// the third and later ones go to a heap array.
class CExoLocStringInternal {
public:
    static constexpr int32_t kFirstCount = 2;

    int32_t Count() const { return m_count; }
    int32_t& IdAt(int32_t index) {
        return index < kFirstCount ? m_firstIds[index] : (*m_more)[static_cast<size_t>(index - kFirstCount)].id;
    }
    CExoString& TextAt(int32_t index) {
        return index < kFirstCount ? m_firstTexts[index] : (*m_more)[static_cast<size_t>(index - kFirstCount)].text;
    }
    int32_t IdAt(int32_t index) const { return const_cast<CExoLocStringInternal*>(this)->IdAt(index); }
    const CExoString& TextAt(int32_t index) const { return const_cast<CExoLocStringInternal*>(this)->TextAt(index); }

    // The index of the entry, or -1.
    int32_t Find(int32_t id) const {
        const int32_t first = m_count < kFirstCount ? m_count : kFirstCount;
        for (int32_t n = 0; n < first; ++n) {
            if (m_firstIds[n] == id) return n;
        }
        if (m_more) {
            for (size_t n = 0; n < m_more->size(); ++n) {
                if ((*m_more)[n].id == id) return kFirstCount + static_cast<int32_t>(n);
            }
        }
        return -1;
    }

    // Appends the entry; false, with nothing added, when there is no memory for it.
    bool Append(int32_t id, CExoString&& text) {
        if (m_count < kFirstCount) {
            m_firstIds[m_count] = id;
            m_firstTexts[m_count] = std::move(text);
        } else {
            try {
                if (!m_more) m_more = std::make_unique<std::vector<CExoLocStringEntry>>();
                m_more->push_back(CExoLocStringEntry{id, std::move(text)});
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        ++m_count;
        return true;
    }

    // Later entries move up one place.
    void Remove(int32_t id) {
        const int32_t index = Find(id);
        if (index < 0) return;
        for (int32_t n = index; n + 1 < m_count; ++n) {
            IdAt(n) = IdAt(n + 1);
            TextAt(n) = std::move(TextAt(n + 1));
        }
        --m_count;
        if (m_count >= kFirstCount)
            m_more->pop_back();
        else
            m_firstTexts[m_count] = CExoString();
    }

    void Clear() {
        for (CExoString& text : m_firstTexts) text = CExoString();
        m_more.reset();
        m_count = 0;
    }

private:
    CExoString m_firstTexts[kFirstCount];
    std::unique_ptr<std::vector<CExoLocStringEntry>> m_more;  // null until a third entry comes
    int32_t m_firstIds[kFirstCount] = {};
    int32_t m_count = 0;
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

CExoLocStringInternal& CExoLocString::Internal() {
    return *std::launder(reinterpret_cast<CExoLocStringInternal*>(m_internal));
}

const CExoLocStringInternal& CExoLocString::Internal() const {
    return *std::launder(reinterpret_cast<const CExoLocStringInternal*>(m_internal));
}

CExoLocString::CExoLocString() {
    static_assert(sizeof(CExoLocStringInternal) <= sizeof m_internal &&
                  alignof(CExoLocStringInternal) <= alignof(CExoLocString));
    new (m_internal) CExoLocStringInternal;
}

CExoLocString::CExoLocString(const CExoLocString& other) : CExoLocString() { *this = other; }

CExoLocString& CExoLocString::operator=(const CExoLocString& other) {
    if (this == &other) return *this;
    StrRef = other.StrRef;
    CExoLocStringInternal& entries = Internal();
    const CExoLocStringInternal& source = other.Internal();
    entries.Clear();
    for (int32_t n = 0; n < source.Count(); ++n) {
        // Without memory, the entries copied so far stay.
        if (!entries.Append(source.IdAt(n), CExoString(source.TextAt(n)))) break;
    }
    return *this;
}

CExoLocString::~CExoLocString() { Internal().~CExoLocStringInternal(); }

bool CExoLocString::AddString(int32_t language, const CExoString& text, uint8_t gender) {
    return AddString(language, CExoString(text), gender);
}

bool CExoLocString::AddString(int32_t language, CExoString&& text, uint8_t gender) {
    const int32_t id = EntryId(language, gender);
    CExoLocStringInternal& entries = Internal();
    const int32_t index = entries.Find(id);
    if (index >= 0) {
        entries.TextAt(index) = std::move(text);
        return true;
    }
    return entries.Append(id, std::move(text));
}

bool CExoLocString::GetString(int32_t language, CExoString& text, uint8_t gender) const {
    const CExoLocStringInternal& entries = Internal();
    const int32_t index = entries.Find(EntryId(language, gender));
    if (index < 0) return false;
    text = entries.TextAt(index);
    return true;
}

bool CExoLocString::GetText(int32_t language, CExoString& text, uint8_t gender, bool useFallbacks) const {
    const CExoLocStringInternal& entries = Internal();
    const uint8_t ownGender = language != 0 ? gender : 0;
    int32_t index = entries.Find(EntryId(language, ownGender));
    if (index >= 0) {
        text = entries.TextAt(index);
        return true;
    }
    const uint8_t otherGender = gender != 1 ? 1 : 0;
    if (useFallbacks && language != 0) {
        index = entries.Find(EntryId(language, otherGender));
        if (index >= 0) {
            text = entries.TextAt(index);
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
        int32_t fallback = entries.Find(0);
        for (int32_t candidate = 1; fallback < 0 && candidate <= 4; ++candidate)
            fallback = entries.Find(EntryId(candidate, gender));
        for (int32_t candidate = 1; fallback < 0 && candidate <= 4; ++candidate)
            fallback = entries.Find(EntryId(candidate, otherGender));
        if (fallback >= 0) text = entries.TextAt(fallback);
    }
    return true;
}

int32_t CExoLocString::GetStringCount() const { return Internal().Count(); }

bool CExoLocString::GetStringByIndex(int32_t index, int32_t& language, CExoString& text, uint8_t& gender) const {
    const CExoLocStringInternal& entries = Internal();
    if (index < 0 || index >= entries.Count()) return false;
    const int32_t id = entries.IdAt(index);
    language = LanguageOf(id);
    gender = GenderOf(id);
    text = entries.TextAt(index);
    return true;
}

int32_t CExoLocString::GetStringLength(int32_t index) const {
    const CExoLocStringInternal& entries = Internal();
    if (index < 0 || index >= entries.Count()) return 0;
    return entries.TextAt(index).GetLength();
}

void CExoLocString::RemoveString(int32_t language, uint8_t gender) { Internal().Remove(EntryId(language, gender)); }

void CExoLocString::RemoveString(int32_t language) {
    Internal().Remove(EntryId(language, 0));
    if (language != 0) Internal().Remove(EntryId(language, 1));
}

void CExoLocString::Clear() { Internal().Clear(); }

bool CExoLocString::operator==(const CExoLocString& other) const {
    if (StrRef != other.StrRef || GetStringCount() != other.GetStringCount()) return false;
    const CExoLocStringInternal& entries = Internal();
    for (int32_t n = 0; n < entries.Count(); ++n) {
        const int32_t id = entries.IdAt(n);
        CExoString shown;
        other.GetText(LanguageOf(id), shown, GenderOf(id), true);
        if (shown != entries.TextAt(n)) return false;
    }
    return true;
}

bool CExoLocString::operator!=(const CExoLocString& other) const { return !(*this == other); }
