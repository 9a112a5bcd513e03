/*
 * Keeps a journal in memory as categories that own their entries, and moves it between that form
 * and a GFF resource. Load builds categories through AddCategory and entries through AddEntry,
 * then puts the values read over the defaults those two set. Load adds to what is held, while Save
 * writes exactly the categories held, so a caller that changes an existing file has to load it
 * first or its content is replaced. HeldButUnreadable tries Load on a throwaway journal, which
 * lets a caller notice an unreadable file before saving.
 */
#include "plot/journal.h"

#include <cstring>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "services/tlkstrings.h"

void TJournalEntry::SetID(int32_t value) {
    // Zero and negative values leave the ID as it was, which Load relies on: an entry without a
    // usable ID in the file keeps the number AddEntry gave it.
    if (value > 0) ID = value;
}

void TJournalEntry::Assign(const TJournalEntry* source) {
    if (!source) return;
    Text = source->Text;
    SetID(source->ID);
    End = source->End;
}

TJournalEntry* TJournalCategory::GetEntry(int32_t index) const {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return entries_[static_cast<size_t>(index)].get();
}

TJournalEntry* TJournalCategory::AddEntry() {
    // Starting from 0 makes the first entry 1; with IDs 2 and 7 held the next is 8, although 3 to
    // 6 are free.
    int32_t highest = 0;
    for (const auto& entry : entries_)
        if (entry->ID > highest) highest = entry->ID;
    auto added = std::make_unique<TJournalEntry>();
    // A file may hold the largest ID; the next one would wrap, so the new entry keeps 1 then.
    if (highest < INT32_MAX) added->SetID(highest + 1);
    entries_.push_back(std::move(added));
    return entries_.back().get();
}

std::unique_ptr<TJournalEntry> TJournalCategory::RemoveEntry(TJournalEntry* entry) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() != entry) continue;
        // Moved out before the erase, which would otherwise destroy the entry along with its slot;
        // a caller that ignores the result deletes the entry.
        std::unique_ptr<TJournalEntry> removed = std::move(*it);
        entries_.erase(it);
        return removed;
    }
    return nullptr;
}

void TJournalCategory::Assign(const TJournalCategory* source) {
    // Assigning a category to itself would grow entries_ while the loop below walks it,
    // invalidating its iterators.
    if (!source || source == this) return;
    Name = source->Name;
    Comment = source->Comment;
    Tag = source->Tag;
    Priority = source->Priority;
    XP = source->XP;
    Picture = source->Picture;
    // AddEntry numbers the copy first, then the entry's Assign puts the source ID over it; an ID
    // already held here is not looked for, so duplicates can arise.
    for (const auto& entry : source->entries_) AddEntry()->Assign(entry.get());
}

TJournalFile::~TJournalFile() = default;

TJournalCategory* TJournalFile::GetCategory(int32_t index) const {
    if (index < 0 || index >= GetCategoryCount()) return nullptr;
    return categories_[static_cast<size_t>(index)].get();
}

TJournalCategory* TJournalFile::AddCategory() {
    auto added = std::make_unique<TJournalCategory>();
    added->Name.AddString(EditingLanguage, CExoString("CategoryName"), 0);
    categories_.push_back(std::move(added));
    return categories_.back().get();
}

std::unique_ptr<TJournalCategory> TJournalFile::DeleteCategory(int32_t index) {
    if (index < 0 || index >= GetCategoryCount()) return nullptr;
    std::unique_ptr<TJournalCategory> removed = std::move(categories_[static_cast<size_t>(index)]);
    categories_.erase(categories_.begin() + index);
    return removed;
}

bool TJournalFile::HeldButUnreadable(const CResRef& resRef) {
    const CResRef name = resRef.IsEmpty() ? CResRef(kJournalFileName) : resRef;
    if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(name, kJournalFileType, nullptr)) return false;
    // The probe is separate from any journal being edited, so the test adds no categories to that
    // one. An absent file gave false above, as there is nothing to lose.
    TJournalFile probe;
    return !probe.Load(name);
}

