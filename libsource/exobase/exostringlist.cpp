/*
 * Keeps an array of heap-allocated strings that the list owns, either in the order they were added
 * or sorted by CExoString's comparisons. Strings enter through Add: a sorted list first gets an
 * index or a refusal from FindSortedPlace, then InsertAt makes room and stores the pointer. Merge
 * passes copies through the same Add, so the new list's own order and duplicate policy decide what
 * it keeps. One notifier is shared by all lists.
 */
#include "exobase/exostringlist.h"

#include <cstring>

namespace {

constexpr int32_t kPolicyKeep = 0;
constexpr int32_t kPolicyRefuseAndNotify = 2;
constexpr int32_t kGrowth = 5;

CExoStringList::DuplicateNotifier g_duplicateNotifier = nullptr;

}  // namespace

void CExoStringList::SetDuplicateNotifier(DuplicateNotifier notifier) { g_duplicateNotifier = notifier; }

CExoStringList::CExoStringList() = default;

CExoStringList::CExoStringList(int32_t unsorted, int32_t duplicatePolicy, int32_t capacity)
    : m_nDuplicatePolicy(duplicatePolicy), m_bUnsorted(unsorted) {
    // Zero or less allocates nothing; the first insertion then makes room for kGrowth strings.
    if (capacity > 0) {
        m_ppStrings = new CExoString*[size_t(capacity)];
        m_nCapacity = capacity;
    }
}

CExoStringList::~CExoStringList() {
    // Only the first m_nCount slots hold strings; the slots after them may be uninitialized.
    for (int32_t i = 0; i < m_nCount; ++i) delete m_ppStrings[i];
    delete[] m_ppStrings;
}

void CExoStringList::InsertAt(CExoString* string, int32_t index) {
    if (m_nCount == m_nCapacity) {
        auto** grown = new CExoString*[size_t(m_nCapacity) + kGrowth];
        if (m_nCount > 0) memcpy(grown, m_ppStrings, sizeof(CExoString*) * size_t(m_nCount));
        // Frees the old pointer array only; the strings live on through the copied pointers.
        delete[] m_ppStrings;
        m_ppStrings = grown;
        m_nCapacity += kGrowth;
    }
    // Runs from the end down so that no pointer is overwritten before it has been moved.
    for (int32_t i = m_nCount; i > index; --i) m_ppStrings[i] = m_ppStrings[i - 1];
    m_ppStrings[index] = string;
    ++m_nCount;
}

// First, then last, then a binary probe between them. Under policy 0 a
// duplicate goes before the equal string found, except at the last string,
// where it goes after.
int32_t CExoStringList::FindSortedPlace(const CExoString& string) const {
    if (m_nCount == 0) return 0;
    const bool keepDuplicates = m_nDuplicatePolicy == kPolicyKeep;
    const CExoString& first = *m_ppStrings[0];
    if (string < first) return 0;
    if (string == first) return keepDuplicates ? 0 : -1;
    const CExoString& last = *m_ppStrings[m_nCount - 1];
    if (string > last) return m_nCount;
    if (string == last) return keepDuplicates ? m_nCount : -1;
    // Invariant: first < string < last, so the place lies in (low, high].
    int32_t low = 0;
    int32_t high = m_nCount - 1;
    // With a, c, e, g and the new string d: probe 1 (c) sets low to 1, probe 2 (e) sets high to 2,
    // and 2 is returned.
    while (high - low > 1) {
        int32_t probe = low + (high - low) / 2;
        const CExoString& probed = *m_ppStrings[probe];
        if (string < probed)
            high = probe;
        else if (string > probed)
            low = probe;
        else
            return keepDuplicates ? probe : -1;
    }
    return high;
}

int32_t CExoStringList::Add(std::unique_ptr<CExoString>& string) {
    if (!string) return -1;
    int32_t index = m_nCount;
    // The duplicate policy acts only in a sorted list; an unsorted one appends without comparing.
    if (m_bUnsorted == 0) {
        index = FindSortedPlace(*string);
        if (index < 0) {
            if (m_nDuplicatePolicy == kPolicyRefuseAndNotify && g_duplicateNotifier)
                g_duplicateNotifier("Duplicate string detected.", "Error: ExoStringList");
            return -1;
        }
    }
    InsertAt(string.release(), index);
    return index;
}

std::unique_ptr<CExoStringList> CExoStringList::Merge(const CExoStringList* other, int32_t unsorted,
                                                      int32_t duplicatePolicy) const {
    int32_t otherCount = other ? other->m_nCount : 0;
    // m_nCapacity is never below m_nCount, so every copy fits and InsertAt need not grow the
    // array.
    auto merged = std::make_unique<CExoStringList>(unsorted, duplicatePolicy, m_nCapacity + otherCount);
    auto addCopy = [&merged](const CExoString* string) {
        auto copy = std::make_unique<CExoString>(*string);
        merged->Add(copy);  // a refused copy is freed with `copy`
    };
    // This list's own order is not tested: Add finds the place of each copy even when they arrive
    // out of order.
    if (unsorted == 0 && other && other->m_bUnsorted == 0) {
        int32_t mine = 0;
        int32_t theirs = 0;
        while (mine < m_nCount && theirs < otherCount) {
            // Of two equal strings this list's goes first.
            if (*other->m_ppStrings[theirs] < *m_ppStrings[mine])
                addCopy(other->m_ppStrings[theirs++]);
            else
                addCopy(m_ppStrings[mine++]);
        }
        while (mine < m_nCount) addCopy(m_ppStrings[mine++]);
        while (theirs < otherCount) addCopy(other->m_ppStrings[theirs++]);
    } else {
        for (int32_t i = 0; i < m_nCount; ++i) addCopy(m_ppStrings[i]);
        for (int32_t i = 0; i < otherCount; ++i) addCopy(other->m_ppStrings[i]);
    }
    return merged;
}
