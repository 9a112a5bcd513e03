/*
 * Keeps the inventory of a creature, item, placeable or store page: a paged grid, equipment slots
 * and a list of random resrefs. An entry holds a live item instance or a blueprint resref, and
 * ContainerForm says which one the code looks at. Reading fills the lists from GFF, FindFreeCell
 * finds places for added items, and writing repacks the grid before storing it. The assign
 * functions copy between containers of one form or convert between the two. Items are containers
 * too, so nested work is bounded by static paths and a depth counter that the containers share.
 */
#include "objects/container.h"

#include <algorithm>
#include <map>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "objects/baseitems.h"
#include "objects/item.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

namespace {

constexpr unsigned kWarningIcon = 48;

// The page size and the optional lists of one container kind. A kind without equipment or a random
// list starts with a null pointer there, which the code below tests for.
struct KindSizes {
    uint8_t pages, columns, rows;
    bool equipment, randomList;
};
// Indexed by ContainerKind, so the rows must stay in the order of the kind constants.
// kOwnerFileKinds follows the same order.
constexpr KindSizes kKindSizes[] = {
    {6, 10, 6, true, true},     // creature
    {1, 7, 5, false, false},    // item
    {255, 7, 5, false, true},   // placeable
    {255, 10, 10, false, false} // store page
};
constexpr const char* kOwnerFileKinds[] = {"UTC", "UTI", "UTP", "UTM"};

// Without a resource manager each resource counts as missing.
bool Exists(const CResRef& resRef, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(resRef, type); }

// Copying and converting accept either resource type, while ReadBlueprintLists asks for a UTI
// alone when it reads a grid item.
bool BlueprintExists(const CResRef& resRef) {
    return Exists(resRef, TKRContainer::kTypeUti) || Exists(resRef, TKRContainer::kTypeBti);
}

// The slot a struct id of "Equip_ItemList" names, -1 for any id that is not a slot bit.
int SlotOfStructId(uint32_t id) {
    // The id must be exactly one bit: 1 gives slot 0, while 0 and 3 match no slot and fall through
    // to -1.
    for (int slot = 0; slot <= TKRContainer::kLastStoredSlot; ++slot)
        if (id == (1u << slot)) return slot;
    return -1;
}

// Structs of one document on the current descent of the nested-inventory readers, so that a
// list element pointing back at an enclosing struct is skipped instead of read for ever.
std::vector<std::pair<const CResGFF*, uint32_t>>& ReadPath() {
    static std::vector<std::pair<const CResGFF*, uint32_t>> path;
    return path;
}

// Keeps a struct on the path for as long as the object lives, so an early return leaves the path
// balanced too. TooDeep counts the struct just pushed, so kMaxNesting levels are read and the next
// one is refused.
class ReadDescent {
public:
    ReadDescent(const CResGFF& gff, const CResStruct& structure) : gff_(&gff) {
        ReadPath().emplace_back(gff_, structure.m_nStructIndex);
    }
    ~ReadDescent() { ReadPath().pop_back(); }
    bool TooDeep() const { return ReadPath().size() > static_cast<size_t>(TKRContainer::kMaxNesting); }
    // The document is part of the key because a struct index is only unique within one GFF: index
    // 7 of another document is no match.
    bool OnPath(const CResStruct& element) const {
        return std::find(ReadPath().begin(), ReadPath().end(), std::make_pair(gff_, element.m_nStructIndex)) !=
               ReadPath().end();
    }

private:
    const CResGFF* gff_;
};

// Blueprints being turned into items or collected, outermost first: a blueprint that holds
// itself is not opened again inside itself.
std::vector<CResRef>& BlueprintPath() {
    static std::vector<CResRef> path;
    return path;
}

// Refused has to be asked before the object is made, since afterwards the resref is on the path
// itself and would be refused at once. It compares with >= because the new blueprint is not pushed
// yet, whereas ReadDescent pushes first and compares with >.
class BlueprintDescent {
public:
    explicit BlueprintDescent(const CResRef& resRef) { BlueprintPath().push_back(resRef); }
    ~BlueprintDescent() { BlueprintPath().pop_back(); }
    static bool Refused(const CResRef& resRef) {
        const auto& path = BlueprintPath();
        return path.size() >= static_cast<size_t>(TKRContainer::kMaxNesting) ||
               std::find(path.begin(), path.end(), resRef) != path.end();
    }
};

// Counts the CopyInstance calls now running, over all containers. CopyEntries and
// CopyInstancesClearingFlags stop copying placed items once it reaches kMaxNesting.
int& CopyDepth() {
    static int depth = 0;
    return depth;
}

// An absent field counts as 0, so the found result is not looked at. Kinds other than creature and
// store page have no flags and give 0.
uint8_t ReadFlags(CResGFF& gff, const CResStruct& element, uint8_t kind) {
    bool found = false;
    uint8_t flags = 0;
    if (kind == TKRContainer::kCreature) {
        if (gff.GetByte(&element, "Dropable", found, 0) != 0) flags |= kInventoryDropable;
        if (gff.GetByte(&element, "Pickpocketable", found, 0) != 0) flags |= kInventoryPickpocketable;
    } else if (kind == TKRContainer::kStorePage) {
        if (gff.GetByte(&element, "Infinite", found, 0) != 0) flags |= kInventoryInfinite;
    }
    return flags;
}

// Only flags that are set are written. ReadFlags takes a missing field as 0, so a cleared flag
// survives a save and load, provided the field names stay the same in both.
void WriteFlags(CResGFF& gff, const CResStruct& element, uint8_t kind, uint8_t flags) {
    if (kind == TKRContainer::kCreature) {
        if (flags & kInventoryDropable) gff.SetByte(&element, 1, "Dropable");
        if (flags & kInventoryPickpocketable) gff.SetByte(&element, 1, "Pickpocketable");
    } else if (kind == TKRContainer::kStorePage) {
        if (flags & kInventoryInfinite) gff.SetByte(&element, 1, "Infinite");
    }
}

// The signed position keeps its bits in the unsigned word: -1 is stored as 65535, and the cast in
// ReadEntryLists turns it back into -1. The labels, with their differing case, must match the ones
// read there.
void WritePosition(CResGFF& gff, const CResStruct& element, const KRInventoryObjectRef& entry) {
    gff.SetWord(&element, static_cast<uint16_t>(entry.x), "Repos_PosX");
    gff.SetWord(&element, static_cast<uint16_t>(entry.y), "Repos_Posy");
}

// The size of a grid entry's item; a blueprint that does not load counts as 1 x 1.
void EntrySize(const KRInventoryObjectRef& entry, int32_t form, int& width, int& height) {
    // Set before anything is looked up, so an entry without an instance or a resref still takes
    // one cell.
    width = height = 1;
    if (form == TKRContainer::kPlacedForm) {
        if (entry.Instance) GetItemInventorySize(entry.Instance.get(), width, height);
    } else if (entry.ResRef) {
        // Entries do not store their size, so the blueprint is loaded each time one is measured,
        // which MarkPage does for each entry on its page.
        TKRItemTemplate blueprint;
        const CExoString name = entry.ResRef->CopyToString();
        if (blueprint.Load(name.Text(), -1)) GetItemInventorySize(&blueprint, width, height);
    }
}

std::unique_ptr<TKRItemInstance> InstanceFromBlueprint(const CResRef& resRef) {
    // Null means the blueprint is already open further out or the nesting limit is reached. The
    // callers then skip the entry.
    if (BlueprintDescent::Refused(resRef)) return nullptr;
    // Stays on the path until the instance is built, so that blueprints opened while its
    // constructor runs are checked against this one.
    BlueprintDescent descent(resRef);
    TKRItemTemplate blueprint;
    const CExoString name = resRef.CopyToString();
    blueprint.Load(name.Text(), -1);
    return std::make_unique<TKRItemInstance>(nullptr, &blueprint);
}

// A copy of a placed item with its contents, nested no deeper than the limit.
std::unique_ptr<TKRItemInstance> CopyInstance(const TKRItemInstance& source) {
    ++CopyDepth();
    auto copy = std::make_unique<TKRItemInstance>(source);
    --CopyDepth();
    return copy;
}

}  // namespace

