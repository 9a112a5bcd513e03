/*
 * Fills a tree view from an ITP document and writes a custom palette tree back as one. Init aims
 * the loader at a tree and a category list, and the load calls then choose a resource name, clear
 * both and walk the document recursively through ReadNode and ReadList. Every category with an id
 * is noted in the list, which is sorted once the document is read, because blueprints are filed
 * under categories by a binary search on it. Blueprint nodes own a PaletteData through their data
 * pointer, and each node keeps its caption's StrRef in its state index, so saving can write back a
 * reference instead of text.
 */
#include "palette/paletteloader.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "exobase/exolocstring.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "module/tileset.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/itemtemplate.h"
#include "objects/objectdata.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/forms.h"
#include "plat/ui/treeview.h"
#include "module/factionsystem.h"
#include "services/dlgprogress.h"
#include "services/tlkstrings.h"

using plat::ui::TTreeNode;
using plat::ui::TTreeView;

// One row per kind, searched by either index or by resource type. The custom index is the standard
// one plus nine, so creature is 2 and 11. A new type also needs a case in NewBlueprintOfType and
// in AddModuleBlueprints, which switch on the same numbers.
const PaletteKind kPaletteKinds[kPaletteKindCount] = {
    {1, 10, 2025, "itempalstd", "itempal"},
    {2, 11, 2027, "creaturepalstd", "creaturepal"},
    {3, 12, 2040, "encounterpalstd", "encounterpal"},
    {4, 13, 2042, "doorpalstd", "doorpal"},
    {5, 14, 2035, "soundpalstd", "soundpal"},
    {6, 15, 2032, "triggerpalstd", "triggerpal"},
    {7, 16, 2058, "waypointpalstd", "waypointpal"},
    {8, 17, 2044, "placeablepalstd", "placeablepal"},
    {9, 18, 2051, "storepalstd", "storepal"},
};

