// The inventory editor's rules over a working creature container and the sample game's base
// items (size category 2 unless a case says otherwise): slot acceptance, the hand and shield
// tables, the required-feat question, the automatic-equip targets, placement with the backpack
// taking what is pushed out and giving it back when both hands do not fit, and store prices.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "item/inventoryrules.h"
#include "objects/baseitems.h"
#include "objects/iteminstance.h"
#include "objects/store.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"
#include "itemsamplefixture.h"

namespace {

using namespace inventory;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string StringOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

class RecordingPrompts : public InventoryPrompts {
public:
    void Warn(uint32_t strRef) override { warnings.push_back(strRef); }
    bool Ask(const CExoString& question) override {
        questions.push_back(question.Text() ? question.Text() : "");
        return answer;
    }
    std::vector<uint32_t> warnings;
    std::vector<std::string> questions;
    bool answer = true;
};

std::unique_ptr<KRInventoryObjectRef> Entry(int32_t baseItem) {
    auto entry = std::make_unique<KRInventoryObjectRef>();
    entry->Instance = std::make_unique<TKRItemInstance>(nullptr);
    entry->Instance->BaseItem = baseItem;
    return entry;
}

class InventoryRulesTest : public SampleItemEditor {
protected:
    void SetUp() override {
        SampleItemEditor::SetUp();
        rules = std::make_unique<EquipmentRules>(work, prompts);
        rules->SizeCategory = 2;
    }
    void TearDown() override {
        rules.reset();
        SampleItemEditor::TearDown();
    }
    void Hold(int slot, int32_t row) {
        if (row >= 0) rules->PutIntoSlot(slot, Entry(row));
    }
    const CKRBaseItem* Base(int32_t row) { return EquipmentRules::BaseItemRow(row); }
    KRInventoryObjectRef* At(int slot) { return rules->SlotEntry(slot); }

