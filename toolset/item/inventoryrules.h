// The rules of the inventory editor, kept apart from its controls: which equipment slot takes
// which base item, the two-hand and shield rules by weapon size and wield type, the required-feat
// question, placing into slots with the backpack taking what is pushed out, the automatic-equip
// target of a backpack entry, store prices, and what a grid or slot accepts. They work on the
// dialog's working container and the base item table; the questions and warnings go through
// InventoryPrompts, so that the dialog shows them as message boxes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "objects/container.h"

class CKRBaseItem;
class TKRItem;
class TKRItemTemplate;
class TKRStore;

namespace inventory {

// Equipment slots as the working container numbers them.
enum Slot : int {
    kHead = 0, kArmor = 1, kBoots = 2, kGauntlets = 3, kRightHand = 4, kLeftHand = 5, kCloak = 6,
    kRing2 = 7, kRing1 = 8, kAmulet = 9, kBelt = 10, kArrows = 11, kBullets = 12, kBolts = 13,
    kClaw1 = 14, kClaw2 = 15, kSpecialAttack = 16, kHide = 17,
};
// The slots the dialog shows; the slots after them are kept as they are.
inline constexpr int kShownSlots = 18;

// Placement codes of the hand rules.
enum Code : int { kRefused = 0, kPlace = 1, kPlaceMovingOccupant = 2, kEmptyBothHands = 3 };

// Texts of the rules.
inline constexpr uint32_t kWarningCaption = 63840;
inline constexpr uint32_t kQuestionCaption = 63391;
inline constexpr uint32_t kNoRoomText = 67314;
inline constexpr uint32_t kWrongSizeText = 67317;
inline constexpr uint32_t kRequiredFeatsText = 9069;
// Asked before a natural slot's item, which no backpack takes, is replaced and gone.
inline constexpr uint32_t kReplaceNaturalText = 114004;

struct SlotInfo {
    const char* image;         // the dialog's image control
    bool natural;              // on the natural page
    const char* emptyPicture;  // TGA shown while the slot is empty
};
extern const std::array<SlotInfo, kShownSlots> kSlots;

bool IsNaturalSlot(int slot);
// The slot's bit is set in the base item's EquipableSlots; slot 0 bits (none set) never accept.
bool SlotAccepts(int slot, const CKRBaseItem* base);
// The slot an automatic equip of that base item goes to given the occupied slots, or -1.
int AutoEquipTarget(const CKRBaseItem* base, const std::function<bool(int slot)>& occupied);

// Palette blueprints of these base items go only to natural slots, never into a grid.
bool GridAcceptsBaseItem(int32_t baseItemRow);
// The store page a blueprint of that StorePanel goes to, or -1 outside 0 to 4.
int StorePageOfPanel(int storePanel);
// Dropable is forced on entries of this base item in a creature inventory.
inline constexpr int32_t kAlwaysDropableBaseItem = 76;

// The three prices shown for a store entry, already clamped to the display range.
struct StorePrices {
    int32_t sell = 0;
    int32_t buy = 1;
    int32_t blackMarket = 1;
    bool blackMarketEnabled = false;
};
// `cost` is the item's computed cost (ignored for plot items); without an item, the reset values.
StorePrices ComputeStorePrices(const TKRStore& store, bool haveItem, int32_t cost, bool plot);

// The questions and warnings the rules raise.
class InventoryPrompts {
public:
    virtual ~InventoryPrompts() = default;
    virtual void Warn(uint32_t strRef) = 0;
    // Yes/No; `question` is the formatted text.
    virtual bool Ask(const CExoString& question) = 0;
};

// The equipment rules over one working container.
class EquipmentRules {
public:
    EquipmentRules(TKRContainer& work, InventoryPrompts& prompts);
    ~EquipmentRules();

    // Creature data from the caller.
    int SizeCategory = 0;
    std::vector<uint16_t>* Feats = nullptr;  // not owned; null asks no feat question
    char ModelLetter = 0;
    // The size difference of the last hand check.
    int LastSizeDifference = 0;
    // Called after a slot's contents changed and after the backpack gained an entry.
    std::function<void(int slot)> SlotChanged;
    std::function<void()> BackpackGrew;
    std::function<void()> BackpackShrank;

    // The item of an entry: the placed item, or the blueprint the resref names (loaded once and
    // kept); null when there is none or its base item row is out of range.
    TKRItem* ItemOf(const KRInventoryObjectRef* entry);
    const CKRBaseItem* BaseItemOf(const KRInventoryObjectRef* entry);
    static const CKRBaseItem* BaseItemRow(int32_t row);

    KRInventoryObjectRef* SlotEntry(int slot) const;
    std::unique_ptr<KRInventoryObjectRef> TakeFromSlot(int slot);
    void PutIntoSlot(int slot, std::unique_ptr<KRInventoryObjectRef> entry);

    // The placement code for the entry in the slot; may redirect the slot to the other hand.
    int CheckEquip(const KRInventoryObjectRef& entry, int& slot);
    int CheckHands(int32_t row, int& slot);
    int CheckShield(int32_t row);
    // The required feats of an item, in the order they are asked for.
    std::vector<uint16_t> RequiredFeats(const TKRItem& item) const;
    // Asks for a missing required feat; the code, or 0 when refused.
    int CheckRequiredFeats(const TKRItem& item, int code);
    // Places by code; on failure the entry stays with the caller.
    bool ApplyEquip(std::unique_ptr<KRInventoryObjectRef>& entry, int slot, int code);
    bool PlaceInSlot(std::unique_ptr<KRInventoryObjectRef>& entry, int slot);
    // CheckEquip and ApplyEquip for an entry that the slot accepts; false when refused.
    bool Equip(std::unique_ptr<KRInventoryObjectRef>& entry, int slot, int* placedSlot = nullptr);
    // Moves the entry of one slot to another; on failure it goes back.
    bool MoveBetweenSlots(int from, int to);
    // Moves the slot's entry into the backpack; on failure it goes back into the slot.
    bool Unequip(int slot);

private:
    TKRItem* LoadedItemOf(const KRInventoryObjectRef* entry);
    // The hands' base item rows, -1 when empty or without an item.
    int32_t HandRow(int slot);
    bool IsLeftHandType(const CKRBaseItem* base) const;
    bool OneHanded(const CKRBaseItem* base) const;
    void Redraw(int slot) {
        if (SlotChanged) SlotChanged(slot);
    }

    TKRContainer& FWork;
    InventoryPrompts& FPrompts;
    std::map<std::string, std::unique_ptr<TKRItemTemplate>> FBlueprints;
};

}  // namespace inventory