namespace {

// Categories named by these StrRefs hold the game's own blueprints only: never written into a
// module's custom palette, and the empty ones of the first are pruned.
constexpr int32_t kPrunedCategoryStrRef = 6733;
// SavePaletteTree compares these with the StrRef of every node it reaches and leaves out a match
// together with its whole subtree.
constexpr int32_t kUnsavedCategoryStrRefs[] = {6733, 6686, 6799};
constexpr uint16_t kCreatureType = 2027;

// A string without text may give a null pointer, which is shown as an empty caption.
plat::ui::UString Shown(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// The length goes along explicitly, so the copy does not depend on a terminator.
CExoString Narrow(const plat::ui::UString& text) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

void SetNameStrRef(TTreeNode* node, int32_t strRef) { node->SetStateIndex(strRef); }

// Lets the progress window repaint during a long load. Other message handlers can run inside this
// call, so the loader's tree and list must be in a usable state whenever it is made.
void PumpMessages() {
    if (plat::ui::Application) plat::ui::Application->ProcessMessages();
}

// Frees the data of a node and everything below it but leaves the nodes themselves. Category nodes
// hold null, which delete accepts, and the pointer is cleared afterwards so that a second pass
// over the same node frees nothing twice.
void FreeSubtreeData(TTreeNode* node) {
    for (int i = 0; i < node->Count(); ++i) FreeSubtreeData(node->Item(i));
    delete NodeData(node);
    node->SetData(nullptr);
}

}  // namespace

// Matches either index column, so 2 and 11 both give the creature row. The terrain palette's index
// 0 is in no row and gives null.
const PaletteKind* PaletteKindOfIndex(int32_t index) {
    for (const PaletteKind& kind : kPaletteKinds)
        if (kind.StandardIndex == index || kind.CustomIndex == index) return &kind;
    return nullptr;
}

const PaletteKind* PaletteKindOfType(int32_t resourceType) {
    for (const PaletteKind& kind : kPaletteKinds)
        if (kind.ResourceType == resourceType) return &kind;
    return nullptr;
}

// The caller owns the result and must test it, as an unlisted type gives null.
std::unique_ptr<TKRTemplate> NewBlueprintOfType(int32_t resourceType) {
    switch (resourceType) {
        case 2025: return std::make_unique<TKRItemTemplate>();
        case 2027: return std::make_unique<TKRCreatureTemplate>();
        case 2032: return std::make_unique<TKRTriggerTemplate>();
        case 2035: return std::make_unique<TKRSoundTemplate>();
        case 2040: return std::make_unique<TKREncounterTemplate>();
        case 2042: return std::make_unique<TKRDoorTemplate>();
        case 2044: return std::make_unique<TKRPlaceableTemplate>();
        case 2051: return std::make_unique<TKRStoreTemplate>();
        case 2058: return std::make_unique<TKRWaypointTemplate>();
        default: return nullptr;
    }
}

// A null node answers -1, the same as a node with a literal caption.
int32_t NodeNameStrRef(const TTreeNode* node) { return node ? node->StateIndex() : -1; }

PaletteData* NodeData(const TTreeNode* node) { return node ? static_cast<PaletteData*>(node->Data()) : nullptr; }

// The data has to go before the node, since the node holds the only pointer the loader has to it.
// A null node or one already marked deleted is left alone.
void DeletePaletteNode(TTreeNode* node) {
    if (node == nullptr || node->Deleted()) return;
    FreeSubtreeData(node);
    node->Delete();
}

// Only stores the pointers: nothing is cleared or read, and both objects must outlive their use
// here. A null category list is allowed, and then nothing can be filed by id.
void TKRPaletteLoader::Init(TTreeView* tree, PaletteCategoryList* categories) {
    target_ = tree;
    current_ = tree;
    categories_ = categories;
}

// Node data is freed before the items are cleared, because the tree knows it only as a raw
// pointer. The category entries point at the same nodes, so they are emptied along with them. A
// tree copy sharing this data must not read it afterwards.
void TKRPaletteLoader::Clear() {
    if (target_ != nullptr) {
        for (TTreeNode* node = target_->Items().GetFirstNode(); node != nullptr; node = node->getNextSibling())
            FreeSubtreeData(node);
        target_->Items().Clear();
    }
    if (categories_ != nullptr) categories_->clear();
}

// FindCategoryNode relies on this order. Entries with equal ids end up in no particular order
// among themselves.
void TKRPaletteLoader::SortCategories() {
    if (categories_ == nullptr) return;
    std::sort(categories_->begin(), categories_->end(),
              [](const PaletteCategoryEntry& a, const PaletteCategoryEntry& b) { return a.Id < b.Id; });
}

// Reads each element of the top-level MAIN list as a root node at depth 0. A document without MAIN
// adds nothing.
void TKRPaletteLoader::ReadDocument(CResGFF& gff) {
    CResStruct top;
    CResList main;
    path_.clear();
    if (gff.GetTopLevelStruct(&top) && gff.GetList(&main, &top, "MAIN")) {
        const uint32_t count = gff.GetListCount(&main);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (gff.GetListElement(&element, &main, i)) ReadNode(gff, element.m_nStructIndex, nullptr, 0);
        }
    }
    SortCategories();
}

// The index selects the kind, and the kind sets the resource type, the custom flag and the
// resource name. An index outside 1 to 18 leaves the name empty: the type and flag keep their
// earlier values, the tree is still cleared and nothing is read. The same empty tree results when
// the resource cannot be opened.
void TKRPaletteLoader::LoadPalette(int32_t index, CRes* moduleResource, bool preferModule, TdlgProgress* progress) {
    paletteIndex_ = index;
    current_ = target_;
    CExoString name;
    if (const PaletteKind* kind = index >= 1 && index <= 18 ? PaletteKindOfIndex(index) : nullptr) {
        resourceType_ = kind->ResourceType;
        custom_ = index >= kFirstCustomPalette ? 1 : 0;
        name = custom_ ? kind->CustomName : kind->StandardName;
    }
    if (target_ == nullptr) return;
    // Every path from here reaches EndUpdate. An early return added in between would leave the
    // tree's updates suspended.
    target_->Items().BeginUpdate();
    Clear();
    // For index 11 the default name is creaturepal and the saved one creaturepalcus, which is
    // taken only if it exists. When a module resource is given the default stays, because the
    // module's blueprints are then gathered one by one below.
    if (custom_ && moduleResource == nullptr && preferModule && !name.IsEmpty() && g_pExoResMan != nullptr) {
        const CExoString saved = name + "cus";
        if (g_pExoResMan->Exists(CResRef(saved), kPaletteResourceType)) name = saved;
    }
    std::unique_ptr<CResGFF> gff;
    CResStruct top;
    if (!name.IsEmpty() && OpenGFFResource(gff, top, name.Text(), "ITP ", kPaletteResourceType)) {
        ReadDocument(*gff);
        // The nodes hold their own captions and resrefs by now, so the document can be freed
        // before the many blueprint files are opened.
        gff.reset();
        if (custom_ && moduleResource != nullptr) AddModuleBlueprints(moduleResource, progress);
    }
    target_->Items().EndUpdate();
}

