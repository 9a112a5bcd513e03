/*
 * Decides where an item may be worn, moves entries between the equipment slots and the backpack,
 * and works out store prices. Equip first tests the slot mask, then CheckEquip picks a result code
 * and may change the slot, and ApplyEquip carries the code out through PlaceInSlot. CheckHands
 * leaves the size difference in LastSizeDifference for ApplyEquip, so the check must come before
 * the placing. Entries are passed as owning pointers, and a refused move leaves the entry with its
 * caller or puts it back in its slot.
 */
#include "item/inventoryrules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exobase/c2da.h"
#include "objects/baseitems.h"
#include "objects/item.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/store.h"
#include "services/tlkstrings.h"

namespace inventory {

// The array has kShownSlots entries, the same bound that SlotAccepts and SlotEntry test slot
// numbers against. The flag is true for the last four entries only. Several slots share one
// picture name, so that string cannot identify a slot.
const std::array<SlotInfo, kShownSlots> kSlots = {{
    {"imHelmet", false, "inv_slot_helm"},     {"imArmor", false, "inv_slot_armor"},
    {"imBoots", false, "inv_slot_boots"},     {"imGauntlets", false, "inv_slot_gloves"},
    {"imPrimary", false, "inv_slot_right"},   {"imSecondary", false, "inv_slot_left"},
    {"imCloak", false, "inv_slot_cloak"},     {"imRing2", false, "inv_slot_ring"},
    {"imRing1", false, "inv_slot_ring"},      {"imAmulet", false, "inv_slot_amulet"},
    {"imBelt", false, "inv_slot_belt"},       {"imArrows", false, "inv_slot_arrow"},
    {"imBullets", false, "inv_slot_sling"},   {"imBolts", false, "inv_slot_bolts"},
    {"imCWeapon1", true, "inv_slot_right"},   {"imCWeapon2", true, "inv_slot_right"},
    {"imCWeapon3", true, "inv_slot_right"},   {"imCArmor", true, "inv_slot_armor"},
}};

namespace {

bool IsOneOf(int32_t row, std::initializer_list<int32_t> rows) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Converting a floating-point number outside the int32_t range is undefined in C++, so such values
// are pinned to the nearest limit before the cast.
int32_t Saturate(long double value) {
    if (value >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Rate (a percentage) times cost, divided by 100 and truncated.
int32_t Price(int32_t rate, float cost) {
    // Widening before the multiplication keeps large products from overflowing. A rate of 150 and
    // a cost of 33 give 49.5, which becomes 49.
    return Saturate(std::trunc(static_cast<long double>(rate) * static_cast<long double>(cost) / 100.0L));
}

}  // namespace

bool IsNaturalSlot(int slot) { return slot >= kClaw1 && slot <= kHide; }

// EquipableSlots holds one bit per slot. With a mask of 0x30, slot 4 tests 0x10 and is accepted,
// while slot 3 tests 0x08 and is not. The range test comes first so that the shift count is valid.
bool SlotAccepts(int slot, const CKRBaseItem* base) {
    if (base == nullptr || slot < 0 || slot >= kShownSlots || base->EquipableSlots == 0) return false;
    return (static_cast<uint32_t>(base->EquipableSlots) & (1u << slot)) != 0;
}

// The first accepting slot in the listed order wins, even when it is occupied, so an item allowed
// in both hands goes to the right one. Only the ring choice asks `occupied`. An item that fits
// none of the listed slots, such as one for natural slots only, gives -1.
int AutoEquipTarget(const CKRBaseItem* base, const std::function<bool(int)>& occupied) {
    if (base == nullptr) return -1;
    for (int slot : {kRightHand, kArmor, kLeftHand, kArrows, kBullets, kBolts, kBelt, kHead, kGauntlets})
        if (SlotAccepts(slot, base)) return slot;
    // A ring goes to kRing2 while that is free and otherwise to kRing1, whether or not kRing1 is
    // taken; the later equip step deals with the occupant.
    if (SlotAccepts(kRing2, base)) {
        if (!occupied(kRing2)) return kRing2;
        return SlotAccepts(kRing1, base) ? kRing1 : -1;
    }
    if (SlotAccepts(kRing1, base)) return kRing1;
    for (int slot : {kAmulet, kCloak, kBoots})
        if (SlotAccepts(slot, base)) return slot;
    return -1;
}

// Rows 69 to 73 are kept out of the grid; 68 and 74 are accepted.
bool GridAcceptsBaseItem(int32_t baseItemRow) { return baseItemRow < 69 || baseItemRow > 73; }

int StorePageOfPanel(int storePanel) { return storePanel >= 0 && storePanel <= 4 ? storePanel : -1; }

// A plot item is priced at 0 throughout, and any other item at no less than 1. For a cost of 50, a
// MarkUp of 120 sells at 60, and a MarkDown of 1 gives 0.5, truncated to 0 and raised to 1.
// Without an item the sell price is 0, but the other two still come out as 1.
StorePrices ComputeStorePrices(const TKRStore& store, bool haveItem, int32_t cost, bool plot) {
    StorePrices prices;
    const bool plotItem = haveItem && plot;
    const float value = haveItem && !plot ? static_cast<float>(cost) : 0.0f;
    prices.sell = haveItem ? Price(store.MarkUp, value) : 0;
    if (haveItem && prices.sell < 1 && !plotItem) prices.sell = 1;
    prices.buy = haveItem ? Price(store.MarkDown, value) : 0;
    if (prices.buy < 1 && !plotItem) prices.buy = 1;
    prices.blackMarketEnabled = store.BlackMarket != 0;
    prices.blackMarket = haveItem && prices.blackMarketEnabled ? Price(store.BM_MarkDown, value) : 0;
    if (prices.blackMarket < 1 && !plotItem) prices.blackMarket = 1;
    return prices;
}

EquipmentRules::EquipmentRules(TKRContainer& work, InventoryPrompts& prompts) : FWork(work), FPrompts(prompts) {}

EquipmentRules::~EquipmentRules() = default;

TKRItem* EquipmentRules::ItemOf(const KRInventoryObjectRef* entry) {
    TKRItem* item = LoadedItemOf(entry);
    // An item whose base item row is out of range counts as none.
    return item && BaseItemRow(item->BaseItem) ? item : nullptr;
}

// The entry's own instance takes precedence over its blueprint. The returned pointer belongs to
// the entry or to the FBlueprints cache, so callers must not delete it.
TKRItem* EquipmentRules::LoadedItemOf(const KRInventoryObjectRef* entry) {
    if (entry == nullptr) return nullptr;
    if (entry->Instance) return entry->Instance.get();
    if (!entry->ResRef) return nullptr;
    const CExoString name = entry->ResRef->CopyToString();
    const std::string key = name.Text() ? name.Text() : "";
    auto found = FBlueprints.find(key);
    if (found == FBlueprints.end()) {
        auto blueprint = std::make_unique<TKRItemTemplate>();
        // A failed load is cached as null too, so the same missing blueprint is not loaded again
        // at each lookup.
        if (!blueprint->Load(key.c_str(), -1)) blueprint.reset();
        found = FBlueprints.emplace(key, std::move(blueprint)).first;
    }
    return found->second.get();
}

// Gives null for a negative row or while no base item array is loaded, so callers can pass the -1
// of HandRow straight in.
const CKRBaseItem* EquipmentRules::BaseItemRow(int32_t row) {
    return g_pBaseItemArray && row >= 0 ? g_pBaseItemArray->GetBaseItem(row) : nullptr;
}

const CKRBaseItem* EquipmentRules::BaseItemOf(const KRInventoryObjectRef* entry) {
    const TKRItem* item = ItemOf(entry);
    return item ? BaseItemRow(item->BaseItem) : nullptr;
}

// The equipment list may be shorter than kShownSlots, so its real size is tested as well. Null
// stands for an empty slot and for one that does not exist.
KRInventoryObjectRef* EquipmentRules::SlotEntry(int slot) const {
    if (!FWork.Equipment || slot < 0 || slot >= kShownSlots || slot >= static_cast<int>(FWork.Equipment->size()))
        return nullptr;
    return (*FWork.Equipment)[slot].get();
}

// The list keeps its length: the slot is left holding null and is redrawn as empty, and the caller
// now owns the entry.
std::unique_ptr<KRInventoryObjectRef> EquipmentRules::TakeFromSlot(int slot) {
    if (SlotEntry(slot) == nullptr) return nullptr;
    std::unique_ptr<KRInventoryObjectRef> entry = std::move((*FWork.Equipment)[slot]);
    Redraw(slot);
    return entry;
}

// Whatever the slot still holds is destroyed by the assignment, so an occupant worth keeping must
// be taken out with TakeFromSlot first.
void EquipmentRules::PutIntoSlot(int slot, std::unique_ptr<KRInventoryObjectRef> entry) {
    if (!FWork.Equipment || slot < 0 || slot >= kShownSlots) return;
    (*FWork.Equipment)[slot] = std::move(entry);
    Redraw(slot);
}

bool EquipmentRules::IsLeftHandType(const CKRBaseItem* base) const {
    return base != nullptr && (base->WeaponWield == 7 || base->WeaponType == 0);
}

// The weapon may be at most as large as SizeCategory: with category 3, size 3 gives 0 and passes,
// size 4 gives 1 and does not. Ranged weapons never pass.
bool EquipmentRules::OneHanded(const CKRBaseItem* base) const {
    return base != nullptr && base->RangedWeapon == 0 && static_cast<int>(base->WeaponSize) - SizeCategory < 1;
}

// Gives -1 for an empty hand and also for a held item that cannot be resolved, so it does not tell
// whether the hand is free.
int32_t EquipmentRules::HandRow(int slot) {
    const TKRItem* item = ItemOf(SlotEntry(slot));
    return item && BaseItemRow(item->BaseItem) ? item->BaseItem : -1;
}

// Chooses the hand and tells what must move: kPlace nothing, kPlaceMovingOccupant the item in the
// chosen slot, kEmptyBothHands both held items. `slot` may come back as the other hand. Slots
// other than the hands are decided at once and leave LastSizeDifference unchanged.
int EquipmentRules::CheckHands(int32_t row, int& slot) {
    if (slot != kRightHand && slot != kLeftHand) return SlotEntry(slot) ? kPlaceMovingOccupant : kPlace;
    const CKRBaseItem* b = BaseItemRow(row);
    const int size = b ? b->WeaponSize : 0;
    const int d = size - SizeCategory;
    LastSizeDifference = d;
    // Differences from -2 to 1 are allowed. For category 3 that means sizes 1 to 4; size 5 gives 2
    // and size 0, also used for an unknown row, gives -3, and both are refused.
    if (d >= 2 || d <= -3) {
        FPrompts.Warn(kWrongSizeText);
        return kRefused;
    }
    // Occupation is read from the slots, not from the base items, because an item that cannot be
    // resolved still fills its hand while r or l is null.
    const bool haveR = SlotEntry(kRightHand) != nullptr;
    const bool haveL = SlotEntry(kLeftHand) != nullptr;
    const CKRBaseItem* r = BaseItemRow(HandRow(kRightHand));
    const CKRBaseItem* l = BaseItemRow(HandRow(kLeftHand));
    const bool flail = IsOneOf(row, {4, 35, 47});
    const bool herbLike = IsOneOf(row, {59, 61});
    if (!haveR && !haveL) {
        // With both hands free the type of item decides the hand, and the one asked for is
        // ignored.
        slot = IsLeftHandType(b) ? kLeftHand : kRightHand;
        return kPlace;
    }
    if (haveR && haveL) {
        if (flail) {
            slot = kRightHand;
            // At this point d is at most 1. Up to 0 only the right hand is exchanged; at 1 the
            // left hand has to be emptied as well.
            return d < 1 ? kPlaceMovingOccupant : kEmptyBothHands;
        }
        if (OneHanded(b)) {
            if (IsLeftHandType(b)) slot = kLeftHand;
            return kPlaceMovingOccupant;
        }
        slot = kRightHand;
        // Rows 59 and 61 may stay beside a left-hand type, so only the right hand's item moves;
        // other items that are not one-handed need both hands emptied.
        if (herbLike && IsLeftHandType(l)) return kPlaceMovingOccupant;
        return kEmptyBothHands;
    }
    if (haveL) {
        // Only the left hand is full here. A left-hand type replaces its item, while a one-handed
        // item or row 59 or 61 goes into the free right hand and leaves it in place.
        if (IsLeftHandType(b)) {
            slot = kLeftHand;
            return kPlaceMovingOccupant;
        }
        slot = kRightHand;
        if (OneHanded(b) || herbLike) return kPlace;
        return kEmptyBothHands;
    }
    // Only the right hand holds an item.
    const bool rRanged = r != nullptr && r->RangedWeapon != 0;
    const bool rFits = r != nullptr && static_cast<int>(r->WeaponSize) - SizeCategory < 1;
    // The left hand is empty in this branch, so an item that takes the right hand needs only the
    // right-hand occupant moved.
    if (flail || (b && b->RangedWeapon != 0) || d > 0) {
        slot = kRightHand;
        return kPlaceMovingOccupant;
    }
    if (b && b->WeaponType == 0) {
        slot = kLeftHand;
        const int32_t rRow = HandRow(kRightHand);
        // The right-hand item may stay if it is not too large and is either not ranged or is row
        // 59 or 61. Otherwise both hands are emptied.
        if ((rFits && !rRanged) || (rFits && rRanged && IsOneOf(rRow, {59, 61}))) return kPlace;
        return kEmptyBothHands;
    }
    if (r != nullptr && !rRanged && rFits) {
        // Asking for the left hand beside a fitting melee item keeps both, one in each hand;
        // asking for the right hand exchanges the item there.
        if (slot == kLeftHand) return kPlace;
        slot = kRightHand;
        return kPlaceMovingOccupant;
    }
    slot = kRightHand;
    return kPlaceMovingOccupant;
}

// Used for rows 14, 56 and 57 aimed at the left hand, which stays the target. A right-hand item
// larger than SizeCategory, or one of the listed rows, cannot be held beside them, so both hands
// are emptied. LastSizeDifference is not set here, but ApplyEquip reads it only for the right
// hand.
int EquipmentRules::CheckShield(int32_t row) {
    if (row == 57 && (SizeCategory == 1 || SizeCategory == 2)) {
        FPrompts.Warn(kWrongSizeText);
        return kRefused;
    }
    if (SlotEntry(kRightHand) != nullptr) {
        const int32_t rRow = HandRow(kRightHand);
        const CKRBaseItem* r = BaseItemRow(rRow);
        if (r != nullptr && (static_cast<int>(r->WeaponSize) - SizeCategory > 0 || IsOneOf(rRow, {31, 6, 7, 11, 8})))
            return kEmptyBothHands;
    }
    return SlotEntry(kLeftHand) ? kPlaceMovingOccupant : kPlace;
}

// The base item's own list takes precedence. Without one, only row 16 has a requirement, chosen by
// armor class: 1 to 3 needs feat 3, 4 and 5 need feat 4, 6 and above need feat 2, and below 1
// none.
std::vector<uint16_t> EquipmentRules::RequiredFeats(const TKRItem& item) const {
    const CKRBaseItem* base = BaseItemRow(item.BaseItem);
    if (base == nullptr) return {};
    if (!base->RequiredFeats.empty()) return base->RequiredFeats;
    if (item.BaseItem != 16) return {};
    const int32_t ac = item.GetArmorClass();
    if (ac < 1) return {};
    if (ac <= 3) return {3};
    if (ac <= 5) return {4};
    return {2};
}

// Having any one of the required feats is enough, and a null Feats turns the check off. Otherwise
// the user is asked, and a No changes the code to kRefused.
int EquipmentRules::CheckRequiredFeats(const TKRItem& item, int code) {
    if (Feats == nullptr) return code;
    const std::vector<uint16_t> required = RequiredFeats(item);
    if (required.empty()) return code;
    for (uint16_t feat : required)
        if (std::find(Feats->begin(), Feats->end(), feat) != Feats->end()) return code;
    CExoString names;
    C2DA table{CResRef("feat")};
    if (table.Load()) {
        for (uint16_t feat : required) {
            int32_t strRef = -1;
            // A feat without a usable name is left out of the question but still counts as
            // required.
            if (!table.GetInteger(feat, CExoString("FEAT"), strRef) || strRef < 0) continue;
            names = names + CExoString("\n") + GetTlkString(static_cast<uint32_t>(strRef));
        }
    }
    const CExoString question = FormatTlkString(kRequiredFeatsText, names);
    if (question.IsEmpty() || !FPrompts.Ask(question)) return kRefused;
    // One feat satisfies the check, so only the first is added; the next check of such an item
    // then passes without a question.
    Feats->push_back(required.front());
    return code;
}

int EquipmentRules::CheckEquip(const KRInventoryObjectRef& entry, int& slot) {
    const TKRItem* item = ItemOf(&entry);
    if (item == nullptr) return kRefused;
    const int32_t row = item->BaseItem;
    // The special check applies only when the left hand was asked for; the same rows aimed at the
    // right hand go through CheckHands, which may move them to the left.
    const int code = slot == kLeftHand && IsOneOf(row, {14, 56, 57}) ? CheckShield(row) : CheckHands(row, slot);
    return CheckRequiredFeats(*item, code);
}

// The occupant is taken out before anything else, and each failure puts it back, so a false result
// leaves the slot as it was and `entry` still with the caller.
bool EquipmentRules::PlaceInSlot(std::unique_ptr<KRInventoryObjectRef>& entry, int slot) {
    std::unique_ptr<KRInventoryObjectRef> occupant = TakeFromSlot(slot);
    // A natural slot's item cannot go into the backpack: replaced, it is gone, so only on a Yes.
    if (occupant && IsNaturalSlot(slot) && !FPrompts.Ask(GetTlkString(kReplaceNaturalText))) {
        PutIntoSlot(slot, std::move(occupant));
        return false;
    }
    if (occupant && !IsNaturalSlot(slot)) {
        if (!FWork.AddEntry(occupant, FWork.ContainerForm)) {
            PutIntoSlot(slot, std::move(occupant));
            FPrompts.Warn(kNoRoomText);
            return false;
        }
        // A successful AddEntry leaves the new entry last in Items, which is how it is found again
        // here after `occupant` has been handed over.
        if (FWork.Items->back()->Instance) FWork.Items->back()->Instance->LeaveScene();
        if (BackpackGrew) BackpackGrew();
    }
    // A natural slot's occupant, given up, is discarded with `occupant`.
    PutIntoSlot(slot, std::move(entry));
    return true;
}

bool EquipmentRules::ApplyEquip(std::unique_ptr<KRInventoryObjectRef>& entry, int slot, int code) {
    if (!entry || code == kRefused) return false;
    if (code == kPlace || code == kPlaceMovingOccupant) {
        // With model letter L the right hand is usable only while the left is empty and the item
        // is no larger than SizeCategory. Such a creature is also refused below whenever both
        // hands would have to be emptied.
        if (ModelLetter == 'L' && slot == kRightHand) {
            if (SlotEntry(kLeftHand) != nullptr || LastSizeDifference >= 1) return false;
        }
        return PlaceInSlot(entry, slot);
    }
    if (ModelLetter == 'L' || !FWork.Items) return false;
    // Both hands go into the backpack, or neither does.
    struct Moved {
        int slot;
        int16_t x, y;
    };
    std::vector<Moved> moved;
    bool allFitted = true;
    for (int hand : {kRightHand, kLeftHand}) {
        if (SlotEntry(hand) == nullptr) continue;
        // The slot is emptied directly and not through TakeFromSlot, so nothing is redrawn until
        // both moves have succeeded.
        std::unique_ptr<KRInventoryObjectRef> held = std::move((*FWork.Equipment)[hand]);
        // Adding an entry to the backpack may give it a new grid position, so the old one is kept
        // for the way back.
        const int16_t x = held->x, y = held->y;
        if (FWork.AddEntry(held, FWork.ContainerForm)) {
            moved.push_back({hand, x, y});
        } else {
            (*FWork.Equipment)[hand] = std::move(held);
            allFitted = false;
        }
    }
    if (!allFitted) {
        // Walking backwards pairs each record with the last entry in Items, since entries were
        // appended in the order they were moved.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            std::unique_ptr<KRInventoryObjectRef> back = std::move(FWork.Items->back());
            FWork.Items->pop_back();
            back->x = it->x;
            back->y = it->y;
            (*FWork.Equipment)[it->slot] = std::move(back);
        }
        FPrompts.Warn(kNoRoomText);
        return false;
    }
    for (size_t i = 0; i < moved.size(); ++i) {
        // The moved entries are the last ones in Items, so they are reached by counting back from
        // its end.
        KRInventoryObjectRef& placed = *(*FWork.Items)[FWork.Items->size() - 1 - i];
        if (placed.Instance) placed.Instance->LeaveScene();
        if (BackpackGrew) BackpackGrew();
    }
    Redraw(kRightHand);
    Redraw(kLeftHand);
    // Both hands are empty by now, so a hand slot has no occupant left to move.
    return PlaceInSlot(entry, slot);
}

// The mask is tested for the slot asked for, while CheckEquip may settle on the other hand.
// `placedSlot` reports the slot really used and is written only on success.
bool EquipmentRules::Equip(std::unique_ptr<KRInventoryObjectRef>& entry, int slot, int* placedSlot) {
    if (!entry || !SlotAccepts(slot, BaseItemOf(entry.get()))) return false;
    int target = slot;
    const int code = CheckEquip(*entry, target);
    if (!ApplyEquip(entry, target, code)) return false;
    if (placedSlot) *placedSlot = target;
    return true;
}

bool EquipmentRules::MoveBetweenSlots(int from, int to) {
    KRInventoryObjectRef* source = SlotEntry(from);
    if (source == nullptr || from == to || !SlotAccepts(to, BaseItemOf(source))) return false;
    // The entry must leave its slot before the check, or CheckHands would count it as an item
    // already held. A left-hand type moved to an empty right hand is sent back to the left, and
    // the result is still true.
    std::unique_ptr<KRInventoryObjectRef> entry = TakeFromSlot(from);
    if (Equip(entry, to)) return true;
    PutIntoSlot(from, std::move(entry));
    return false;
}

// An item without a valid base item stays where it is, and so does one the backpack has no room
// for.
bool EquipmentRules::Unequip(int slot) {
    KRInventoryObjectRef* held = SlotEntry(slot);
    if (held == nullptr || BaseItemOf(held) == nullptr || !FWork.Items) return false;
    std::unique_ptr<KRInventoryObjectRef> entry = TakeFromSlot(slot);
    if (!FWork.AddEntry(entry, FWork.ContainerForm)) {
        PutIntoSlot(slot, std::move(entry));
        return false;
    }
    if (BackpackGrew) BackpackGrew();
    if (FWork.ContainerForm == TKRContainer::kPlacedForm) {
        if (FWork.Items->back()->Instance) FWork.Items->back()->Instance->LeaveScene();
        // In the placed form an item left alone in the left hand is offered to the right one. Its
        // own slot mask and the hand rules may keep it in the left, which does not affect the
        // result here.
        if (slot == kRightHand && SlotEntry(kLeftHand) != nullptr) MoveBetweenSlots(kLeftHand, kRightHand);
    }
    return true;
}

}  // namespace inventory
