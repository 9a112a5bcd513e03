// The inventory of creatures, bag-like items, placeables and store pages: items on
// a grid of pages, equipped items by slot and the assigned random item generators,
// held either as item blueprint resrefs or as placed items.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

class CResGFF;
struct CResStruct;
class TKRBase;
class TKRItem;
class TKRItemInstance;

// Inventory flags.
inline constexpr uint8_t kInventoryDropable = 1;
inline constexpr uint8_t kInventoryPickpocketable = 2;
inline constexpr uint8_t kInventoryInfinite = 4;

// One inventory entry. In blueprint form it names an item blueprint, in placed form it owns
// a placed item.
struct KRInventoryObjectRef {
    KRInventoryObjectRef();
    ~KRInventoryObjectRef();
    KRInventoryObjectRef(const KRInventoryObjectRef&) = delete;
    KRInventoryObjectRef& operator=(const KRInventoryObjectRef&) = delete;

    bool HasItem() const { return ResRef != nullptr || Instance != nullptr; }

    int16_t x = -1;  // column of the top-left cell; -1 when not placed
    int16_t y = -1;  // row counted over all pages: page * rows + row; -1 when not placed
    uint8_t flags = 0;
    std::unique_ptr<CResRef> ResRef;            // blueprint form
    std::unique_ptr<TKRItemInstance> Instance;  // placed form
};

using InventoryEntryList = std::vector<std::unique_ptr<KRInventoryObjectRef>>;

// The order and positions of a container's grid entries, to put back after a write.
struct InventoryLayout {
    struct Place {
        const KRInventoryObjectRef* entry;
        int16_t x, y;
    };
    std::vector<Place> places;
};

// One item gathered by TKRContainer::CollectItems.
struct CollectedItem {
    TKRItemInstance* Instance = nullptr;  // placed form: the item itself, not owned
    CResRef ResRef;                       // blueprint form: the blueprint's name
};

class TKRContainer {
public:
    enum Kind : uint8_t { kCreature = 0, kItem = 1, kPlaceable = 2, kStorePage = 3 };
    enum Form : int32_t { kBlueprintForm = 0, kPlacedForm = 1 };
    static constexpr int kEquipmentSlots = 22;
    // Slots 0 to this one have a struct id in files (1 shifted left by the slot).
    static constexpr int kLastStoredSlot = 17;
    static constexpr uint16_t kTypeUti = 2025;
    static constexpr uint16_t kTypeBti = 2024;
    static constexpr uint32_t kNoCellText = 67202;
    static constexpr uint32_t kNoCellCaption = 63838;
    static constexpr uint32_t kMissingItemText = 67203;
    static constexpr uint32_t kMissingItemCaption = 63840;
    // Nested inventories deeper than this are not read, copied or collected.
    static constexpr int kMaxNesting = 64;

    // Sizes and lists by kind; any non-zero form is stored as 1.
    TKRContainer(uint8_t kind, int32_t form);
    ~TKRContainer();
    TKRContainer(const TKRContainer&) = delete;
    TKRContainer& operator=(const TKRContainer&) = delete;

    void ClearItems();
    void ClearEquipment();
    void ClearResRefs();

    // The first cell where the item fits, searched page by page with the game's marking
    // rule; a message when there is none. `form` tells how the present entries are sized.
    bool FindFreeCell(const TKRItem* item, int16_t& x, int32_t form, int16_t& y);
    // Takes a placed item into a placed-form container, dropping its scene object.
    bool AddItemInstance(TKRBase* object);
    // Places the blueprint the resref names; the container takes the resref.
    bool AddItemByResRef(std::unique_ptr<CResRef> resRef);
    // Places an entry and takes it; on failure the entry stays with the caller.
    bool AddEntry(std::unique_ptr<KRInventoryObjectRef>& entry, int32_t form);
    // Places every entry again in list order. Entries that find no cell keep their stored
    // position and follow the placed ones, so nothing is lost.
    void RepackItems();
    // Blueprint form only: removes the n-th entry naming the resref.
    bool RemoveItemByResRef(const CResRef& resRef, int n);

    // Blueprint form. `ownerResRef` names the holder in the missing-blueprint warning.
    void ReadBlueprintLists(CResGFF& gff, const CResStruct& structure, const CResRef& ownerResRef);
    void WriteBlueprintLists(CResGFF& gff, const CResStruct& structure);
    // Placed form.
    void ReadInstanceLists(CResGFF& gff, const CResStruct& structure);
    void WriteInstanceLists(CResGFF& gff, const CResStruct& structure);
    void ReadRandomList(CResGFF& gff, const CResStruct& structure);
    void WriteRandomList(CResGFF& gff, const CResStruct& structure) const;

    // Copies a container of either form; this one takes the other's form.
    void Assign(const TKRContainer& other);
    void AssignRandomList(const TKRContainer& other);
    void AppendResRefs(const TKRContainer& other);
    // Placed form into blueprint form, keeping null entries and slot indexes.
    void AssignFromInstances(const TKRContainer& other);
    // Blueprint form into placed form.
    void AssignFromBlueprint(const TKRContainer& other);
    // The items of a container of the same form and kind, or of a blueprint's into this placed
    // container (random list included); any other pair copies nothing.
    void AssignContents(const TKRContainer& other);
    void LoadInstancesFromResRefs(const TKRContainer& source);
    void LoadEquipmentFromResRefs(const TKRContainer& source);
    // Every item of the grid, then of the equipment, each after the items inside it.
    void CollectItems(std::vector<CollectedItem>& out) const;

    bool Equals(const TKRContainer& other) const;
    static bool EqualResRefLists(const std::vector<CResRef>* a, const std::vector<CResRef>* b);
    static bool EqualEntryLists(const InventoryEntryList* list, int32_t form, int32_t otherForm,
                                const InventoryEntryList* otherList);

    bool HasEntries() const { return Items && !Items->empty(); }
    InventoryLayout SaveLayout() const;
    // Puts the entries back in the saved order and positions; entries added since follow.
    void RestoreLayout(const InventoryLayout& layout);
    // Copies the placed items of the source's grid into this container with their positions
    // and no flags (nested inventories are bounded in depth).
    void CopyInstancesClearingFlags(const TKRContainer& source);

    std::unique_ptr<InventoryEntryList> Items;      // null when the kind has none
    std::unique_ptr<InventoryEntryList> Equipment;  // kEquipmentSlots slots, or null
    std::unique_ptr<std::vector<CResRef>> RandomList;
    uint8_t PageCount = 0;
    uint8_t Columns = 0;
    uint8_t Rows = 0;
    uint8_t ContainerKind = 0;
    int32_t ContainerForm = kBlueprintForm;

private:
    void MarkPage(int page, std::vector<uint8_t>& grid, int32_t form) const;
    void CollectInto(std::vector<CollectedItem>& out, int depth) const;
    void CopyEntries(const InventoryEntryList& from, InventoryEntryList& to, bool keepSlots) const;
};

// The inventory size of an item: its base item's cells, 1 x 1 without a base item row.
void GetItemInventorySize(const TKRItem* item, int& width, int& height);