// The name is the tile set's resref in lower case plus palstd, so ABC reads abcpalstd. With the
// custom flag at 0, categories of TYPE 2 are skipped as in a standard palette.
void TKRPaletteLoader::LoadTerrainPalette(const TTileSet& tileSet) {
    paletteIndex_ = kTerrainPalette;
    resourceType_ = kTileSetResourceType;
    custom_ = 0;
    current_ = target_;
    if (target_ == nullptr) return;
    const CExoString name = tileSet.GetResRef().LowerCase() + "palstd";
    target_->Items().BeginUpdate();
    Clear();
    std::unique_ptr<CResGFF> gff;
    CResStruct top;
    if (OpenGFFResource(gff, top, name.Text(), "ITP ", kPaletteResourceType)) ReadDocument(*gff);
    target_->Items().EndUpdate();
}

// Adds one struct to the tree as it stands: nothing is cleared and the categories are not sorted
// again. The depth continues from the parent, so a parent at level 2 gives depth 3 and the nesting
// limit still counts from the root.
void TKRPaletteLoader::ReadPaletteNode(CResGFF& gff, uint32_t structIndex, TTreeNode* parent) {
    path_.clear();
    ReadNode(gff, structIndex, parent, parent ? parent->Level() + 1 : 0);
}

// Reads the children of a category that has just been added. A struct without a LIST field is
// simply a category with no children. With the limit of 32, a node at depth 30 still gets children
// at depth 31, whose own lists are left unread.
void TKRPaletteLoader::ReadList(CResGFF& gff, uint32_t structIndex, TTreeNode* parent, int depth) {
    CResStruct self{structIndex};
    CResList list;
    if (!gff.GetList(&list, &self, "LIST")) return;
    // A list nested past the limit, or leading back to a struct on its own path, is not read.
    if (depth + 1 >= kMaxPaletteDepth) return;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        // The path holds just the categories open above this element. With 4 and 9 on it, an
        // element that is struct 4 again is skipped, while a struct used in two separate branches
        // is read in both.
        if (std::find(path_.begin(), path_.end(), element.m_nStructIndex) != path_.end()) continue;
        ReadNode(gff, element.m_nStructIndex, parent, depth + 1);
    }
}

// The presence of RESREF decides what a struct is: with it a blueprint leaf, without it a
// category. A leaf returns before any LIST it may have is looked at.
void TKRPaletteLoader::ReadNode(CResGFF& gff, uint32_t structIndex, TTreeNode* parent, int depth) {
    if (current_ == nullptr) return;
    CResStruct node{structIndex};
    bool hasResRef = false;
    const CResRef resRef = gff.GetResRef(&node, "RESREF", hasResRef);
    bool hasStrRef = false;
    if (hasResRef) {
        // The caption comes from STRREF if there is one, then from NAME, and last from the resref
        // itself.
        const uint32_t strRef = gff.GetDword(&node, "STRREF", hasStrRef);
        CExoString caption;
        int32_t nameStrRef = -1;
        if (hasStrRef) {
            caption = GetTlkString(strRef);
            nameStrRef = static_cast<int32_t>(strRef);
        } else {
            bool hasName = false;
            caption = gff.GetString(&node, "NAME", hasName);
            if (!hasName) caption = resRef.CopyToString();
        }
        TTreeNode* added = current_->Items().AddChild(parent, Shown(caption));
        SetNameStrRef(added, nameStrRef);
        // The type is that of the palette being loaded and is not read from the element. The new
        // data belongs to the node until FreeSubtreeData releases it.
        added->SetData(new PaletteData{resourceType_, resRef});
        return;
    }
    const uint32_t strRef = gff.GetDword(&node, "STRREF", hasStrRef, 0xFFFFFFFFu);
    CExoString caption;
    int32_t nameStrRef = -1;
    if (hasStrRef) {
        caption = GetTlkString(strRef);
        // A stored value of 0xFFFFFFFF turns into -1, the mark of a literal caption, and would be
        // saved as text.
        nameStrRef = static_cast<int32_t>(strRef);
    } else {
        bool hasName = false;
        // This field holds a category's literal caption, and SavePaletteTree writes it under the
        // same name.
        caption = gff.GetString(&node, "DELETE_ME", hasName);
    }
    bool hasType = false;
    const uint8_t type = gff.GetByte(&node, "TYPE", hasType);
    // TYPE 0 is shown in any palette and TYPE 2 in custom ones alone. The return comes before the
    // node is added and its list read, so a skipped category takes its whole subtree with it.
    if (!(type == 0 || (type == 2 && custom_ == 1))) return;
    TTreeNode* added = current_->Items().AddChild(parent, Shown(caption));
    SetNameStrRef(added, nameStrRef);
    bool hasId = false;
    const uint8_t id = gff.GetByte(&node, "ID", hasId);
    // A category without an ID still appears in the tree but cannot be found by id, and
    // GetNodeCategoryId answers 255 for it.
    if (hasId && categories_ != nullptr) categories_->push_back({added, id});
    // The struct is on the path just while its children are read. The pop must match this push, or
    // later siblings would be taken for loops.
    path_.push_back(structIndex);
    ReadList(gff, structIndex, added, depth);
    path_.pop_back();
}

