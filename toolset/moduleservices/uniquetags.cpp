/*
 * Gathers the tags in use in the open module and picks the first numbered tag not among them. Tags
 * come from two sources, the instance lists of the area files and the blueprint files of the work
 * folder, and are appended to one vector. MakeUniqueTag folds them into a set and counts up from 0
 * until a candidate is missing from it. Nothing is reserved, so a tag has to be stored in the
 * module before the next call can see it as used.
 */
#include "moduleservices/uniquetags.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/placedbase.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "services/fileservices.h"

namespace {

// The longest name a resource of the work folder can have.
constexpr size_t kMaxResRefLength = 16;

// Loads the blueprint of that resref and gives its Tag; false when it does not load.
template <class Blueprint>
bool LoadBlueprintTag(const char* resRef, CExoString& tag) {
    Blueprint blueprint;
    if (!blueprint.Load(resRef, -1)) return false;
    tag = blueprint.Tag;
    return true;
}

// Pairs a file mask with the loader for that blueprint class, so one loop can serve unrelated
// template types.
struct BlueprintKind {
    const char* mask;
    bool (*loadTag)(const char* resRef, CExoString& tag);
};

const BlueprintKind kBlueprintKinds[] = {
    {"*.UTC", LoadBlueprintTag<TKRCreatureTemplate>},  {"*.UTI", LoadBlueprintTag<TKRItemTemplate>},
    {"*.UTD", LoadBlueprintTag<TKRDoorTemplate>},      {"*.UTE", LoadBlueprintTag<TKREncounterTemplate>},
    {"*.UTP", LoadBlueprintTag<TKRPlaceableTemplate>}, {"*.UTS", LoadBlueprintTag<TKRSoundTemplate>},
    {"*.UTT", LoadBlueprintTag<TKRTriggerTemplate>},   {"*.UTW", LoadBlueprintTag<TKRWaypointTemplate>},
    {"*.UTM", LoadBlueprintTag<TKRStoreTemplate>},
};

CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// Tags compare without ASCII case: the candidates are plain ASCII.
std::string Folded(const CExoString& text) {
    // Both the used tags and the candidates must pass through here, or "kr_item_000" would not
    // block "KR_ITEM_000".
    std::string folded = text.Text();
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The kind codes of the nine instance lists.
constexpr int32_t kInstanceKinds[] = {kInstanceCreature, kInstanceItem,      kInstanceEncounter,
                                      kInstanceTrigger,  kInstanceWaypoint,  kInstanceDoor,
                                      kInstancePlaceable, kInstanceStore,    kInstanceSound};

}  // namespace

void StripPathsAndExtensions(plat::rtl::TStrings& list) {
    for (int i = 0; i < list.Count(); ++i) {
        // The folder goes first, then the extension: a path ending in "sword.uti" becomes "sword".
        const std::string name = plat::rtl::ExtractFileName(plat::rtl::ToAnsi(list[i]));
        list.Put(i, plat::rtl::ToUString(plat::rtl::ChangeFileExt(name, "")));
    }
}

void CollectInstanceTags(TGITFile& file, std::vector<CExoString>& tags) {
    for (int32_t kind : kInstanceKinds) {
        const TInstanceList* list = file.GetInstanceList(kind);
        if (!list) continue;
        // An object that is no TKRObject has no Tag to read and is skipped; empty tags are kept.
        for (const std::unique_ptr<TKRBase>& object : *list)
            if (const auto* data = dynamic_cast<const TKRObject*>(object.get())) tags.push_back(data->Tag);
    }
}

void CollectBlueprintTags(std::vector<CExoString>& tags) {
    const CExoString folder = WorkFolder();
    // Without a work folder there is nothing to search, and the vector keeps what it already held.
    if (folder.IsEmpty()) return;
    for (const BlueprintKind& kind : kBlueprintKinds) {
        plat::rtl::TStringList names;
        FindFilesRecursive(folder, CExoString(kind.mask), names, false, kAllFileAttributes);
        // The loaders take a bare resref, so the found paths are reduced before the length check
        // below.
        StripPathsAndExtensions(names);
        for (int i = 0; i < names.Count(); ++i) {
            const std::string name = plat::rtl::ToAnsi(names[i]);
            // A longer name is no resref: loading it would open another blueprint.
            if (name.empty() || name.size() > kMaxResRefLength) continue;
            CExoString tag;
            if (kind.loadTag(name.c_str(), tag)) tags.push_back(tag);
        }
    }
}

namespace {

// userData is the vector whose address CollectUsedTags passes to ProcessGitFiles, so the two types
// must change together.
bool CollectAreaTags(void* userData, TGITFile* file, CExoStringList* /*userList*/, bool& /*stop*/) {
    if (file) CollectInstanceTags(*file, *static_cast<std::vector<CExoString>*>(userData));
    return false;
}

}  // namespace

std::vector<CExoString> CollectUsedTags() {
    std::vector<CExoString> tags;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, CollectAreaTags, &tags);
    CollectBlueprintTags(tags);
    return tags;
}

CExoString MakeUniqueTag(const char* format) {
    std::unordered_set<std::string> used;
    for (const CExoString& tag : CollectUsedTags()) used.insert(Folded(tag));
    char candidate[64];
    // With KR_ITEM_000 and KR_ITEM_001 in use, n = 2 gives KR_ITEM_002; a gap left by a deleted
    // tag is filled first.
    for (int n = 0;; ++n) {
        // The number must fall within the first 63 characters, since snprintf cuts the rest and
        // the candidates would stop changing. %03d is only a minimum width, so 1000 follows 999.
        std::snprintf(candidate, sizeof candidate, format, n);
        if (!used.count(Folded(CExoString(candidate)))) return CExoString(candidate);
    }
}

CExoString MakeUniqueCreatureTag() {
    return MakeUniqueTag("KR_CREATURE_%03d");
}

CExoString MakeUniqueItemTag() {
    return MakeUniqueTag("KR_ITEM_%03d");
}
