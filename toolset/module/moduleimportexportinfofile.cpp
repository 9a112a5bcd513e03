/*
 * Keeps a minimum game version, expansion bits, a comment and three lists of resources, and stores
 * them as a GFF resource. A list entry is a name whose resource type sits in the string list's
 * object slot, and entries are matched on both. Read finds its resource by name through the
 * resource manager, while Write takes a file path and first raises the version and expansion bits
 * held in the object. SetLists fills the lists, and the two check methods compare the stored
 * requirements with this installation.
 */
#include "module/moduleimportexportinfofile.h"

#include <exception>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "module/expansions.h"
#include "module/ifo.h"
#include "services/textconversion.h"
#include "services/resrefrules.h"

using plat::rtl::TStrings;
using plat::rtl::UString;

namespace {

constexpr uint16_t kNoType = 0xFFFF;

// The type number itself is carried in the pointer value. It addresses nothing, so it must never
// be dereferenced or freed.
void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }
uint16_t ObjectType(void* object) { return static_cast<uint16_t>(reinterpret_cast<intptr_t>(object)); }

// The target is emptied first, so it must not be the same list as the source.
void CopyList(const TStrings& from, TStrings& to) {
    to.Clear();
    for (int i = 0; i < from.Count(); ++i) to.AddObject(from.Get(i), from.Objects(i));
}

// A type outside the 16-bit range is no type at all.
uint16_t TypeFromField(int32_t value) {
    // Both -1 and 70000 become 0xFFFF instead of being cut down to some other valid-looking type.
    return value < 0 || value > 0xFFFF ? kNoType : static_cast<uint16_t>(value);
}

void ReadList(CResGFF& gff, const CResStruct& top, const char* label, TStrings& list) {
    CResList elements;
    // When the file has no such list, the target keeps its contents, since it is cleared only
    // after the list is found.
    if (!gff.GetList(&elements, &top, label)) return;
    list.Clear();
    const uint32_t count = gff.GetListCount(&elements);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that cannot be fetched is skipped, so the result can be shorter than the
        // stored count.
        if (!gff.GetListElement(&element, &elements, i)) continue;
        bool found = false;
        const CResRef name = gff.GetResRef(&element, "ResRef", found);
        const int32_t type = gff.GetInt(&element, "ResType", found, kNoType);
        list.AddObject(NarrowToWide(ResRefToString(name).Text()), TypeObject(TypeFromField(type)));
    }
}

void WriteList(CResGFF& gff, const CResStruct& top, const char* label, const TStrings& list) {
    CResList elements;
    gff.AddList(&elements, &top, label);
    for (int i = 0; i < list.Count(); ++i) {
        CResStruct element;
        gff.AddListElement(&element, &elements, 0);
        const std::string narrow = WideToNarrow(list.Get(i));
        gff.SetResRef(&element, CResRef(narrow.c_str()), "ResRef");
        // An entry without a type is stored as 65535, which ReadList turns back into the same
        // marker.
        gff.SetInt(&element, ObjectType(list.Objects(i)), "ResType");
    }
}

}  // namespace

TModuleImportExportInfoFile::TModuleImportExportInfoFile()
    : MinGameVersion(kToolsetGameVersion), ExpansionPack(InstalledExpansions) {}

TModuleImportExportInfoFile::~TModuleImportExportInfoFile() = default;

bool TModuleImportExportInfoFile::Read(const CExoString& name) {
    const CResRef resRef(name.Text() ? name.Text() : "");
    // Up to the top-level structure, each failure returns before a member is changed.
    if (!g_pExoResMan || !g_pExoResMan->Exists(resRef, kResourceType)) return false;
    CResGFF gff(kResourceType, "GFF ", resRef);
    if (!gff.IsLoaded()) return false;
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return false;
    bool found = false;
    // A field absent from the file takes the default given in its call, so `found` is not
    // consulted.
    MinGameVersion = gff.GetString(&top, "Mod_MinGameVer", found, CExoString(kDefaultReadVersion));
    ExpansionPack = gff.GetWord(&top, "Expansion_Pack", found, 0);
    Comments = gff.GetString(&top, "Comments", found, CExoString());
    ReadList(gff, top, "Top", Top);
    ReadList(gff, top, "Dependencies", Dependencies);
    ReadList(gff, top, "Missing", Missing);
    return true;
}