// Files the blueprints of the current kind under the categories already in the tree, so the
// palette document must have been read and its categories sorted first. A blueprint whose category
// id is not in the palette gets no node.
void TKRPaletteLoader::AddModuleBlueprints(CRes* moduleResource, TdlgProgress* progress) {
    if (g_pExoResMan == nullptr) return;
    const auto type = static_cast<uint16_t>(resourceType_);
    std::unique_ptr<CExoStringList> inModule(g_pExoResMan->GetResOfTypeInTable(type, moduleResource));
    std::unique_ptr<CExoStringList> inHaks(g_pExoResMan->GetResOfType(type, true));
    std::unique_ptr<CExoStringList> names;
    // Merging needs both lists. If one is missing the other is used alone, and with neither the
    // count is zero.
    if (inModule && inHaks) {
        names = inModule->Merge(inHaks.get(), 0, 1);
    } else {
        names = inModule ? std::move(inModule) : std::move(inHaks);
    }
    const int count = names ? names->GetCount() : 0;
    if (progress != nullptr) {
        // An empty list still gets the range 0 to 1, so the bar never has a range of zero length.
        progress->SetTaskRange(0, count > 0 ? count : 1);
        progress->SetTaskPosition(1);
        PumpMessages();
    }
    for (int i = 0; i < count; ++i) {
        const CExoString& resRef = *names->GetString(i);
        uint8_t category = kNoCategory;
        CExoLocString name;
        bool read = false;
        // Each reader fetches just the category and the name, which is all a node needs. When it
        // returns false the blueprint is passed over, though the progress still advances.
        switch (resourceType_) {
            case 2025: read = TKRItemTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2027: read = TKRCreatureTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2032: read = TKRTriggerTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2035: read = TKRSoundTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2040: read = TKREncounterTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2042: read = TKRDoorTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2044: read = TKRPlaceableTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2051: read = TKRStoreTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            case 2058: read = TKRWaypointTemplate::ReadPaletteInfo(resRef.Text(), category, name); break;
            default: break;
        }
        if (read) {
            CExoString caption;
            name.GetText(EditingLanguage, caption, 0, true);
            // A name with strings of its own is a literal caption, marked -1. Otherwise the StrRef
            // is kept so that a save writes the reference and not the text in the editing
            // language.
            const int32_t nameStrRef = name.GetStringCount() > 0 ? -1 : static_cast<int32_t>(name.StrRef);
            // AddNodeToCategory marks the caption as literal, so the real StrRef has to be set
            // after it.
            if (TTreeNode* node = AddNodeToCategory(category, caption, resourceType_, CResRef(resRef)))
                SetNameStrRef(node, nameStrRef);
        }
        if (progress != nullptr) {
            progress->StepTask();
            PumpMessages();
        }
    }
}