// Defined here, where TKRItemInstance is a complete type, because the owning pointer in the entry
// needs the full type to delete it.
KRInventoryObjectRef::KRInventoryObjectRef() = default;
KRInventoryObjectRef::~KRInventoryObjectRef() = default;

// Gives the size in cells, 1 x 1 when there is no item, no base item table or no row for its base
// item. The result is at least 1 each way, which the loops of FindFreeCell rely on.
void GetItemInventorySize(const TKRItem* item, int& width, int& height) {
    width = height = 1;
    const CKRBaseItem* row = item && g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(item->BaseItem) : nullptr;
    if (!row) return;
    // A zero size would let the search leave the grid; such an item takes one cell.
    width = std::max<int>(1, row->InvSlotWidth);
    height = std::max<int>(1, row->InvSlotHeight);
}

// A kind outside the table gets no lists, and the functions that add items then return false. Each
// nonzero form is stored as 1.
TKRContainer::TKRContainer(uint8_t kind, int32_t form) : ContainerKind(kind), ContainerForm(form != 0 ? 1 : 0) {
    if (kind >= std::size(kKindSizes)) return;
    const KindSizes& sizes = kKindSizes[kind];
    PageCount = sizes.pages;
    Columns = sizes.columns;
    Rows = sizes.rows;
    Items = std::make_unique<InventoryEntryList>();
    // One null entry per slot from the start. The index is the slot number, so gaps in this list
    // must stay in place.
    if (sizes.equipment) Equipment = std::make_unique<InventoryEntryList>(kEquipmentSlots);
    if (sizes.randomList) RandomList = std::make_unique<std::vector<CResRef>>();
}

TKRContainer::~TKRContainer() = default;

void TKRContainer::ClearItems() {
    if (Items) Items->clear();
}

// Empties the slots but keeps their number, as an entry's index is its slot.
void TKRContainer::ClearEquipment() {
    if (!Equipment) return;
    for (auto& slot : *Equipment) slot.reset();
}

