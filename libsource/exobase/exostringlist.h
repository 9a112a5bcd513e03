// CExoStringList: an array of owned strings, sorted or not, with a duplicate
// policy: 0 keeps duplicates, 1 ignores them, 2 refuses them and notifies.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoStringList {
public:
    // Called when a list with policy 2 refuses a duplicate; the user-interface
    // layer may show `message` in a box with `caption`.
    using DuplicateNotifier = void (*)(const char* message, const char* caption);
    static void SetDuplicateNotifier(DuplicateNotifier notifier);

    CExoStringList();
    CExoStringList(int32_t unsorted, int32_t duplicatePolicy, int32_t capacity);
    ~CExoStringList();
    CExoStringList(const CExoStringList&) = delete;
    CExoStringList& operator=(const CExoStringList&) = delete;

    // Takes the string when it is added (`string` becomes null) and returns its
    // index. A duplicate that is not added stays with the caller and -1 is
    // returned. A null string adds nothing.
    int32_t Add(std::unique_ptr<CExoString>& string);
    int32_t GetCount() const { return m_nCount; }
    // No bounds check.
    CExoString* GetString(int32_t index) const { return m_ppStrings[index]; }
    CExoString* operator[](int32_t index) const { return m_ppStrings[index]; }

    // A new list of copies of this list's strings and `other`'s (which may be
    // null), merged in order when the new list and `other` are both sorted.
    std::unique_ptr<CExoStringList> Merge(const CExoStringList* other, int32_t unsorted,
                                          int32_t duplicatePolicy) const;

    int32_t GetCapacity() const { return m_nCapacity; }
    bool IsSorted() const { return m_bUnsorted == 0; }
    int32_t GetDuplicatePolicy() const { return m_nDuplicatePolicy; }

private:
    void InsertAt(CExoString* string, int32_t index);
    // Index of the insertion place, or -1 for a duplicate that is not added.
    int32_t FindSortedPlace(const CExoString& string) const;

    CExoString** m_ppStrings = nullptr;  // owned strings
    int32_t m_nCount = 0;
    int32_t m_nDuplicatePolicy = 0;
    int32_t m_bUnsorted = 0;
    int32_t m_nCapacity = 0;
};