// Binary search over the list sorted by id; null when the id is absent. With ids 2, 5, 9 and 14, a
// search for 9 tries 5, moves the lower bound there and then hits 9. A search for 7 narrows to 5
// and 9, settles on 9 and fails the final comparison.
TTreeNode* TKRPaletteLoader::FindCategoryNode(uint8_t id) const {
    if (categories_ == nullptr || categories_->empty()) return nullptr;
    const PaletteCategoryList& list = *categories_;
    int lo = 0;
    int hi = static_cast<int>(list.size()) - 1;
    int candidate = -1;
    // An id at or beyond either end is settled here. In the loop the id therefore lies strictly
    // between the entries at lo and hi.
    if (list[0].Id >= id) candidate = 0;
    if (list[hi].Id <= id) candidate = hi;
    while (candidate < 0) {
        const int mid = (lo + hi) / 2;
        // The bounds are neighbours and neither equals the id. Choosing hi ends the loop, and the
        // test after it turns the mismatch into null.
        if (mid == hi || mid == lo) {
            candidate = hi;
        } else if (list[mid].Id > id) {
            hi = mid;
        } else if (list[mid].Id < id) {
            lo = mid;
        } else {
            candidate = mid;
        }
    }
    return list[candidate].Id == id ? list[candidate].Node : nullptr;
}

// A linear scan, because the list is ordered by id and not by node. The result points into the
// vector and is valid only until the list changes.
const PaletteCategoryEntry* TKRPaletteLoader::FindCategoryEntry(const TTreeNode* node) const {
    if (categories_ == nullptr || node == nullptr) return nullptr;
    for (const PaletteCategoryEntry& entry : *categories_)
        if (entry.Node == node) return &entry;
    return nullptr;
}

uint8_t TKRPaletteLoader::GetNodeCategoryId(const TTreeNode* node) const {
    const PaletteCategoryEntry* entry = FindCategoryEntry(node);
    return entry ? entry->Id : kNoCategory;
}

// Loads the whole blueprint to get its display name, where AddNodeToCategory is handed a caption.
// The caption is marked literal, so a save writes it as NAME.
TTreeNode* TKRPaletteLoader::AddBlueprintNode(uint8_t id, int32_t resourceType, bool fallBack, const CResRef& resRef) {
    TTreeNode* parent = FindCategoryNode(id);
    std::unique_ptr<TKRTemplate> blueprint = NewBlueprintOfType(resourceType);
    if (blueprint == nullptr) return nullptr;
    const CExoString name = resRef.CopyToString();
    blueprint->Load(name.Text(), resourceType);
    if (target_ == nullptr) return nullptr;
    // Ids 253 and 254 are never redirected: without a category of their own they give null, even
    // with fallBack set.
    if (parent == nullptr && id != 254 && id != 253 && fallBack) parent = target_->Items().GetFirstNode();
    if (parent == nullptr) return nullptr;
    TTreeNode* node = target_->Items().AddChild(parent, Shown(blueprint->DisplayName));
    SetNameStrRef(node, -1);
    node->SetData(new PaletteData{resourceType, resRef});
    return node;
}

// Unlike AddBlueprintNode it has no fallback: an unknown id adds nothing and returns null.
TTreeNode* TKRPaletteLoader::AddNodeToCategory(uint8_t id, const CExoString& caption, int32_t resourceType,
                                               const CResRef& resRef) {
    TTreeNode* parent = FindCategoryNode(id);
    if (target_ == nullptr || parent == nullptr) return nullptr;
    TTreeNode* node = target_->Items().AddChild(parent, Shown(caption));
    SetNameStrRef(node, -1);
    node->SetData(new PaletteData{resourceType, resRef});
    return node;
}

void TKRPaletteLoader::PruneEmptyCategories() {
    if (target_ == nullptr) return;
    TTreeNode* node = target_->Items().GetFirstNode();
    while (node != nullptr) {
        // Taken first, because the node may be deleted below and its sibling link with it.
        TTreeNode* next = node->getNextSibling();
        if (!node->HasChildren() && NodeNameStrRef(node) == kPrunedCategoryStrRef) {
            // The entry goes with its node, so that no later look-up reaches a deleted node.
            if (categories_ != nullptr)
                std::erase_if(*categories_, [node](const PaletteCategoryEntry& e) { return e.Node == node; });
            DeletePaletteNode(node);
        }
        node = next;
    }
    // Sorting moves nodes but keeps their addresses, so the category entries stay valid and in id
    // order.
    target_->AlphaSort(true);
}