void TKRContainer::ClearResRefs() {
    if (RandomList) RandomList->clear();
}

// Marks the taken cells of one page. Entry rows count through the pages: with 6 rows a page, page
// 2 starts at row 12, and an entry at y 13 lies on row 1 of that page. An entry belongs to the
// page of its top row and is not carried over to the next.
void TKRContainer::MarkPage(int page, std::vector<uint8_t>& grid, int32_t form) const {
    // The buffer is reused for each page and FindFreeCell adds marks of its own, so the old marks
    // must go first.
    std::fill(grid.begin(), grid.end(), 0);
    if (!Items) return;
    const int first = page * Rows;
    for (const auto& entry : *Items) {
        if (!entry || entry->y < first || entry->y >= first + Rows) continue;
        int width = 1, height = 1;
        EntrySize(*entry, form, width, height);
        // Only the cells inside the page are marked, whatever the stored rectangle.
        const int top = entry->y - first;
        for (int r = std::max(0, top); r < std::min<int>(Rows, top + height); ++r)
            for (int c = std::max<int>(0, entry->x); c < std::min<int>(Columns, entry->x + width); ++c)
                grid[static_cast<size_t>(r) * Columns + c] = 1;
    }
}

// Searches page by page, row by row and then column by column for a free rectangle of the item's
// size. On failure x and y keep their values and a message box tells the user, except for a null
// item, which fails silently.
bool TKRContainer::FindFreeCell(const TKRItem* item, int16_t& x, int32_t form, int16_t& y) {
    if (!item) return false;
    int w = 1, h = 1;
    GetItemInventorySize(item, w, h);
    std::vector<uint8_t> grid(static_cast<size_t>(Columns) * Rows);
    auto taken = [&](int r, int c) -> uint8_t& { return grid[static_cast<size_t>(r) * Columns + c]; };
    for (int page = 0; page < PageCount; ++page) {
        MarkPage(page, grid, form);
        // Only starts from which the whole item fits on the page are tried: on 6 rows an item 3
        // high may start at rows 0 to 3. An item larger than the page has no such start and ends
        // in the message below.
        for (int r = 0; r + h - 1 < Rows; ++r) {
            for (int c = 0; c + w - 1 < Columns; ++c) {
                if (taken(r, c)) continue;
                int takenRow = -1;
                // Checked from the bottom row up, so takenRow is the row furthest down in the
                // rectangle that has a taken cell, counted from its top. It stays -1 when the
                // rectangle is free.
                for (int i = h - 1; i >= 0 && takenRow < 0; --i)
                    for (int j = w - 1; j >= 0; --j)
                        if (taken(r + i, c + j)) {
                            takenRow = i;
                            break;
                        }
                if (takenRow < 0) {
                    // Positions are 16-bit, so pages past row 255 keep their own rows.
                    x = static_cast<int16_t>(c);
                    // With 6 rows a page, row 2 of page 1 gives y = 1 * 6 + 2 = 8. MarkPage
                    // subtracts the page's first row again.
                    y = static_cast<int16_t>(page * Rows + r);
                    return true;
                }
                // The rows above the taken one cannot start this item either: mark them.
                for (int i = 0; i < takenRow; ++i)
                    for (int j = 0; j < w; ++j) taken(r + i, c + j) = 1;
            }
        }
    }
    ShowAppMessageBoxHidePreview(GetTlkString(kNoCellText).Text(), GetTlkString(kNoCellCaption).Text(), 0);
    return false;
}

// Takes ownership of the item only when it returns true. On false the caller still owns it, and
// since the cell is searched for first, the item has not left the scene either.
bool TKRContainer::AddItemInstance(TKRBase* object) {
    TKRItemInstance* item = object ? object->AsItem() : nullptr;
    if (!item || !Items) return false;
    int16_t x = -1, y = -1;
    if (!FindFreeCell(item, x, kPlacedForm, y)) return false;
    item->LeaveScene();
    item->SetPosition(-1.0f, -1.0f, -1.0f);
    auto entry = std::make_unique<KRInventoryObjectRef>();
    entry->x = x;
    entry->y = y;
    entry->Instance.reset(item);
    Items->push_back(std::move(entry));
    return true;
}

// The resref is passed by value, so it is destroyed with the call when no cell is found. The
// blueprint is loaded just to measure it; the entry keeps only the resref.
bool TKRContainer::AddItemByResRef(std::unique_ptr<CResRef> resRef) {
    if (!resRef || !Items) return false;
    TKRItemTemplate blueprint;
    const CExoString name = resRef->CopyToString();
    blueprint.Load(name.Text(), -1);
    int16_t x = -1, y = -1;
    if (!FindFreeCell(&blueprint, x, ContainerForm, y)) return false;
    auto entry = std::make_unique<KRInventoryObjectRef>();
    entry->x = x;
    entry->y = y;
    entry->ResRef = std::move(resRef);
    Items->push_back(std::move(entry));
    return true;
}

