// The open module's hak files indexed by the (name, type) pairs of their key
// tables, read straight from the files, and the warning before a resource of
// a hak is edited.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"

namespace plat::rtl { class TStrings; }
class TdlgProgress;
class TKRHakPakResourceList;

// One (name, type) pair of a key table. Names compare without case in the
// platform's folding (never the C locale), then types by number.
struct TKRHakPakEntry {
    std::string Name;
    uint16_t Type = 0;
};
int CompareHakPakEntry(const std::string& name, uint16_t type, const TKRHakPakEntry& entry);

class TKRHakPak {
public:
    // Reads the key table of the file at `path` (Windows form). A file that
    // cannot be opened, or whose header or key table does not fit in it,
    // raises plat::rtl::EFOpenError. `progress` (not owned) may be null.
    TKRHakPak(const std::string& path, TdlgProgress* progress);
    TKRHakPak(const TKRHakPak&) = delete;
    TKRHakPak& operator=(const TKRHakPak&) = delete;

    // Inserts the pair at its ordered place unless it is there.
    void AddResource(const std::string& name, uint16_t type);
    // Adds every pair to a list kept in the same order (text, type as object).
    void AppendResourcesTo(plat::rtl::TStrings& list) const;
    void AddToResourceList(TKRHakPakResourceList& list);
    int ResourceCount() const { return static_cast<int>(Resources.size()); }

    std::string Name;  // the file name without its extension
    std::vector<TKRHakPakEntry> Resources;  // ordered, no duplicate pair

private:
    void ReadKeyTable(const std::string& path, TdlgProgress* progress);
};

class TKRHakPakList {
public:
    TKRHakPakList() = default;
    TKRHakPakList(const TKRHakPakList&) = delete;
    TKRHakPakList& operator=(const TKRHakPakList&) = delete;

    // Reads and appends the hak; its errors reach the caller, the list unchanged.
    void AddHak(const std::string& path, TdlgProgress* progress);
    // AddHak for each name in order, from the folder of the "HAK" alias; a
    // failing hak stops the loading with the haks before it kept. A name with
    // path characters is refused like a file that cannot be opened.
    void LoadHaks(const std::vector<CExoString>& names, TdlgProgress* progress);
    void Clear();
    // True when a hak of the list holds the pair; the merged index is rebuilt
    // first when a hak was added since.
    bool Contains(const CExoString& name, uint16_t type);
    bool Contains(const std::string& name, uint16_t type);
    // A pair in two haks counts twice.
    int TotalResourceCount() const;
    // Owned by the caller: every hak in list order adds its pairs with itself.
    std::unique_ptr<TKRHakPakResourceList> BuildResourceList();
    int HakCount() const { return static_cast<int>(Haks.size()); }
    TKRHakPak* Hak(int index) const { return Haks.at(static_cast<size_t>(index)).get(); }

private:
    void RebuildCache();
    std::vector<std::unique_ptr<TKRHakPak>> Haks;  // in the order added
    std::vector<TKRHakPakEntry> ResourceCache;    // union of the haks' pairs, ordered
    bool CacheOutOfDate = true;
};

// One pair with every hak that holds it.
class TKRHakPakResource {
public:
    TKRHakPakResource(std::string name, uint16_t type) : Name(std::move(name)), Type(type) {}
    // Appends the hak unless it is there; its index either way.
    int AddHak(TKRHakPak* hak);
    // <0, 0, >0 for (name, type) against this resource.
    int Compare(const std::string& name, uint16_t type) const;
    int HakCount() const { return static_cast<int>(Haks.size()); }
    // The hak names in order, separated by the talk-table text of 40561.
    CExoString HakNamesText() const;

    std::string Name;
    uint32_t Type;
    std::vector<TKRHakPak*> Haks;  // not owned
};

// Resources kept in (name, type) order.
class TKRHakPakResourceList {
public:
    TKRHakPakResourceList() = default;
    TKRHakPakResourceList(const TKRHakPakResourceList&) = delete;
    TKRHakPakResourceList& operator=(const TKRHakPakResourceList&) = delete;

    // Finds or inserts the pair, then adds the hak to it.
    TKRHakPakResource* Add(const std::string& name, uint16_t type, TKRHakPak* hak);
    int Count() const { return static_cast<int>(Resources.size()); }
    // Null out of range.
    TKRHakPakResource* Get(int index) const;

private:
    std::vector<std::unique_ptr<TKRHakPakResource>> Resources;
};

// False, showing nothing, when no hak of the list (null: none) holds the
// pair. Otherwise warns while the "ResourceInHak" setting is on (its "Never
// warn again" box writes the setting) and returns true whatever the answer.
bool WarnIfHakResource(TKRHakPakList* list, const CExoString& name, uint16_t type);
bool WarnIfHakResourceRef(TKRHakPakList* list, const CResRef& resRef, uint16_t type);
