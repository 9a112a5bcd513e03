// The recently used resource names of the resource browser: one bounded
// list per resource type, most recent first, kept in the editor settings
// file across runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plat/rtl/strings.h"

namespace plat::rtl { class TIniFile; }

class TResRefList {
public:
    TResRefList(uint16_t type, int capacity);
    ~TResRefList();
    TResRefList(const TResRefList&) = delete;
    TResRefList& operator=(const TResRefList&) = delete;

    // Moves the name to the front; a listed name (compared without case) keeps
    // its old spelling; a full list drops its last name for a new one.
    void Add(const plat::rtl::UString& name);
    // Replaces the content of `strings` (may be null) with the names, in order.
    void AssignTo(plat::rtl::TStrings* strings) const;
    // "" for an index out of range.
    plat::rtl::UString Get(int index) const;
    int Count() const { return names_.Count(); }
    int Capacity() const { return capacity_; }
    uint16_t ResType() const { return static_cast<uint16_t>(resType_); }

private:
    int capacity_;
    uint32_t resType_;
    plat::rtl::TStringList names_;
};

// Every list of the program is made with this capacity.
inline constexpr int kResRefMRUCapacity = 8;

// The program-wide lists, null until the first browser loads them; owns its lists.
extern std::vector<TResRefList*>* ResRefMRULists;

// Creates the lists and reads them from the settings file (the settings
// object's file); once per run.
void LoadResRefMRULists();
// Writes the lists into the settings file; nothing when they do not exist.
void SaveResRefMRULists();
// Saves the lists when they exist, frees them and sets them back to null.
void FreeResRefMRULists();

// The reading and writing of the two kinds of sections, over an open file.
void ReadResRefMRULists(const plat::rtl::TIniFile& file, std::vector<TResRefList*>& lists);
void WriteResRefMRULists(plat::rtl::TIniFile& file, const std::vector<TResRefList*>& lists);

// The first list of `type`, or null (also when the lists do not exist).
TResRefList* FindResRefMRUList(uint16_t type);