bool TJournalFile::Load(const CResRef& resRef) {
    const CResRef name = resRef.IsEmpty() ? CResRef(kJournalFileName) : resRef;
    CResGFF gff(kJournalFileType, "JRL ", name);
    if (!gff.IsLoaded()) return false;
    // The size is tested first so that the comparison of four bytes cannot run past shorter data.
    if (gff.GetSize() < 4 || std::memcmp(gff.CRes::GetData(), "JRL ", 4) != 0) return false;
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    CResList categories;
    // A journal without the list is valid and empty, not a failure.
    if (!gff.GetList(&categories, &top, "Categories")) return true;
    // One flag, overwritten by every field read of a category and its entries. A further
    // category is read only while it is set, so a damaged file keeps what stood before the
    // first category whose last field read was missing (that category included).
    bool ok = true;
    const uint32_t count = gff.GetListCount(&categories);
    for (uint32_t i = 0; i < count && ok; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &categories, i)) continue;
        TJournalCategory* category = AddCategory();
        category->Name = gff.GetLocString(&element, "Name", ok);
        category->XP = static_cast<int32_t>(gff.GetDword(&element, "XP", ok, 0));
        category->Priority = static_cast<int32_t>(gff.GetDword(&element, "Priority", ok, 0));
        // Widened without sign: "none" (0xFFFF) reads as 65535.
        category->Picture = static_cast<int32_t>(gff.GetWord(&element, "Picture", ok, 0));
        category->Comment = gff.GetString(&element, "Comment", ok);
        category->Tag = gff.GetString(&element, "Tag", ok);
        CResList entries;
        if (!gff.GetList(&entries, &element, "EntryList")) continue;
        const uint32_t entryCount = gff.GetListCount(&entries);
        for (uint32_t j = 0; j < entryCount; ++j) {
            CResStruct entryElement;
            if (!gff.GetListElement(&entryElement, &entries, j)) continue;
            TJournalEntry* entry = category->AddEntry();
            // A stored 0, or a value above 2147483647 that turns negative in the cast, is refused
            // by SetID: when the highest ID before it is 5, such an entry stays 6.
            entry->SetID(static_cast<int32_t>(gff.GetDword(&entryElement, "ID", ok, 0)));
            entry->End = gff.GetWord(&entryElement, "End", ok, 0) != 0;
            entry->Text = gff.GetLocString(&entryElement, "Text", ok);
        }
    }
    return true;
}

bool TJournalFile::Save() const {
    CResGFF gff;
    CResStruct top;
    bool written = gff.CreateFile(&top, "JRL ", "V3.2");
    if (written) {
        CResList categories;
        gff.AddList(&categories, &top, "Categories");
        for (size_t i = 0; i < categories_.size(); ++i) {
            const TJournalCategory& category = *categories_[i];
            CResStruct element;
            gff.AddListElement(&element, &categories, static_cast<uint32_t>(i));
            gff.SetLocString(&element, category.Name, "Name");
            gff.SetDword(&element, static_cast<uint32_t>(category.XP), "XP");
            gff.SetDword(&element, static_cast<uint32_t>(category.Priority), "Priority");
            // The cast keeps the low 16 bits, so -1 is stored as 0xFFFF, and so is the 65535 that
            // Load makes of it.
            gff.SetWord(&element, static_cast<uint16_t>(category.Picture), "Picture");
            gff.SetString(&element, category.Comment, "Comment");
            gff.SetString(&element, category.Tag, "Tag");
            CResList entries;
            gff.AddList(&entries, &element, "EntryList");
            for (int32_t j = 0; j < category.GetEntryCount(); ++j) {
                const TJournalEntry& entry = *category.GetEntry(j);
                CResStruct entryElement;
                gff.AddListElement(&entryElement, &entries, static_cast<uint32_t>(j));
                gff.SetDword(&entryElement, static_cast<uint32_t>(entry.ID), "ID");
                gff.SetWord(&entryElement, entry.End ? 1 : 0, "End");
                gff.SetLocString(&entryElement, entry.Text, "Text");
            }
        }
        CExoString name;
        name.Format("WORKTEMP:%s", kJournalFileName);
        written = gff.WriteFile(name, kJournalFileType);
    }
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return written;
}