// Moves from the entry only on success. On false the caller still holds it, which RepackItems
// needs in order to keep entries that found no cell.
bool TKRContainer::AddEntry(std::unique_ptr<KRInventoryObjectRef>& entry, int32_t form) {
    if (!entry || !Items) return false;
    int16_t x = -1, y = -1;
    // A placed entry without an instance fails here without a message, since FindFreeCell returns
    // at once for a null item.
    if (form == kPlacedForm) {
        if (!FindFreeCell(entry->Instance.get(), x, form, y)) return false;
    } else {
        if (!entry->ResRef) return false;
        TKRItemTemplate blueprint;
        const CExoString name = entry->ResRef->CopyToString();
        if (!blueprint.Load(name.Text(), -1)) return false;
        if (!FindFreeCell(&blueprint, x, form, y)) return false;
    }
    entry->x = x;
    entry->y = y;
    Items->push_back(std::move(entry));
    return true;
}

// Places the entries anew in list order, as if they were added one by one to an empty container,
// so positions read from a file may change. Null entries are dropped.
void TKRContainer::RepackItems() {
    if (!Items) return;
    // The entries must leave the list before the first search, or MarkPage would count their old
    // positions as taken.
    InventoryEntryList old = std::move(*Items);
    Items->clear();
    // Held back until the other entries are placed, because their old rectangles would otherwise
    // block cells during the search.
    InventoryEntryList unplaced;
    for (auto& entry : old) {
        if (!entry) continue;
        if (!AddEntry(entry, ContainerForm)) unplaced.push_back(std::move(entry));
    }
    // An entry without a cell (an over-full container, or an item that grew) keeps its stored
    // position rather than being dropped.
    for (auto& entry : unplaced) Items->push_back(std::move(entry));
}

// Here n counts the matching entries from 0: with n = 1 the second entry of that resref goes and
// the first stays. The remaining entries keep their positions, as nothing is repacked.
bool TKRContainer::RemoveItemByResRef(const CResRef& resRef, int n) {
    if (ContainerForm != kBlueprintForm || !Items) return false;
    int seen = 0;
    for (auto it = Items->begin(); it != Items->end(); ++it) {
        if (!*it || !(*it)->ResRef || !(*(*it)->ResRef == resRef)) continue;
        if (seen++ == n) {
            // The iterator is invalid after this, so the loop has to end here.
            Items->erase(it);
            return true;
        }
    }
    return false;
}

// Notes the order and positions of the entries, with a null place for a null entry. RestoreLayout
// uses the addresses as keys and does not follow them, so an entry removed in between is simply
// not found.
InventoryLayout TKRContainer::SaveLayout() const {
    InventoryLayout layout;
    if (!Items) return layout;
    for (const auto& entry : *Items)
        layout.places.push_back({entry.get(), entry ? entry->x : int16_t(-1), entry ? entry->y : int16_t(-1)});
    return layout;
}

// Puts back what SaveLayout noted, for instance after a save has repacked the grid. Null gaps come
// from the layout, entries removed since are passed over, and entries added since go to the end
// with their current positions.
void TKRContainer::RestoreLayout(const InventoryLayout& layout) {
    if (!Items) return;
    std::map<const KRInventoryObjectRef*, std::unique_ptr<KRInventoryObjectRef>> byAddress;
    InventoryEntryList restored;
    for (auto& entry : *Items)
        if (entry) byAddress[entry.get()] = std::move(entry);
    for (const InventoryLayout::Place& place : layout.places) {
        if (!place.entry) {
            restored.push_back(nullptr);
            continue;
        }
        auto found = byAddress.find(place.entry);
        if (found == byAddress.end()) continue;
        found->second->x = place.x;
        found->second->y = place.y;
        restored.push_back(std::move(found->second));
        // Taken out of the map so that what remains after the loop is just the entries the layout
        // does not know.
        byAddress.erase(found);
    }
    // The map is sorted by address, so these follow in address order and not in the order they
    // were added.
    for (auto& rest : byAddress) restored.push_back(std::move(rest.second));
    *Items = std::move(restored);
}

