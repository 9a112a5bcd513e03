// Blueprint palettes: ITP files (a GFF tree of categories whose leaves name blueprints), the
// nineteen palette indexes, and the loader that fills a tree view from a palette, adds the
// module's own blueprints, finds categories by id and writes a custom palette back.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "palette/palettedata.h"

class CRes;
class CResGFF;
struct CResList;
class TdlgProgress;
class TKRTemplate;
class TTileSet;
class FactionSystem;
namespace plat::ui {
class TTreeNode;
class TTreeView;
}  // namespace plat::ui

inline constexpr uint16_t kPaletteResourceType = 2030;  // itp
inline constexpr uint16_t kTileSetResourceType = 2013;  // set
inline constexpr int32_t kTerrainPalette = 0;
inline constexpr int32_t kFirstStandardPalette = 1;
inline constexpr int32_t kFirstCustomPalette = 10;
inline constexpr int32_t kPaletteCount = 19;
// The category id of a blueprint filed nowhere.
inline constexpr uint8_t kNoCategory = 255;

// One blueprint kind's palettes. The kinds always come in this order: item, creature,
// encounter, door, sound, trigger, waypoint, placeable, store.
struct PaletteKind {
    int32_t StandardIndex;
    int32_t CustomIndex;
    uint16_t ResourceType;
    const char* StandardName;  // the game's standard palette
    const char* CustomName;    // the game's default custom palette; + "cus" names the module's
};
inline constexpr int kPaletteKindCount = 9;
extern const PaletteKind kPaletteKinds[kPaletteKindCount];
// The kind of a palette index 1..18, or of a blueprint resource type; null for others.
const PaletteKind* PaletteKindOfIndex(int32_t index);
const PaletteKind* PaletteKindOfType(int32_t resourceType);

// A new empty blueprint of the kind of the resource type; null for any other type.
std::unique_ptr<TKRTemplate> NewBlueprintOfType(int32_t resourceType);

// PaletteData (palettedata.h) is owned by its node: freed by TKRPaletteLoader::Clear and by
// whoever deletes the node.

struct PaletteCategoryEntry {
    plat::ui::TTreeNode* Node = nullptr;  // not owned
    uint8_t Id = kNoCategory;
};
// The categories of one palette, sorted by id after a load.
using PaletteCategoryList = std::vector<PaletteCategoryEntry>;

// The name StrRef of a node (the talk-table StrRef of its caption, -1 for a literal name) is
// kept in the node's state index.
int32_t NodeNameStrRef(const plat::ui::TTreeNode* node);
PaletteData* NodeData(const plat::ui::TTreeNode* node);
// Frees the node's data (and that of its subtree) and deletes it.
void DeletePaletteNode(plat::ui::TTreeNode* node);

// Deepest nesting of categories read; deeper lists are skipped.
inline constexpr int kMaxPaletteDepth = 32;

class TKRPaletteLoader {
public:
    // Aims the loader at a tree and its category list; every other call acts on them.
    void Init(plat::ui::TTreeView* tree, PaletteCategoryList* categories);

    // Palette 1..18 into the tree. Custom palettes: the module's saved one when `preferModule`
    // and no module resource is given and it exists; with a module resource, the default
    // custom palette plus the module's blueprints of the kind.
    void LoadPalette(int32_t index, CRes* moduleResource, bool preferModule, TdlgProgress* progress);
    void LoadTerrainPalette(const TTileSet& tileSet);
    // Writes the tree as the kind's "<kind>palcus.itp" into the folder; false when not written.
    bool SaveCustomPalette(int32_t index, const CExoString& folder, TdlgProgress* progress);
    void SavePaletteTree(plat::ui::TTreeNode* node, CResGFF& gff, TdlgProgress* progress,
                         const FactionSystem* factions, const CResList& parentList);
    // Deletes empty top-level categories named by StrRef 6733, then sorts the tree by caption.
    void PruneEmptyCategories();
    // Frees every node's data, empties the tree and the category list.
    void Clear();
    plat::ui::TTreeNode* FindCategoryNode(uint8_t id) const;
    const PaletteCategoryEntry* FindCategoryEntry(const plat::ui::TTreeNode* node) const;
    // 255 when the node is not a category with an id.
    uint8_t GetNodeCategoryId(const plat::ui::TTreeNode* node) const;
    // Loads the blueprint for its display name and files it under the category; with
    // `fallBack`, a missing category (other than 253 and 254) files it under the first node.
    plat::ui::TTreeNode* AddBlueprintNode(uint8_t id, int32_t resourceType, bool fallBack, const CResRef& resRef);
    plat::ui::TTreeNode* AddNodeToCategory(uint8_t id, const CExoString& caption, int32_t resourceType,
                                           const CResRef& resRef);
    void ReadPaletteNode(CResGFF& gff, uint32_t structIndex, plat::ui::TTreeNode* parent);
    void AddModuleBlueprints(CRes* moduleResource, TdlgProgress* progress);

    int32_t PaletteIndex() const { return paletteIndex_; }
    int32_t ResourceType() const { return resourceType_; }
    bool Custom() const { return custom_ != 0; }

private:
    void ReadList(CResGFF& gff, uint32_t structIndex, plat::ui::TTreeNode* parent, int depth);
    void ReadNode(CResGFF& gff, uint32_t structIndex, plat::ui::TTreeNode* parent, int depth);
    void ReadDocument(CResGFF& gff);
    void SortCategories();

    PaletteCategoryList* categories_ = nullptr;  // not owned
    plat::ui::TTreeView* target_ = nullptr;      // not owned
    plat::ui::TTreeView* current_ = nullptr;     // not owned
    int32_t paletteIndex_ = 0;
    int32_t resourceType_ = 0;
    int32_t custom_ = 0;
    // The structs on the path of the node being read, against lists that lead back.
    std::vector<uint32_t> path_;
};
