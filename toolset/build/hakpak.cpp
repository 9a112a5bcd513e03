/*
 * Indexes hak files by reading only their headers and key tables, and answers whether a (name,
 * type) pair is in one of them. LoadHaks goes through AddHak to the TKRHakPak constructor, which
 * fills a sorted vector. Adding a hak only marks the merged cache as out of date; the next
 * Contains rebuilds it and then searches by halves. Every search and sort uses the order of
 * CompareHakPakEntry, so a change to that function affects them all.
 */
#include "build/hakpak.h"

#include <algorithm>
#include <cstring>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/erffile.h"
#include "module/ifo.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "services/dlgprogress.h"
#include "services/sortedstrings.h"

using plat::rtl::EFOpenError;
using plat::rtl::TFileStream;

namespace {

// Of each 24-byte key the loop below uses bytes 0 to 15, the name, and bytes 20 and 21, the type.
constexpr uint64_t kKeySize = 24;
constexpr uint64_t kHeaderSize = 160;
// ERROR_BAD_FORMAT: the file opened but is no readable hak.
constexpr uint32_t kBadFormatError = 11;

[[noreturn]] void RefuseFile(const std::string& path, uint32_t code) {
    throw EFOpenError(u"Cannot open file \"" + plat::rtl::ToUString(path) + u"\"", code);
}

uint16_t ReadU16LE(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Position of the first entry not ordered before (name, type).
size_t LowerBound(const std::vector<TKRHakPakEntry>& entries, const std::string& name, uint16_t type) {
    // The answer stays within lo to hi. With four entries and a match at index 2, mid is 2 and hi
    // drops to 2, then mid is 1 and lo rises to 2. If all entries come before the pair the result
    // is entries.size(), so callers check it before indexing.
    size_t lo = 0, hi = entries.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (CompareHakPakEntry(name, type, entries[mid]) > 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Returns false and keeps the existing entry when the pair is already there, names differing only
// in case included.
bool InsertOrdered(std::vector<TKRHakPakEntry>& entries, const std::string& name, uint16_t type) {
    const size_t at = LowerBound(entries, name, type);
    if (at < entries.size() && CompareHakPakEntry(name, type, entries[at]) == 0) return false;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), TKRHakPakEntry{name, type});
    return true;
}

std::string AliasDirectory(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    return path.Text();
}

}  // namespace

// Only the sign counts. Both types are widened to int, so the difference cannot wrap: type 10
// against 2002 gives -1992.
int CompareHakPakEntry(const std::string& name, uint16_t type, const TKRHakPakEntry& entry) {
    if (const int order = plat::sys::AnsiCompareText(name, entry.Name); order != 0) return order;
    return static_cast<int>(type) - static_cast<int>(entry.Type);
}

// ---- TKRHakPak ---------------------------------------------------------------------------------

TKRHakPak::TKRHakPak(const std::string& path, TdlgProgress* progress) {
    Name = plat::rtl::ChangeFileExt(plat::rtl::ExtractFileName(path), "");
    ReadKeyTable(path, progress);
}

void TKRHakPak::ReadKeyTable(const std::string& path, TdlgProgress* progress) {
    Resources.clear();
    TFileStream stream(path, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    TERFFile header;
    uint32_t count = 0;
    // Held in 64 bits like the sum it is checked against, which therefore cannot wrap. Ten keys at
    // offset 160 need 160 + 24 * 10 = 400 bytes.
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(0, stream.Size()));
    // The header must be whole and the key table must lie inside the file
    // before anything is read from it or reserved for it.
    if (size < kHeaderSize || !header.ReadHeader(stream, count) ||
        uint64_t{header.OffsetToKeyList} + kKeySize * count > size)
        RefuseFile(path, kBadFormatError);
    if (progress) {
        progress->SetTaskText(CExoString(plat::rtl::ExtractFileName(path).c_str()));
        progress->SetTaskRange(0, 100);
        progress->SetTaskPosition(0);
        progress->Show();
    }
    if (stream.Seek(header.OffsetToKeyList, plat::rtl::soBeginning) != header.OffsetToKeyList)
        RefuseFile(path, kBadFormatError);
    // One progress step per hundredth of the keys: every 10th of 1000. Below 100 keys the division
    // gives 0, and the lower limit of 1 keeps i % step from dividing by zero.
    const uint32_t step = std::max<uint32_t>(1, count / 100);
    uint8_t key[kKeySize];
    for (uint32_t i = 0; i < count; ++i) {
        if (stream.Read(key, kKeySize) != static_cast<int64_t>(kKeySize)) RefuseFile(path, kBadFormatError);
        char name[17] = {};  // a 16-character name has no terminator in the file
        std::memcpy(name, key, 16);
        AddResource(name, ReadU16LE(key + 20));
        if (progress && i % step == 0) {
            progress->StepTask();
            progress->pbTask->Repaint();
        }
    }
}

void TKRHakPak::AddResource(const std::string& name, uint16_t type) { InsertOrdered(Resources, name, type); }

void TKRHakPak::AppendResourcesTo(plat::rtl::TStrings& list) const {
    for (const TKRHakPakEntry& entry : Resources)
        AddSortedString(list, plat::rtl::ToUString(entry.Name), reinterpret_cast<void*>(intptr_t{entry.Type}));
}

// The list receives this as a plain pointer, so the hak must outlive it.
void TKRHakPak::AddToResourceList(TKRHakPakResourceList& list) {
    for (const TKRHakPakEntry& entry : Resources) list.Add(entry.Name, entry.Type, this);
}

// ---- TKRHakPakList -----------------------------------------------------------------------------

void TKRHakPakList::AddHak(const std::string& path, TdlgProgress* progress) {
    // The hak is read completely before the list is touched, so an exception leaves both Haks and
    // the flag as they were.
    auto hak = std::make_unique<TKRHakPak>(path, progress);
    Haks.push_back(std::move(hak));
    CacheOutOfDate = true;
}

void TKRHakPakList::LoadHaks(const std::vector<CExoString>& names, TdlgProgress* progress) {
    // A relative "HAK" folder lies below the game folder.
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    const std::string folder = plat::rtl::IncludeTrailingPathDelimiter(AliasDirectory("HAK"));
    for (const CExoString& name : names) {
        const std::string path = folder + name.Text() + ".hak";
        // Checked before the file is opened; the path built above then serves only for the error
        // text.
        if (!IsPlainFileName(name)) RefuseFile(path, 123);  // ERROR_INVALID_NAME
        AddHak(path, progress);
    }
}

void TKRHakPakList::Clear() {
    // Destroys the haks, so pointers from Hak() or inside a list from BuildResourceList are no
    // longer valid. An empty cache is correct for an empty list, hence the flag is false.
    Haks.clear();
    ResourceCache.clear();
    CacheOutOfDate = false;
}

void TKRHakPakList::RebuildCache() {
    // The union in hak order; of equal pairs the first one seen stays.
    ResourceCache.clear();
    for (const auto& hak : Haks)
        ResourceCache.insert(ResourceCache.end(), hak->Resources.begin(), hak->Resources.end());
    auto before = [](const TKRHakPakEntry& a, const TKRHakPakEntry& b) { return CompareHakPakEntry(a.Name, a.Type, b) < 0; };
    // std::unique removes only neighbours, so equal pairs must be sorted together first. For one
    // type, haks holding a, b and B, c give a, b, B, c and then a, b, c; the stable sort makes the
    // earlier hak's spelling the one kept.
    std::stable_sort(ResourceCache.begin(), ResourceCache.end(), before);
    auto same = [](const TKRHakPakEntry& a, const TKRHakPakEntry& b) { return CompareHakPakEntry(a.Name, a.Type, b) == 0; };
    ResourceCache.erase(std::unique(ResourceCache.begin(), ResourceCache.end(), same), ResourceCache.end());
    CacheOutOfDate = false;
}

bool TKRHakPakList::Contains(const std::string& name, uint16_t type) {
    if (CacheOutOfDate) RebuildCache();
    const size_t at = LowerBound(ResourceCache, name, type);
    return at < ResourceCache.size() && CompareHakPakEntry(name, type, ResourceCache[at]) == 0;
}

bool TKRHakPakList::Contains(const CExoString& name, uint16_t type) { return Contains(std::string(name.Text()), type); }

// Sums the haks directly and not the merged cache, so it needs no rebuild.
int TKRHakPakList::TotalResourceCount() const {
    int total = 0;
    for (const auto& hak : Haks) total += hak->ResourceCount();
    return total;
}

std::unique_ptr<TKRHakPakResourceList> TKRHakPakList::BuildResourceList() {
    auto list = std::make_unique<TKRHakPakResourceList>();
    for (const auto& hak : Haks) hak->AddToResourceList(*list);
    return list;
}