namespace {

// Reads "ItemList" (into the grid list, with positions and flags) and "Equip_ItemList" (into
// the slot its struct id names). `make` gives an element's entry, or null to skip it.
template <typename Make>
void ReadEntryLists(TKRContainer& container, CResGFF& gff, const CResStruct& structure, Make make) {
    bool found = false;
    CResList list;
    // Elements are added to the entries already in the list, so a reload has to clear it first.
    if (container.Items && gff.GetList(&list, &structure, "ItemList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff.GetListElement(&element, &list, i)) continue;
            std::unique_ptr<KRInventoryObjectRef> entry = make(element, false);
            if (!entry) continue;
            entry->x = static_cast<int16_t>(gff.GetWord(&element, "Repos_PosX", found, 0));
            entry->y = static_cast<int16_t>(gff.GetWord(&element, "Repos_Posy", found, 0));
            entry->flags = ReadFlags(gff, element, container.ContainerKind);
            container.Items->push_back(std::move(entry));
        }
    }
    if (gff.GetList(&list, &structure, "Equip_ItemList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff.GetListElement(&element, &list, i)) continue;
            const int slot = SlotOfStructId(gff.GetStructID(&element));
            // Tested before make, so an element that names no slot builds no item. When two
            // elements name the same slot, the later one replaces the earlier.
            if (slot < 0 || !container.Equipment) continue;
            std::unique_ptr<KRInventoryObjectRef> entry = make(element, true);
            if (!entry) continue;
            entry->flags = ReadFlags(gff, element, container.ContainerKind);
            (*container.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
        }
    }
}

}  // namespace

// Stores resrefs without opening the blueprints. The owner's resref serves only the message about
// a missing item.
void TKRContainer::ReadBlueprintLists(CResGFF& gff, const CResStruct& structure, const CResRef& ownerResRef) {
    ReadEntryLists(*this, gff, structure, [&](CResStruct& element, bool equipped) {
        std::unique_ptr<KRInventoryObjectRef> entry;
        bool found = false;
        const CResRef resRef = gff.GetResRef(&element, equipped ? "EquippedRes" : "InventoryRes", found);
        // An element without the field is skipped silently, while a grid element naming a missing
        // item is skipped with a warning.
        if (!found) return entry;
        // Equipped resrefs are taken without a test.
        if (!equipped && !Exists(resRef, kTypeUti)) {
            const char* ownerKind = ContainerKind < std::size(kOwnerFileKinds) ? kOwnerFileKinds[ContainerKind] : "";
            const CExoString text = FormatTlkString(kMissingItemText, resRef.CopyToString(), "UTI",
                                                    ownerResRef.CopyToString(), ownerKind);
            ShowAppMessageBoxHidePreview(text.Text(), GetTlkString(kMissingItemCaption).Text(), kWarningIcon);
            return entry;
        }
        entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(resRef);
        return entry;
    });
}

// The descent stays in force while each LoadGIT below runs, so an item that reads its own contents
// through this function is checked against the structs that enclose it.
void TKRContainer::ReadInstanceLists(CResGFF& gff, const CResStruct& structure) {
    ReadDescent descent(gff, structure);
    if (descent.TooDeep()) return;
    ReadEntryLists(*this, gff, structure, [&](CResStruct& element, bool) {
        std::unique_ptr<KRInventoryObjectRef> entry;
        if (descent.OnPath(element)) return entry;
        entry = std::make_unique<KRInventoryObjectRef>();
        entry->Instance = std::make_unique<TKRItemInstance>(nullptr);
        entry->Instance->LoadGIT(&gff, &element, nullptr, nullptr);
        return entry;
    });
}

// Resrefs are taken without a test and added to those already present; one whose resource is
// missing stays in the list, unlike in the blueprint "ItemList".
void TKRContainer::ReadRandomList(CResGFF& gff, const CResStruct& structure) {
    CResList list;
    if (!RandomList || !gff.GetList(&list, &structure, "RandomList")) return;
    bool found = false;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        const CResRef resRef = gff.GetResRef(&element, "RandomResRef", found);
        if (found) RandomList->push_back(resRef);
    }
}

namespace {

// Writes "ItemList" (repacked first) and "Equip_ItemList" with the entries `has` accepts, each
// element's own fields written by `write`; equipment elements carry no grid position.
template <typename Has, typename Write>
void WriteEntryLists(TKRContainer& container, CResGFF& gff, const CResStruct& structure, Has has, Write write) {
    CResList list;
    if (container.HasEntries()) {
        // Saving therefore changes the positions in memory as well as in the file. A caller that
        // wants the old ones back calls SaveLayout before and RestoreLayout after.
        container.RepackItems();
        if (gff.AddList(&list, &structure, "ItemList")) {
            for (size_t i = 0; i < container.Items->size(); ++i) {
                const KRInventoryObjectRef* entry = (*container.Items)[i].get();
                if (!entry || !has(*entry)) continue;
                CResStruct element;
                // The struct id is the list index, so skipped entries leave gaps in the ids.
                // ReadEntryLists does not look at the ids of this list.
                if (!gff.AddListElement(&element, &list, static_cast<uint32_t>(i))) continue;
                write(element, *entry, false);
                WritePosition(gff, element, *entry);
                WriteFlags(gff, element, container.ContainerKind, entry->flags);
            }
        }
    }
    // The list is added even when no slot holds anything.
    if (container.Equipment && gff.AddList(&list, &structure, "Equip_ItemList")) {
        // Slots past the last stored one have no struct id; they stay in memory only.
        const int slots = static_cast<int>(container.Equipment->size());
        for (int slot = 0; slot <= TKRContainer::kLastStoredSlot && slot < slots; ++slot) {
            const KRInventoryObjectRef* entry = (*container.Equipment)[static_cast<size_t>(slot)].get();
            if (!entry || !has(*entry)) continue;
            CResStruct element;
            // The inverse of SlotOfStructId: slot 0 is written with id 1 and slot 1 with id 2. The
            // id is the only record of the slot.
            if (!gff.AddListElement(&element, &list, 1u << slot)) continue;
            write(element, *entry, true);
            WriteFlags(gff, element, container.ContainerKind, entry->flags);
        }
    }
}

}  // namespace

