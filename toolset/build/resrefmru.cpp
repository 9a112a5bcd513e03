/*
 * Keeps a short list of recently used names for each resource type and stores the lists in the
 * settings file. LoadResRefMRULists fills the shared set once, FindResRefMRUList hands out lists
 * from it, and FreeResRefMRULists saves and deletes them. Before loading and after freeing, the
 * shared pointer is null and a search finds nothing.
 */
#include "build/resrefmru.h"

#include <cstdio>
#include <memory>

#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "services/krtoptions.h"

using plat::rtl::TIniFile;
using plat::rtl::UString;

// Owns the lists it points to; null means not loaded.
std::vector<TResRefList*>* ResRefMRULists = nullptr;

namespace {

constexpr const char* kTypesSection = "MRUResTypes";

// The format must take exactly one int. "Res%02d" with 7 gives "Res07"; a key is cut at 31
// characters.
std::string Numbered(const char* format, int number) {
    char key[32];
    std::snprintf(key, sizeof key, format, number);
    return key;
}

std::string NamesSection(uint16_t type) {
    const CExoString& extension = ExoExtensionOfType(type);
    return std::string("MRU_") + extension.Text();
}

}  // namespace

TResRefList::TResRefList(uint16_t type, int capacity) : capacity_(capacity), resType_(type) {}

TResRefList::~TResRefList() = default;

// Keeps the newest name first, without repeats. With capacity 3 and a, b, c, adding c gives c, a,
// b; adding d then gives d, c, a.
void TResRefList::Add(const UString& name) {
    int index = names_.IndexOf(name);
    if (index >= 0) {
        names_.Move(index, 0);
        return;
    }
    // Makes room before inserting, so the count never exceeds the capacity. The second test avoids
    // deleting from an empty list when the capacity is 0.
    if (names_.Count() >= capacity_ && names_.Count() > 0) names_.Delete(names_.Count() - 1);
    if (capacity_ > 0) names_.Insert(0, name);
}

void TResRefList::AssignTo(plat::rtl::TStrings* strings) const {
    if (strings == nullptr) return;
    strings->BeginUpdate();
    strings->Clear();
    for (int i = 0; i < names_.Count(); ++i) strings->Add(names_[i]);
    strings->EndUpdate();
}

UString TResRefList::Get(int index) const {
    if (index < 0 || index >= names_.Count()) return UString();
    return names_[index];
}

// The type walk stops at the first missing number or unknown extension: with Type00 and Type02
// stored, only Type00 is read. Lists already in the vector are kept and filled too.
void ReadResRefMRULists(const TIniFile& file, std::vector<TResRefList*>& lists) {
    for (int i = 0;; ++i) {
        const std::string extension = file.ReadString(kTypesSection, Numbered("Type%02d", i), "");
        if (extension.empty()) break;
        const uint16_t type = ExoTypeOfExtension(CExoString(extension.c_str()));
        if (type == 0xFFFF) break;
        bool listed = false;
        for (const TResRefList* list : lists) listed = listed || list->ResType() == type;
        if (!listed) lists.push_back(new TResRefList(type, kResRefMRUCapacity));  // one list per type
    }
    // Read from the back and add to the front, so the stored order comes back.
    for (TResRefList* list : lists) {
        const std::string section = NamesSection(list->ResType());
        for (int j = list->Capacity() - 1; j >= 0; --j) {
            const std::string name = file.ReadString(section, Numbered("Res%02d", j), "");
            // A missing name is skipped and does not end the walk, so gaps close up.
            if (!name.empty()) list->Add(plat::rtl::ToUString(name));
        }
    }
}

void WriteResRefMRULists(TIniFile& file, const std::vector<TResRefList*>& lists) {
    file.EraseSection(kTypesSection);
    for (size_t i = 0; i < lists.size(); ++i) {
        const TResRefList* list = lists[i];
        file.WriteString(kTypesSection, Numbered("Type%02d", static_cast<int>(i)), ExoExtensionOfType(list->ResType()).Text());
        const std::string section = NamesSection(list->ResType());
        // Erased first, so names from a longer earlier list cannot come back.
        file.EraseSection(section);
        for (int j = 0; j < list->Count(); ++j)
            file.WriteString(section, Numbered("Res%02d", j), plat::rtl::ToAnsi(list->Get(j)));
    }
}

void LoadResRefMRULists() {
    if (ResRefMRULists != nullptr) return;  // once per run
    ResRefMRULists = new std::vector<TResRefList*>();
    ReadResRefMRULists(TIniFile(SettingsFilePath().Text()), *ResRefMRULists);
}

void SaveResRefMRULists() {
    // With nothing loaded the file is left alone, so its stored lists survive.
    if (ResRefMRULists == nullptr) return;
    TIniFile file(SettingsFilePath().Text());
    WriteResRefMRULists(file, *ResRefMRULists);
}

void FreeResRefMRULists() {
    if (ResRefMRULists == nullptr) return;
    // Must come before the deletions, since saving reads the lists.
    SaveResRefMRULists();
    for (TResRefList* list : *ResRefMRULists) delete list;
    delete ResRefMRULists;
    ResRefMRULists = nullptr;
}

// The set keeps ownership; the pointer is valid until FreeResRefMRULists runs.
TResRefList* FindResRefMRUList(uint16_t type) {
    if (ResRefMRULists == nullptr) return nullptr;
    for (TResRefList* list : *ResRefMRULists)
        if (list->ResType() == type) return list;
    return nullptr;
}