// Accepts indexes 10 to 18 and returns false for others. Index 11 writes creaturepalcus.itp, the
// name LoadPalette looks for when it prefers the module's palette. The custom flag is set here
// because SavePaletteTree leaves out the game's own categories only while it is on.
bool TKRPaletteLoader::SaveCustomPalette(int32_t index, const CExoString& folder, TdlgProgress* progress) {
    paletteIndex_ = index;
    current_ = target_;
    custom_ = 1;
    CExoString path;
    if (const PaletteKind* kind = index >= kFirstCustomPalette && index <= 18 ? PaletteKindOfIndex(index) : nullptr) {
        resourceType_ = kind->ResourceType;
        path = folder + "\\" + kind->CustomName + "cus.itp";
    }
    if (path.IsEmpty() || target_ == nullptr) return false;
    CResGFF gff;
    CResStruct top;
    CResList main;
    if (!gff.CreateFile(&top, "ITP ", "V3.2") || !gff.AddList(&main, &top, "MAIN")) return false;
    // Only creature entries name a faction: the other palettes make no faction table at all (even
    // its defaults are a table of their own).
    std::optional<FactionSystem> factions;
    if (resourceType_ == kCreatureType) factions.emplace().Load();
    for (TTreeNode* node = target_->Items().GetFirstNode(); node != nullptr; node = node->getNextSibling())
        SavePaletteTree(node, gff, progress, factions ? &*factions : nullptr, main);
    return gff.WriteFile(path.Text());
}

// Writes one node as an element of the parent's list and then recurses into its children. The
// fields mirror those ReadNode expects: RESREF with NAME or STRREF for a blueprint, DELETE_ME or
// STRREF for a category. Progress steps once per visited node, so a left-out category counts once
// and its children not at all.
void TKRPaletteLoader::SavePaletteTree(TTreeNode* node, CResGFF& gff, TdlgProgress* progress,
                                       const FactionSystem* factions, const CResList& parentList) {
    if (node == nullptr) return;
    if (progress != nullptr) progress->StepTask();
    const int32_t nameStrRef = NodeNameStrRef(node);
    if (custom_ && std::find(std::begin(kUnsavedCategoryStrRefs), std::end(kUnsavedCategoryStrRefs), nameStrRef) !=
                       std::end(kUnsavedCategoryStrRefs))
        return;
    CResStruct element;
    if (!gff.AddListElement(&element, &parentList, 0)) return;
    if (const PaletteData* data = NodeData(node)) {
        if (nameStrRef == -1)
            gff.SetString(&element, Narrow(node->Text()), "NAME");
        else
            gff.SetDword(&element, static_cast<uint32_t>(nameStrRef), "STRREF");
        // Only the written copy is lowered; the node's own data keeps its case.
        gff.SetResRef(&element, CResRef(data->ResRef.CopyToString().LowerCase()), "RESREF");
        // A creature entry also carries its challenge rating and faction name, which are in the
        // blueprint and not in the node. If the blueprint cannot be opened the entry is written
        // without them; if just a field is missing, the rating is 1.0 and the faction id 0.
        if (data->ResourceType == kCreatureType) {
            std::unique_ptr<CResGFF> utc;
            CResStruct utcTop;
            const CExoString name = data->ResRef.CopyToString();
            if (OpenGFFResource(utc, utcTop, name.Text(), "UTC ", kCreatureType)) {
                bool found = false;
                const float rating = utc->GetFloat(&utcTop, "ChallengeRating", found, 1.0f);
                const uint16_t faction = utc->GetWord(&utcTop, "FactionID", found, 0);
                utc.reset();
                gff.SetFloat(&element, rating, "CR");
                const std::string factionName = factions ? factions->GetFactionName(faction) : std::string();
                gff.SetString(&element, CExoString(factionName.c_str(), static_cast<int>(factionName.size())),
                              "FACTION");
            }
        }
    } else {
        if (nameStrRef == -1)
            gff.SetString(&element, Narrow(node->Text()), "DELETE_ME");
        else
            gff.SetDword(&element, static_cast<uint32_t>(nameStrRef), "STRREF");
        // Categories read without an ID have no entry, and so none is written for them.
        if (const PaletteCategoryEntry* entry = FindCategoryEntry(node)) gff.SetByte(&element, entry->Id, "ID");
    }
    // A node without children gets no LIST field at all, which ReadList takes as nothing to read.
    if (node->Count() > 0) {
        CResList list;
        if (!gff.AddList(&list, &element, "LIST")) return;
        for (int i = 0; i < node->Count(); ++i) SavePaletteTree(node->Item(i), gff, progress, factions, list);
    }
}