bool TModuleImportExportInfoFile::Write(const CExoString& path) {
    // Any standard exception thrown while the file is built or written is reported as false, like
    // an ordinary failure.
    try {
        CResGFF gff;
        CResStruct top;
        if (!gff.CreateFile(&top, "GFF ", "V3.2")) return false;
        // Both calls must precede the SetString and SetWord below, which store the raised values.
        // The object keeps those values even when writing fails.
        RaiseMinGameVersion();
        AddInstalledExpansions();
        gff.SetString(&top, MinGameVersion, "Mod_MinGameVer");
        gff.SetWord(&top, ExpansionPack, "Expansion_Pack");
        gff.SetString(&top, Comments, "Comments");
        WriteList(gff, top, "Top", Top);
        WriteList(gff, top, "Dependencies", Dependencies);
        WriteList(gff, top, "Missing", Missing);
        return gff.WriteFile(path.Text() ? path.Text() : "");
    } catch (const std::exception&) {
        return false;
    }
}

bool TModuleImportExportInfoFile::IsGameVersionSufficient() const { return IsVersionSupported(MinGameVersion); }

void TModuleImportExportInfoFile::RaiseMinGameVersion() { RaiseToGameVersion(MinGameVersion); }

bool TModuleImportExportInfoFile::AreExpansionsInstalled() const {
    // Leaves the bits that are required but not installed: 3 required with 1 installed leaves 2,
    // so the answer is false. A requirement of 0 is met by any installation.
    return (ExpansionPack & ~InstalledExpansions) == 0;
}

void TModuleImportExportInfoFile::AddInstalledExpansions() {
    ExpansionPack = static_cast<uint16_t>(ExpansionPack | InstalledExpansions);
}

void TModuleImportExportInfoFile::SetLists(const TStrings& chosen, const TStrings& exported, bool merge,
                                           const TStrings& missing) {
    // Without merging, entries are appended as they come, with no search for duplicates and
    // without clearing the lists.
    if (!merge) {
        for (int i = 0; i < chosen.Count(); ++i) Top.AddObject(chosen.Get(i), chosen.Objects(i));
        for (int i = 0; i < missing.Count(); ++i) Missing.AddObject(missing.Get(i), missing.Objects(i));
        for (int i = 0; i < exported.Count(); ++i) Dependencies.AddObject(exported.Get(i), exported.Objects(i));
        return;
    }
    for (int i = 0; i < chosen.Count(); ++i) {
        const uint16_t type = ObjectType(chosen.Objects(i));
        if (FindEntry(Top, chosen.Get(i), type) == -1) Top.AddObject(chosen.Get(i), chosen.Objects(i));
    }
    for (int i = 0; i < missing.Count(); ++i) {
        const uint16_t type = ObjectType(missing.Objects(i));
        // A resource already among the dependencies is available, so it is not recorded as
        // missing.
        if (FindEntry(Dependencies, missing.Get(i), type) == -1 && FindEntry(Missing, missing.Get(i), type) == -1)
            Missing.AddObject(missing.Get(i), missing.Objects(i));
    }
    for (int i = 0; i < exported.Count(); ++i) {
        const uint16_t type = ObjectType(exported.Objects(i));
        // An exported resource is no longer missing, so it moves from Missing to Dependencies. One
        // passed in both `missing` and `exported` therefore ends up only among the dependencies.
        const int wasMissing = FindEntry(Missing, exported.Get(i), type);
        if (wasMissing != -1) Missing.Delete(wasMissing);
        if (FindEntry(Dependencies, exported.Get(i), type) == -1)
            Dependencies.AddObject(exported.Get(i), exported.Objects(i));
    }
}

// A null pointer skips that list, so a caller can ask for just the ones it needs.
void TModuleImportExportInfoFile::GetLists(TStrings* top, TStrings* dependencies, TStrings* missing) const {
    if (top) CopyList(Top, *top);
    if (dependencies) CopyList(Dependencies, *dependencies);
    if (missing) CopyList(Missing, *missing);
}

// Returns the index of the first entry with both this type and this name, or -1; the same name
// under another type is a different resource.
int TModuleImportExportInfoFile::FindEntry(const TStrings& list, const UString& name, uint16_t type) {
    for (int i = 0; i < list.Count(); ++i)
        if (ObjectType(list.Objects(i)) == type && list.Get(i) == name) return i;
    return -1;
}
