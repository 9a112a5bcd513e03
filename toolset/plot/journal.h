// The module journal: categories (quests) with numbered entries, and the journal file
// "module" (GFF "JRL ", type 2056) in the work directory.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"

class TJournalEntry {
public:
    TJournalEntry() = default;

    // Only values above 0 are taken; an entry ID is always at least 1.
    void SetID(int32_t value);
    // Text, then ID through SetID, then End; nothing for null.
    void Assign(const TJournalEntry* source);

    int32_t ID = 1;
    bool End = false;  // the entry finishes its category
    CExoLocString Text;
};

class TJournalCategory {
public:
    TJournalCategory() = default;
    TJournalCategory(const TJournalCategory&) = delete;
    TJournalCategory& operator=(const TJournalCategory&) = delete;

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    // Null outside 0..count-1.
    TJournalEntry* GetEntry(int32_t index) const;
    // A new entry numbered one above the highest ID held (1 when empty); gaps are never filled.
    TJournalEntry* AddEntry();
    // Takes the entry out of the list and hands it to the caller; null when it is not held.
    std::unique_ptr<TJournalEntry> RemoveEntry(TJournalEntry* entry);
    // Copies the fields and appends copies of the source's entries (which keep their IDs) after
    // the entries held; nothing for null.
    void Assign(const TJournalCategory* source);

    CExoLocString Name;
    CExoString Comment;
    CExoString Tag;
    int32_t Priority = 4;
    int32_t XP = 0;
    int32_t Picture = -1;  // -1: none

private:
    std::vector<std::unique_ptr<TJournalEntry>> entries_;
};

class TJournalFile {
public:
    static constexpr uint16_t kJournalFileType = 2056;
    static constexpr const char* kJournalFileName = "module";

    TJournalFile() = default;
    virtual ~TJournalFile();
    TJournalFile(const TJournalFile&) = delete;
    TJournalFile& operator=(const TJournalFile&) = delete;

    int32_t GetCategoryCount() const { return static_cast<int32_t>(categories_.size()); }
    TJournalCategory* GetCategory(int32_t index) const;
    // A new category whose name reads "CategoryName" in the editing language, gender 0.
    TJournalCategory* AddCategory();
    // Takes the category at a valid index out of the list and hands it to the caller.
    std::unique_ptr<TJournalCategory> DeleteCategory(int32_t index);

    // Appends the categories of the journal file (empty resref: "module"); false when it is
    // missing or not a journal, the journal then as it was.
    bool Load(const CResRef& resRef = CResRef());
    // True when a source holds the journal file (empty resref: "module") but it cannot be read
    // as one: a journal written in its place would lose every category it holds.
    static bool HeldButUnreadable(const CResRef& resRef = CResRef());
    // Writes every category as "WORKTEMP:module.jrl", whatever was loaded, then rescans the
    // work directory; true when the file was written.
    bool Save() const;

private:
    std::vector<std::unique_ptr<TJournalCategory>> categories_;
};