// Entries that hold just a resref are left out. Each item writes its own fields into the list
// element.
void TKRContainer::WriteInstanceLists(CResGFF& gff, const CResStruct& structure) {
    WriteEntryLists(
        *this, gff, structure, [](const KRInventoryObjectRef& entry) { return entry.Instance != nullptr; },
        [&gff](CResStruct& element, const KRInventoryObjectRef& entry, bool) {
            entry.Instance->SaveGIT(&gff, &element, nullptr, nullptr);
        });
}

// Entries without a resref are left out. The field name depends on the list and must match what
// ReadBlueprintLists asks for.
void TKRContainer::WriteBlueprintLists(CResGFF& gff, const CResStruct& structure) {
    WriteEntryLists(
        *this, gff, structure, [](const KRInventoryObjectRef& entry) { return entry.ResRef != nullptr; },
        [&gff](CResStruct& element, const KRInventoryObjectRef& entry, bool equipped) {
            gff.SetResRef(&element, *entry.ResRef, equipped ? "EquippedRes" : "InventoryRes");
        });
}

// An empty list writes no field, which ReadRandomList takes as no resrefs.
void TKRContainer::WriteRandomList(CResGFF& gff, const CResStruct& structure) const {
    if (!RandomList || RandomList->empty()) return;
    CResList list;
    if (!gff.AddList(&list, &structure, "RandomList")) return;
    for (size_t i = 0; i < RandomList->size(); ++i) {
        CResStruct element;
        if (gff.AddListElement(&element, &list, static_cast<uint32_t>(i)))
            gff.SetResRef(&element, (*RandomList)[i], "RandomResRef");
    }
}

// Takes over the page size and the kind as well, so that the positions Assign copies next belong
// to the same grid.
void TKRContainer::AssignRandomList(const TKRContainer& other) {
    PageCount = other.PageCount;
    Columns = other.Columns;
    Rows = other.Rows;
    ContainerKind = other.ContainerKind;
    if (!other.RandomList) {
        ClearResRefs();
        return;
    }
    if (!RandomList) RandomList = std::make_unique<std::vector<CResRef>>();
    *RandomList = *other.RandomList;
}

// The other container must not be this one, since a vector cannot insert a range of its own
// elements.
void TKRContainer::AppendResRefs(const TKRContainer& other) {
    if (!other.RandomList) return;
    if (!RandomList) RandomList = std::make_unique<std::vector<CResRef>>();
    RandomList->insert(RandomList->end(), other.RandomList->begin(), other.RandomList->end());
}

// Copies the side of each entry that this container's form uses. Blueprint entries whose resource
// no longer exists are left out, and so are placed entries once the copy depth reaches the limit.
void TKRContainer::CopyEntries(const InventoryEntryList& from, InventoryEntryList& to, bool keepSlots) const {
    for (size_t i = 0; i < from.size(); ++i) {
        const KRInventoryObjectRef* source = from[i].get();
        std::unique_ptr<KRInventoryObjectRef> entry;
        if (source && ContainerForm == kPlacedForm && source->Instance) {
            if (CopyDepth() < kMaxNesting) {
                entry = std::make_unique<KRInventoryObjectRef>();
                entry->Instance = CopyInstance(*source->Instance);
            }
        } else if (source && ContainerForm == kBlueprintForm && source->ResRef && BlueprintExists(*source->ResRef)) {
            entry = std::make_unique<KRInventoryObjectRef>();
            entry->ResRef = std::make_unique<CResRef>(*source->ResRef);
        }
        if (entry) {
            entry->x = source->x;
            entry->y = source->y;
            entry->flags = source->flags;
        }
        // Equipment stores the null too, which keeps the slot numbers right, while the grid list
        // just leaves out what was not copied. With keepSlots the target must already be at least
        // as long as the source.
        if (keepSlots) to[i] = std::move(entry);
        else if (entry) to.push_back(std::move(entry));
    }
}

void TKRContainer::Assign(const TKRContainer& other) {
    // Without this test the clearing below would empty the source before it is copied.
    if (&other == this) return;
    AssignRandomList(other);
    ClearItems();
    ClearEquipment();
    // Has to come before CopyEntries, which reads this container's own form to choose between
    // instance and resref.
    ContainerForm = other.ContainerForm;
    if (other.Items) {
        if (!Items) Items = std::make_unique<InventoryEntryList>();
        CopyEntries(*other.Items, *Items, false);
    }
    if (!other.Equipment) {
        Equipment.reset();
    } else {
        if (!Equipment) Equipment = std::make_unique<InventoryEntryList>(kEquipmentSlots);
        // CopyEntries writes by index, so the list must first be as long as the source. It does
        // not shrink: extra slots stay and are already empty.
        Equipment->resize(std::max(Equipment->size(), other.Equipment->size()));
        CopyEntries(*other.Equipment, *Equipment, true);
    }
}

// Adds copies behind the present entries without clearing them. Positions are kept, but flags are
// not taken over, and equipment is not copied.
void TKRContainer::CopyInstancesClearingFlags(const TKRContainer& source) {
    if (!source.Items) return;
    if (!Items) Items = std::make_unique<InventoryEntryList>();
    if (CopyDepth() >= kMaxNesting) return;
    for (const auto& from : *source.Items) {
        if (!from || !from->Instance) continue;
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->x = from->x;
        entry->y = from->y;
        entry->Instance = CopyInstance(*from->Instance);
        Items->push_back(std::move(entry));
    }
}