    TKRContainer work{TKRContainer::kCreature, TKRContainer::kPlacedForm};
    RecordingPrompts prompts;
    std::unique_ptr<EquipmentRules> rules;
};

TEST_F(InventoryRulesTest, SlotsAcceptByTheirBitAndNeverWithoutBits) {
    struct Case {
        int slot;
        int32_t row;
        bool accepts;
    } cases[] = {
        {kRightHand, 0, true},  {kLeftHand, 0, true},  {kCloak, 0, false},   {kRing2, 36, true}, {kRing1, 36, true},
        {kAmulet, 36, false},   {kLeftHand, 14, true}, {kRightHand, 14, false}, {kClaw1, 69, true}, {kHide, 73, true},
        {kHide, 69, false},     {kArrows, 18, true},   {kHead, 17, true},   {18, 17, false},    {-1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotAccepts(c.slot, Base(c.row)), c.accepts) << "slot " << c.slot << " row " << c.row;
    // A base item without slots (row 76) is taken nowhere, and auto-equip finds nothing for it.
    for (int slot = 0; slot < kShownSlots; ++slot) EXPECT_FALSE(SlotAccepts(slot, Base(76)));
    EXPECT_EQ(AutoEquipTarget(Base(76), [](int) { return false; }), -1);
    EXPECT_FALSE(SlotAccepts(kHead, nullptr));
}

TEST_F(InventoryRulesTest, HandRulesFollowTheirTableFirstMatchWins) {
    struct Case {
        int32_t right, left, item;
        int slotIn, slotOut, code;
    } cases[] = {
        // Both hands empty.
        {-1, -1, 15, kRightHand, kLeftHand, kPlace},
        {-1, -1, 0, kLeftHand, kRightHand, kPlace},
        // Both occupied.
        {0, 15, 4, kRightHand, kRightHand, kPlaceMovingOccupant},
        {0, 15, 35, kLeftHand, kRightHand, kEmptyBothHands},
        {0, 15, 0, kLeftHand, kLeftHand, kPlaceMovingOccupant},
        {0, 15, 0, kRightHand, kRightHand, kPlaceMovingOccupant},
        {0, 15, 15, kRightHand, kLeftHand, kPlaceMovingOccupant},
        {0, 15, 61, kLeftHand, kRightHand, kPlaceMovingOccupant},
        {0, 0, 61, kLeftHand, kRightHand, kEmptyBothHands},
        {0, 15, 13, kLeftHand, kRightHand, kEmptyBothHands},
        // Only the left hand.
        {-1, 15, 15, kRightHand, kLeftHand, kPlaceMovingOccupant},
        {-1, 15, 0, kLeftHand, kRightHand, kPlace},
        {-1, 15, 59, kLeftHand, kRightHand, kPlace},
        {-1, 15, 13, kLeftHand, kRightHand, kEmptyBothHands},
        // Only the right hand.
        {0, -1, 4, kLeftHand, kRightHand, kPlaceMovingOccupant},
        {0, -1, 8, kLeftHand, kRightHand, kPlaceMovingOccupant},
        {0, -1, 13, kLeftHand, kRightHand, kPlaceMovingOccupant},
        {0, -1, 15, kRightHand, kLeftHand, kPlace},
        {6, -1, 15, kRightHand, kLeftHand, kEmptyBothHands},
        {59, -1, 15, kRightHand, kLeftHand, kPlace},
        {31, -1, 15, kRightHand, kLeftHand, kEmptyBothHands},
        {0, -1, 0, kLeftHand, kLeftHand, kPlace},
        {0, -1, 0, kRightHand, kRightHand, kPlaceMovingOccupant},
        {8, -1, 0, kLeftHand, kRightHand, kPlaceMovingOccupant},
        {61, -1, 0, kLeftHand, kRightHand, kPlaceMovingOccupant},
    };
    for (const Case& c : cases) {
        rules->TakeFromSlot(kRightHand);
        rules->TakeFromSlot(kLeftHand);
        Hold(kRightHand, c.right);
        Hold(kLeftHand, c.left);
        int slot = c.slotIn;
        const int code = rules->CheckHands(c.item, slot);
        EXPECT_EQ(code, c.code) << "R " << c.right << " L " << c.left << " B " << c.item;
        EXPECT_EQ(slot, c.slotOut) << "R " << c.right << " L " << c.left << " B " << c.item;
    }
    EXPECT_TRUE(prompts.warnings.empty());

    // Other slots: move the occupant out, or place.
    int slot = kHead;
    EXPECT_EQ(rules->CheckHands(17, slot), kPlace);
    Hold(kHead, 17);
    EXPECT_EQ(rules->CheckHands(17, slot), kPlaceMovingOccupant);

    // Too large or too small for the creature; the difference is kept either way.
    struct Size {
        int category;
        int32_t item;
        bool refused;
    } sizes[] = {{0, 0, true}, {5, 0, true}, {4, 0, false}, {1, 13, true}, {2, 13, false}};
    for (const Size& s : sizes) {
        prompts.warnings.clear();
        rules->SizeCategory = s.category;
        slot = kRightHand;
        const int code = rules->CheckHands(s.item, slot);
        EXPECT_EQ(code == kRefused, s.refused) << "S " << s.category << " B " << s.item;
        EXPECT_EQ(prompts.warnings, s.refused ? std::vector<uint32_t>{kWrongSizeText} : std::vector<uint32_t>{});
        EXPECT_EQ(rules->LastSizeDifference, Base(s.item)->WeaponSize - s.category);
    }
}

TEST_F(InventoryRulesTest, ShieldRulesLookAtTheRightHand) {
    struct Case {
        int size;
        int32_t right, left, shield;
        int code;
    } cases[] = {
        {1, -1, -1, 57, kRefused},          {2, -1, -1, 57, kRefused},         {3, -1, -1, 57, kPlace},
        {2, 31, -1, 14, kEmptyBothHands},   {2, 8, -1, 56, kEmptyBothHands},   {2, 13, -1, 14, kEmptyBothHands},
        {2, 0, -1, 14, kPlace},             {2, 0, 15, 56, kPlaceMovingOccupant},
    };
    for (const Case& c : cases) {
        rules->TakeFromSlot(kRightHand);
        rules->TakeFromSlot(kLeftHand);
        Hold(kRightHand, c.right);
        Hold(kLeftHand, c.left);
        rules->SizeCategory = c.size;
        EXPECT_EQ(rules->CheckShield(c.shield), c.code) << "S " << c.size << " R " << c.right << " B " << c.shield;
    }
    EXPECT_EQ(prompts.warnings, (std::vector<uint32_t>{kWrongSizeText, kWrongSizeText}));
    // CheckEquip sends shields in the left hand to the shield rules, elsewhere to the hand rules.
    rules->TakeFromSlot(kLeftHand);
    rules->TakeFromSlot(kRightHand);
    Hold(kRightHand, 31);
    int slot = kLeftHand;
    EXPECT_EQ(rules->CheckEquip(*Entry(14), slot), kEmptyBothHands);
    EXPECT_EQ(slot, kLeftHand);
}

TEST_F(InventoryRulesTest, RequiredFeatsAreAskedForAndTheFirstIsGranted) {
    std::vector<uint16_t> feats;
    rules->Feats = &feats;
    // The short blade needs feat 10; the question names it.
    auto blade = Entry(0);
    int slot = kRightHand;
    EXPECT_EQ(rules->CheckEquip(*blade, slot), kPlace);
    EXPECT_EQ(feats, (std::vector<uint16_t>{10}));
    ASSERT_EQ(prompts.questions.size(), 1u);
    const std::string name = StringOf(GetTlkString(90150));
    ASSERT_FALSE(name.empty());
    EXPECT_NE(prompts.questions[0].find("\n" + name), std::string::npos);
    // Held now: no question.
    EXPECT_EQ(rules->CheckEquip(*blade, slot), kPlace);
    EXPECT_EQ(prompts.questions.size(), 1u);
    // Armour's columns in order: 14 then 15; No refuses and grants nothing.
    prompts.answer = false;
    auto armour = Entry(16);
    EXPECT_EQ(rules->RequiredFeats(*armour->Instance), (std::vector<uint16_t>{14, 15}));
    slot = kArmor;
    EXPECT_EQ(rules->CheckEquip(*armour, slot), kRefused);
    EXPECT_EQ(feats, (std::vector<uint16_t>{10}));
    // Any one of them is enough.
    feats.push_back(15);
    EXPECT_EQ(rules->CheckEquip(*armour, slot), kPlace);
    // Yes after the hand rules refused still grants the feat and keeps the refusal.
    prompts.answer = true;
    rules->SizeCategory = 0;
    slot = kRightHand;
    EXPECT_EQ(rules->CheckEquip(*Entry(13), slot), kRefused);
    EXPECT_EQ(feats, (std::vector<uint16_t>{10, 15, 11}));
    // No feat list: no question at all.
    rules->Feats = nullptr;
    rules->SizeCategory = 2;
    const size_t asked = prompts.questions.size();
    slot = kRightHand;
    EXPECT_EQ(rules->CheckEquip(*Entry(3), slot), kPlace);
    EXPECT_EQ(prompts.questions.size(), asked);
}

TEST_F(InventoryRulesTest, AutomaticEquipPicksTheFirstSlotInImageOrderWithTheRingRule) {
    bool ring2 = false, ring1 = false;
    auto occupied = [&](int slot) { return (slot == kRing2 && ring2) || (slot == kRing1 && ring1); };
    EXPECT_EQ(AutoEquipTarget(Base(0), occupied), kRightHand);
    EXPECT_EQ(AutoEquipTarget(Base(14), occupied), kLeftHand);
    EXPECT_EQ(AutoEquipTarget(Base(16), occupied), kArmor);
    EXPECT_EQ(AutoEquipTarget(Base(17), occupied), kHead);
    EXPECT_EQ(AutoEquipTarget(Base(18), occupied), kArrows);
    EXPECT_EQ(AutoEquipTarget(Base(37), occupied), kBelt);
    EXPECT_EQ(AutoEquipTarget(Base(34), occupied), kAmulet);
    EXPECT_EQ(AutoEquipTarget(Base(80), occupied), kCloak);
    EXPECT_EQ(AutoEquipTarget(Base(38), occupied), kBoots);
    EXPECT_EQ(AutoEquipTarget(Base(36), occupied), kRing2);
    ring2 = true;
    EXPECT_EQ(AutoEquipTarget(Base(36), occupied), kRing1);
    ring1 = true;
    EXPECT_EQ(AutoEquipTarget(Base(36), occupied), kRing1);
    EXPECT_EQ(AutoEquipTarget(Base(69), occupied), -1);
}

TEST_F(InventoryRulesTest, PlacementMovesOccupantsOutAndTakesBothHandsBackWhenOneDoesNotFit) {
    // Code 2: the old helmet goes to the backpack.
    Hold(kHead, 17);
    KRInventoryObjectRef* oldHelm = At(kHead);
    auto helm = Entry(17);
    KRInventoryObjectRef* newHelm = helm.get();
    EXPECT_TRUE(rules->Equip(helm, kHead));
    EXPECT_EQ(At(kHead), newHelm);
    ASSERT_EQ(work.Items->size(), 1u);
    EXPECT_EQ(work.Items->front().get(), oldHelm);
    // A natural slot's occupant, which no backpack takes, is given up only on a Yes; on a No
    // both stay where they were.
    Hold(kClaw1, 69);
    KRInventoryObjectRef* oldClaw = At(kClaw1);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompts.questions.clear();
        prompts.answer = yes;
        auto claw = Entry(69);
        KRInventoryObjectRef* newClaw = claw.get();
        EXPECT_EQ(rules->PlaceInSlot(claw, kClaw1), yes);
        EXPECT_EQ(prompts.questions, std::vector<std::string>{StringOf(GetTlkString(kReplaceNaturalText))});
        EXPECT_EQ(At(kClaw1), yes ? newClaw : oldClaw);
        EXPECT_EQ(claw == nullptr, yes) << "a refused entry stays the caller's";
        EXPECT_EQ(work.Items->size(), 1u);
    }
    prompts.answer = true;
    prompts.questions.clear();

    // Code 3 with room for the blade (1 x 3) but not then for the lantern: all stays.
    work.Items->clear();
    work.PageCount = 1;
    work.Columns = 1;
    work.Rows = 3;
    Hold(kRightHand, 0);
    Hold(kLeftHand, 15);
    KRInventoryObjectRef* right = At(kRightHand);
    KRInventoryObjectRef* left = At(kLeftHand);
    const int16_t rightX = right->x, rightY = right->y;
    auto great = Entry(13);
    {
        ModalScript script;
        script.Box(Match::Contains(u"no free cell"), Match::Any(), plat::ui::IDOK);
        EXPECT_FALSE(rules->Equip(great, kRightHand));
    }
    EXPECT_TRUE(great);  // still the caller's
    EXPECT_EQ(At(kRightHand), right);
    EXPECT_EQ(At(kLeftHand), left);
    EXPECT_EQ(right->x, rightX);
    EXPECT_EQ(right->y, rightY);
    EXPECT_TRUE(work.Items->empty());
    EXPECT_EQ(prompts.warnings, std::vector<uint32_t>{kNoRoomText});
    // With room for both, both go and the great blade takes the right hand.
    work.Rows = 4;
    EXPECT_TRUE(rules->Equip(great, kRightHand));
    EXPECT_EQ(work.Items->size(), 2u);
    EXPECT_EQ(At(kLeftHand), nullptr);
    ASSERT_NE(At(kRightHand), nullptr);
    EXPECT_EQ(At(kRightHand)->Instance->BaseItem, 13);

    // The model letter L: never both hands emptied, the right hand only when the left is free.
    rules->ModelLetter = 'L';
    auto code3 = Entry(13);
    EXPECT_FALSE(rules->ApplyEquip(code3, kRightHand, kEmptyBothHands));
    Hold(kLeftHand, 15);
    auto blade = Entry(0);
    EXPECT_FALSE(rules->ApplyEquip(blade, kRightHand, kPlaceMovingOccupant));
    rules->TakeFromSlot(kLeftHand);
    rules->LastSizeDifference = 1;
    EXPECT_FALSE(rules->ApplyEquip(blade, kRightHand, kPlace));
    rules->LastSizeDifference = 0;
    work.Columns = 2;
    work.Rows = 8;
    EXPECT_TRUE(rules->ApplyEquip(blade, kRightHand, kPlaceMovingOccupant));
}

TEST_F(InventoryRulesTest, UnequipMovesTheLeftHandIntoTheRightInPlacedForm) {
    Hold(kRightHand, 0);
    Hold(kLeftHand, 0);
    KRInventoryObjectRef* left = At(kLeftHand);
    EXPECT_TRUE(rules->Unequip(kRightHand));
    EXPECT_EQ(At(kRightHand), left);
    EXPECT_EQ(At(kLeftHand), nullptr);
    EXPECT_EQ(work.Items->size(), 1u);
    // An entry whose base item row is out of range is never moved.
    Hold(kBelt, 5000);
    EXPECT_FALSE(rules->Unequip(kBelt));
    EXPECT_NE(At(kBelt), nullptr);
    // The slots past the shown ones are never touched.
    (*work.Equipment)[20] = Entry(17);
    EXPECT_EQ(rules->SlotEntry(20), nullptr);
    EXPECT_EQ(rules->TakeFromSlot(20), nullptr);
    EXPECT_NE((*work.Equipment)[20], nullptr);
}

TEST(StorePricesTest, PricesTruncateRaiseToOneAndSaturate) {
    TKRStore store(TKRContainer::kBlueprintForm);
    store.MarkUp = 100;
    store.MarkDown = 50;
    store.BM_MarkDown = 25;
    struct Case {
        int blackMarket, markUp;
        bool item;
        int32_t cost;
        bool plot;
        StorePrices expected;
    } cases[] = {
        {0, 100, false, 0, false, {0, 1, 1, false}},
        {1, 100, false, 0, false, {0, 1, 1, true}},
        {0, 100, true, 500, true, {0, 0, 0, false}},
        {0, 100, true, 1, false, {1, 1, 1, false}},
        {0, 150, true, 3, false, {4, 1, 1, false}},
        {1, 100, true, 100, false, {100, 50, 25, true}},
        {0, 100, true, 100, false, {100, 50, 1, false}},
        {1, 1000, true, std::numeric_limits<int32_t>::max(), false,
         {std::numeric_limits<int32_t>::max(), 1073741824, 536870912, true}},
    };
    for (const Case& c : cases) {
        store.BlackMarket = c.blackMarket;
        store.MarkUp = c.markUp;
        const StorePrices p = ComputeStorePrices(store, c.item, c.cost, c.plot);
        EXPECT_EQ(p.sell, c.expected.sell) << c.cost;
        EXPECT_EQ(p.buy, c.expected.buy) << c.cost;
        EXPECT_EQ(p.blackMarket, c.expected.blackMarket) << c.cost;
        EXPECT_EQ(p.blackMarketEnabled, c.expected.blackMarketEnabled) << c.cost;
    }
    // Single-precision cost: the largest cost rounds to 2^31 before the products.
    EXPECT_TRUE(GridAcceptsBaseItem(68));
    for (int32_t row = 69; row <= 73; ++row) EXPECT_FALSE(GridAcceptsBaseItem(row));
    EXPECT_EQ(StorePageOfPanel(4), 4);
    EXPECT_EQ(StorePageOfPanel(5), -1);
    EXPECT_EQ(StorePageOfPanel(-1), -1);
}

}  // namespace