// Turns placed items back into resrefs. Only TemplateResRef is kept, so changes made to a placed
// item or its contents do not reach this list.
void TKRContainer::AssignFromInstances(const TKRContainer& other) {
    if (ContainerForm != kBlueprintForm || other.ContainerForm != kPlacedForm) return;
    ClearItems();
    ClearEquipment();
    auto convert = [](const InventoryEntryList& from, InventoryEntryList& to) {
        to.clear();
        for (const auto& source : from) {
            // A null stays a null, because in the equipment list the index is the slot.
            if (!source) {
                to.push_back(nullptr);
                continue;
            }
            auto entry = std::make_unique<KRInventoryObjectRef>();
            entry->x = source->x;
            entry->y = source->y;
            entry->flags = source->flags;
            if (source->Instance) entry->ResRef = std::make_unique<CResRef>(source->Instance->TemplateResRef);
            to.push_back(std::move(entry));
        }
    };
    if (other.Items) {
        if (!Items) Items = std::make_unique<InventoryEntryList>();
        convert(*other.Items, *Items);
    } else {
        Items.reset();
    }
    if (other.Equipment) {
        if (!Equipment) Equipment = std::make_unique<InventoryEntryList>();
        convert(*other.Equipment, *Equipment);
    } else {
        Equipment.reset();
    }
}

// Copies between equal forms and turns blueprints into placed items. The reverse conversion
// changes nothing here; AssignFromInstances does that. Containers of different kinds are left
// alone.
void TKRContainer::AssignContents(const TKRContainer& other) {
    if (ContainerKind != other.ContainerKind) return;
    if (ContainerForm == other.ContainerForm) {
        Assign(other);
    } else if (ContainerForm == kPlacedForm && other.ContainerForm == kBlueprintForm) {
        // AssignFromBlueprint fills only the grid and the equipment, so the random list and page
        // size are copied here.
        AssignRandomList(other);
        AssignFromBlueprint(other);
    }
}

void TKRContainer::AssignFromBlueprint(const TKRContainer& other) {
    if (ContainerForm != kPlacedForm || other.ContainerForm != kBlueprintForm) return;
    ClearItems();
    ClearEquipment();
    if (other.Items) {
        if (!Items) Items = std::make_unique<InventoryEntryList>();
        LoadInstancesFromResRefs(other);
    } else {
        // No list in the source means no list here, whereas Assign only empties an existing one.
        Items.reset();
    }
    if (other.Equipment) {
        if (!Equipment) Equipment = std::make_unique<InventoryEntryList>(kEquipmentSlots);
        LoadEquipmentFromResRefs(other);
    } else {
        Equipment.reset();
    }
}

// Builds an item from each resref at its stored position, without searching for a cell. A missing
// blueprint is reported and skipped; one refused because of nesting is skipped without a message.
void TKRContainer::LoadInstancesFromResRefs(const TKRContainer& source) {
    if (!source.Items) return;
    if (!Items) Items = std::make_unique<InventoryEntryList>();
    for (const auto& from : *source.Items) {
        if (!from || !from->ResRef) continue;
        if (!BlueprintExists(*from->ResRef)) {
            ShowMissingBlueprintWarning(from->ResRef->CopyToString(), kTypeUti);
            continue;
        }
        std::unique_ptr<TKRItemInstance> instance = InstanceFromBlueprint(*from->ResRef);
        if (!instance) continue;
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->x = from->x;
        entry->y = from->y;
        entry->flags = from->flags;
        entry->Instance = std::move(instance);
        Items->push_back(std::move(entry));
    }
}

void TKRContainer::LoadEquipmentFromResRefs(const TKRContainer& source) {
    if (!source.Equipment) return;
    if (!Equipment) Equipment = std::make_unique<InventoryEntryList>(kEquipmentSlots);
    if (Equipment->size() < source.Equipment->size()) Equipment->resize(source.Equipment->size());
    for (size_t slot = 0; slot < source.Equipment->size(); ++slot) {
        const KRInventoryObjectRef* from = (*source.Equipment)[slot].get();
        // A source slot without a resref leaves the slot here as it was.
        if (!from || !from->ResRef) continue;
        (*Equipment)[slot].reset();
        // The slot was emptied first, so a missing blueprint leaves it empty instead of holding
        // the old item. Unlike for grid items, no warning is shown.
        if (!BlueprintExists(*from->ResRef)) continue;
        std::unique_ptr<TKRItemInstance> instance = InstanceFromBlueprint(*from->ResRef);
        if (!instance) continue;
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->flags = from->flags;
        entry->Instance = std::move(instance);
        (*Equipment)[slot] = std::move(entry);
    }
}

void TKRContainer::CollectItems(std::vector<CollectedItem>& out) const { CollectInto(out, 0); }

// Lists the contents before the item that holds them, and the grid before the equipment: a bag
// holding a ring gives the ring, then the bag.
void TKRContainer::CollectInto(std::vector<CollectedItem>& out, int depth) const {
    if (depth >= kMaxNesting) return;
    for (const InventoryEntryList* list : {Items.get(), Equipment.get()}) {
        if (!list) continue;
        for (const auto& entry : *list) {
            if (!entry) continue;
            if (ContainerForm == kPlacedForm) {
                if (!entry->Instance) continue;
                static_cast<const TKRContainer&>(*entry->Instance).CollectInto(out, depth + 1);
                // The entry still owns the item, so the collected pointer is valid only while its
                // container keeps that entry.
                out.push_back({entry->Instance.get(), CResRef()});
            } else {
                if (!entry->ResRef) continue;
                // A blueprint that is refused here is still listed below; only its contents are
                // not collected.
                if (!BlueprintDescent::Refused(*entry->ResRef)) {
                    BlueprintDescent descent(*entry->ResRef);
                    TKRItemTemplate blueprint;
                    const CExoString name = entry->ResRef->CopyToString();
                    if (blueprint.Load(name.Text(), -1)) static_cast<const TKRContainer&>(blueprint).CollectInto(out, depth + 1);
                }
                out.push_back({nullptr, *entry->ResRef});
            }
        }
    }
}

// Order and duplicates count, and a missing list differs from an empty one.
bool TKRContainer::EqualResRefLists(const std::vector<CResRef>* a, const std::vector<CResRef>* b) {
    if (!a && !b) return true;
    if (!a || !b || a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if (!((*a)[i] == (*b)[i])) return false;
    return true;
}

namespace {

// A placed entry against a blueprint entry: the blueprint, given the placed item's comment and
// resource type, must equal the placed item with its contents. The placed item computed its cost
// as it loaded; the blueprint's stored cost may be an older result, so it is computed too.
bool PlacedEqualsBlueprint(const KRInventoryObjectRef& placed, const KRInventoryObjectRef& blueprintEntry) {
    // Two entries that both lack their item match; if only one lacks it, they differ.
    if (!placed.Instance || !blueprintEntry.ResRef) return !placed.Instance && !blueprintEntry.ResRef;
    // The changes below are made to this local object, so the stored blueprint keeps its cost,
    // comment and resource type.
    TKRItemTemplate blueprint;
    const CExoString name = blueprintEntry.ResRef->CopyToString();
    blueprint.Load(name.Text(), -1);
    blueprint.CalculateCost();
    blueprint.Comment = placed.Instance->Comment;
    blueprint.ResourceType = placed.Instance->ResourceType;
    return placed.Instance->EqualsWithInventory(blueprint);
}

}  // namespace

// Compares index by index, so the same items in another order are unequal. Within one form the
// positions and flags count as well; between the two forms only the items do.
bool TKRContainer::EqualEntryLists(const InventoryEntryList* list, int32_t form, int32_t otherForm,
                                   const InventoryEntryList* otherList) {
    if (!list && !otherList) return true;
    if (!list || !otherList) return false;
    if (list->empty()) return otherList->empty();
    if (list->size() != otherList->size()) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const KRInventoryObjectRef* a = (*list)[i].get();
        const KRInventoryObjectRef* b = (*otherList)[i].get();
        if (!a || !b) continue;
        if (form == kPlacedForm && otherForm == kPlacedForm) {
            if (a->x != b->x || a->y != b->y || a->flags != b->flags) return false;
            if (!a->Instance || !b->Instance) {
                // At least one of the two is null here, so the pointers are equal only when both
                // are.
                if (a->Instance != b->Instance) return false;
                continue;
            }
            if (!a->Instance->EqualsWithInventory(*b->Instance)) return false;
        } else if (form == kBlueprintForm && otherForm == kBlueprintForm) {
            if (a->x != b->x || a->y != b->y || a->flags != b->flags) return false;
            if (!a->ResRef || !b->ResRef) {
                if (a->ResRef || b->ResRef) return false;
                continue;
            }
            if (!(*a->ResRef == *b->ResRef)) return false;
        } else if (form == kPlacedForm) {
            if (!PlacedEqualsBlueprint(*a, *b)) return false;
        } else {
            // The placed entry goes first whichever list it comes from, because
            // PlacedEqualsBlueprint treats its arguments differently.
            if (!PlacedEqualsBlueprint(*b, *a)) return false;
        }
    }
    return true;
}

// The forms themselves are not compared, so a placed container can equal a blueprint one. The
// plain numbers are tested first, since comparing entries across forms loads a blueprint for each
// pair.
bool TKRContainer::Equals(const TKRContainer& other) const {
    if (Rows != other.Rows || PageCount != other.PageCount || ContainerKind != other.ContainerKind ||
        Columns != other.Columns)
        return false;
    if (!EqualResRefLists(RandomList.get(), other.RandomList.get())) return false;
    if (!EqualEntryLists(Equipment.get(), ContainerForm, other.ContainerForm, other.Equipment.get())) return false;
    return EqualEntryLists(Items.get(), ContainerForm, other.ContainerForm, other.Items.get());
}
