// Natural weapons and the creature hide from creature templates: merges into placed items,
// new entries, and changed blueprints saved as new item blueprints through the prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creaturerulesfixture.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"

namespace {

using krtest::CreatureRulesTest;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// PropertyName and CostValue of each property.
std::vector<std::pair<int, int>> PropertiesOf(const TKRItem& item) {
    std::vector<std::pair<int, int>> properties;
    for (const KRItemPropertyDef& property : item.Properties) properties.emplace_back(property.PropertyName, property.CostValue);
    return properties;
}

// One call of the palette hook. The defaulted comparison covers all four fields, so whole vectors
// of calls can be checked at once, order included.
struct PaletteCall {
    std::string resRef;
    int category, palette, type;
    bool operator==(const PaletteCall&) const = default;
};

// Tests put items into equipment slots 14 to 16 for natural weapons and 17 for the hide, apply a
// creature template by name, and then compare the slot contents, the item properties and the files
// written to the work folder.
class NaturalWeaponsTest : public CreatureRulesTest {
protected:
    void SetUp() override {
        CreatureRulesTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the items would be written into a half-prepared fixture.
        if (HasFatalFailure()) return;
        WriteFixtureItems();
    }
    // Fills a slot the way a blueprint creature holds an item: by name only, with no Instance. The
    // item itself is not loaded here.
    static void EquipResRef(TKRCreature& creature, int slot, const char* resRef) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(resRef);
        (*creature.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
    }
    // Fills a slot the way a placed creature holds an item: with an instance of its own, built
    // from the named blueprint, and no ResRef.
    static void EquipPlaced(TKRCreature& creature, int slot, const char* resRef) {
        TKRItemTemplate blueprint;
        ASSERT_TRUE(blueprint.Load(resRef, -1));
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->Instance = std::make_unique<TKRItemInstance>(nullptr, &blueprint);
        (*creature.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
    }
    // Gives the bare name for an entry held by ResRef, the name with "placed:" in front for an
    // instance, and an empty string for a free slot. One string comparison thus also checks which
    // kind of entry is there.
    static std::string SlotName(const TKRCreature& creature, int slot) {
        const auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
        if (!entry) return "";
        if (entry->ResRef) return entry->ResRef->CopyToString().Text();
        return entry->Instance ? "placed:" + std::string(entry->Instance->TemplateResRef.CopyToString().Text()) : "";
    }
    // The pointer is borrowed from the slot entry and ends with it, so fetch it again after a slot
    // is replaced. It is null for a free slot and for an entry held by name.
    static const TKRItemInstance* PlacedItem(const TKRCreature& creature, int slot) {
        const auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
        return entry ? entry->Instance.get() : nullptr;
    }
    // The properties of an item blueprint as the resource manager now finds it.
    static std::vector<std::pair<int, int>> BlueprintProperties(const std::string& resRef) {
        TKRItemTemplate blueprint;
        // A blueprint that cannot be loaded gives an empty list, which fails the comparison with
        // the expected properties instead of ending the test.
        if (!blueprint.Load(resRef.c_str(), -1)) return {};
        return PropertiesOf(blueprint);
    }
    // The hook keeps a pointer to the fixture and appends to paletteCalls. The rules object is a
    // local of the test body, so it is gone before the fixture is.
    void Record(TCreatureListFiles& rules) {
        rules.PaletteHook = [this](const CResRef& resRef, uint8_t category, int32_t palette, uint16_t type) {
            paletteCalls.push_back({resRef.CopyToString().Text(), category, palette, type});
        };
    }
    std::vector<PaletteCall> paletteCalls;
};

TEST_F(NaturalWeaponsTest, PlacedCreatureMergesIntoTheWeaponOfItsType) {
    auto placed = NewPlaced();
    // Slot 15 rather than the first one, so a match by item type can be told from simply taking
    // the lowest slot.
    EquipPlaced(*placed, 15, "claw_a");
    TCreatureListFiles rules(nullptr, placed.get());
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Slash")));
    // The dearer cost wins and the new property is appended; no other slot is used.
    EXPECT_EQ(PropertiesOf(*PlacedItem(*placed, 15)), (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    EXPECT_EQ(SlotName(*placed, 14), "");
    EXPECT_EQ(SlotName(*placed, 16), "");
    // Items of a placed creature are changed where they are, so no blueprint file is written.
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(NaturalWeaponsTest, AnUnmatchedWeaponTakesTheLowestFreeSlot) {
    auto placed = NewPlaced();
    // The bite is not of the type that Slash brings, so it keeps its single property and the claw
    // goes to slot 15, the next free one.
    EquipPlaced(*placed, 14, "bite_a");
    TCreatureListFiles rules(nullptr, placed.get());
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Slash")));
    EXPECT_EQ(SlotName(*placed, 15), "placed:claw_b");
    EXPECT_EQ(PropertiesOf(*PlacedItem(*placed, 14)), (std::vector<std::pair<int, int>>{{0, 1}}));
    // The index is the slot minus 14, and the pointer is to the very item in the slot, not to a
    // copy.
    EXPECT_EQ(rules.NaturalWeaponItems[1], static_cast<const TKRItem*>(PlacedItem(*placed, 15)));
}

TEST_F(NaturalWeaponsTest, MergingEveryWeaponOfABlueprintSavesTheChangedOnes) {
    auto blueprint = NewBlueprint();
    EquipResRef(*blueprint, 14, "claw_a");
    EquipResRef(*blueprint, 15, "bite_a");
    EquipResRef(*blueprint, 16, "claw_c");  // already as dear: not saved
    TCreatureListFiles rules(blueprint.get(), nullptr);
    Record(rules);
    std::vector<std::string> proposals;
    // Three answers serve two saved items. The first cancels for slot 14. The second, for slot 15,
    // turns into claw_a, which is taken, so the third prompt is for slot 15 again.
    std::vector<std::tuple<bool, std::string>> answers = {{false, "ignored"}, {true, "Claw_A!"}, {true, "my bite"}};
    rules.PromptHook = [&](const CExoString& caption, const CExoString& prompt, CExoString& value) {
        EXPECT_STREQ(caption.Text(), "Enter ResRef");
        EXPECT_STREQ(prompt.Text(), "A new was item created. Please enter a ResRef for it.");
        proposals.emplace_back(value.Text());
        // The proposal has just been appended, so the size minus one is the number of this call:
        // the first prompt reads answers[0].
        const auto [accepted, typed] = answers[proposals.size() - 1];
        value = CExoString(typed.c_str());
        return accepted;
    };
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("All")));
    // Cancel keeps the proposal; a taken name is asked for again; typed text becomes a resref.
    ASSERT_EQ(proposals.size(), 3u);
    // The proposal must already be a free name, because cancelling accepts it unseen.
    EXPECT_NE(proposals[0], "claw_a");
    const std::string first = proposals[0];
    EXPECT_EQ(SlotName(*blueprint, 14), first);
    EXPECT_EQ(SlotName(*blueprint, 15), "mybite");
    EXPECT_EQ(SlotName(*blueprint, 16), "claw_c");
    // No file for claw_c: its cost was already as high as the template's, so nothing changed and
    // no prompt came up for it.
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{first + ".uti", "mybite.uti"}));
    EXPECT_EQ(BlueprintProperties(first), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(BlueprintProperties("mybite"), (std::vector<std::pair<int, int>>{{0, 3}}));
    // The taken blueprint is left as it was.
    EXPECT_EQ(BlueprintProperties("claw_a"), (std::vector<std::pair<int, int>>{{0, 1}}));
    // One call for each saved item, under its final name; the rejected name does not appear.
    EXPECT_EQ(paletteCalls, (std::vector<PaletteCall>{{first, 3, 10, 2025}, {"mybite", 3, 10, 2025}}));
}

TEST_F(NaturalWeaponsTest, TheDefaultPromptIsThePlatformInputBox) {
    auto blueprint = NewBlueprint();
    EquipResRef(*blueprint, 14, "claw_a");
    TCreatureListFiles rules(blueprint.get(), nullptr);
    {
        // PromptHook is left unset, so the request goes to the modal input box, which this script
        // answers.
        ModalScript script;
        script.Input(Match::Exact(u"Enter ResRef"), Match::Contains(u"Please enter a ResRef"), u"typed_claw");
        ASSERT_TRUE(rules.ApplyTemplate(CExoString("All")));
    }
    // The underscore survives the conversion to a resref, unlike the space in "my bite" and the
    // exclamation mark in "Claw_A!" above.
    EXPECT_EQ(SlotName(*blueprint, 14), "typed_claw");
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"typed_claw.uti"}));
}

TEST_F(NaturalWeaponsTest, AFailedWriteWarnsAndKeepsTheOldResRef) {
    auto blueprint = NewBlueprint();
    EquipResRef(*blueprint, 14, "claw_a");
    // With the work folder gone the new blueprint has nowhere to go, which forces the write to
    // fail.
    std::filesystem::remove_all(temp.HostPathOf("work"));
    TCreatureListFiles rules(blueprint.get(), nullptr);
    // Without the prompt, the warning is the one modal window that the script has to answer.
    rules.PromptForResRef = false;
    Record(rules);
    {
        ModalScript script;
        script.Box(Match::Contains(u"could not be written"), Match::Exact(u"Warning"), plat::ui::IDOK);
        // A failed save is reported in the box but does not make ApplyTemplate fail.
        ASSERT_TRUE(rules.ApplyTemplate(CExoString("All")));
    }
    // The slot must not name a file that was never written, so it keeps the old resref and the
    // palette is not told.
    EXPECT_EQ(SlotName(*blueprint, 14), "claw_a");
    EXPECT_TRUE(paletteCalls.empty());
}

TEST_F(NaturalWeaponsTest, ATypedKeyMergeIntoABlueprintWeaponIsSaved) {
    auto blueprint = NewBlueprint();
    EquipResRef(*blueprint, 14, "claw_a");
    TCreatureListFiles rules(blueprint.get(), nullptr);
    rules.PromptForResRef = false;
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Slash")));
    // With the prompt off the name is generated, so the test reads it back from the slot instead
    // of expecting a fixed one.
    const std::string saved = SlotName(*blueprint, 14);
    EXPECT_NE(saved, "claw_a");
    EXPECT_EQ(BlueprintProperties(saved), (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    // Index 0 stands for slot 14, as in NaturalWeaponItems.
    EXPECT_TRUE(rules.NaturalWeaponChanged[0]);
}

TEST_F(NaturalWeaponsTest, AnExistingHideIsAlwaysSavedAgain) {
    auto blueprint = NewBlueprint();
    EquipResRef(*blueprint, 17, "hide_a");
    TCreatureListFiles rules(blueprint.get(), nullptr);
    rules.PromptForResRef = false;
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Hide")));
    // Nothing merged (the same property at the same cost), yet the hide is a new blueprint.
    const std::string saved = SlotName(*blueprint, 17);
    EXPECT_NE(saved, "hide_a");
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{saved + ".uti"}));
    EXPECT_EQ(BlueprintProperties(saved), (std::vector<std::pair<int, int>>{{2, 1}}));

    // With no hide in slot 17 there is nothing to merge into, so the template's hide is placed
    // under its own name.
    auto placed = NewPlaced();
    TCreatureListFiles onPlaced(nullptr, placed.get());
    ASSERT_TRUE(onPlaced.ApplyTemplate(CExoString("Hide")));
    EXPECT_EQ(SlotName(*placed, 17), "placed:hide_a");
}

TEST_F(NaturalWeaponsTest, NewWeaponsGoIntoTheFirstFreeSlots) {
    // A placed creature skips a weapon whose blueprint is missing; a blueprint keeps its resref.
    auto placed = NewPlaced();
    TCreatureListFiles onPlaced(nullptr, placed.get());
    ASSERT_TRUE(onPlaced.ApplyTemplate(CExoString("Claws")));
    // The missing blueprint does not use up a slot: bite_a moves up to 15 and 16 stays free.
    EXPECT_EQ(std::vector<std::string>({SlotName(*placed, 14), SlotName(*placed, 15), SlotName(*placed, 16)}),
              std::vector<std::string>({"placed:claw_a", "placed:bite_a", ""}));

    auto blueprint = NewBlueprint();
    TCreatureListFiles onBlueprint(blueprint.get(), nullptr);
    ASSERT_TRUE(onBlueprint.ApplyTemplate(CExoString("Claws")));
    // Names are stored here without loading the items, so the missing one takes slot 15 and bite_a
    // comes third.
    EXPECT_EQ(std::vector<std::string>({SlotName(*blueprint, 14), SlotName(*blueprint, 15), SlotName(*blueprint, 16)}),
              std::vector<std::string>({"claw_a", "nosuchitem", "bite_a"}));
    // New entries refer to blueprints as they stand; only merged or changed items are saved.
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(NaturalWeaponsTest, WithEverySlotFullNothingIsAdded) {
    auto placed = NewPlaced();
    // All three slots hold a bite, so the claw from Slash finds neither a weapon of its type nor a
    // free slot. Having nowhere to put a weapon still counts as success.
    for (int slot = 14; slot <= 16; ++slot) EquipPlaced(*placed, slot, "bite_a");
    TCreatureListFiles rules(nullptr, placed.get());
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Claws")));
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Slash")));
    for (int slot = 14; slot <= 16; ++slot) {
        EXPECT_EQ(SlotName(*placed, slot), "placed:bite_a") << slot;
        EXPECT_EQ(PropertiesOf(*PlacedItem(*placed, slot)), (std::vector<std::pair<int, int>>{{0, 1}})) << slot;
    }
}

TEST_F(NaturalWeaponsTest, PropertyMergeRules) {
    // Merging works on the two items passed in, so no creature is needed.
    TCreatureListFiles rules(nullptr, nullptr);
    TKRItemTemplate target, source, empty;
    target.AddProperty(krtest::Property(0, 0, 1, 2));
    target.AddProperty(krtest::Property(1, 0, 1, 1));
    source.AddProperty(krtest::Property(0, 0, 1, 1));  // cheaper: kept
    source.AddProperty(krtest::Property(1, 0, 1, 3));  // dearer: upgrades
    source.AddProperty(krtest::Property(1, 1, 1, 1));  // another subtype: appended
    KRItemPropertyDef parameter = krtest::Property(0, 0, 1, 1);
    parameter.Param1 = 4;
    source.AddProperty(parameter);  // another parameter: appended
    // The target starts as {0, 2}, {1, 1}. The first source property changes nothing, the second
    // raises {1, 1} to {1, 3} in its place, and the last two are added at the end in source order,
    // so existing properties keep their positions.
    EXPECT_TRUE(rules.MergeItemProperties(&target, &source));
    EXPECT_EQ(PropertiesOf(target), (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {1, 1}, {0, 1}}));
    // The result tells whether the target changed, so an empty source gives false, and so does a
    // null target.
    EXPECT_FALSE(rules.MergeItemProperties(&target, &empty));
    EXPECT_FALSE(rules.MergeItemProperties(nullptr, &source));
    TKRItemTemplate same;
    same.AddProperty(krtest::Property(0, 0, 1, 2));
    // An equal cost is not dearer, so the target stays as it is.
    EXPECT_FALSE(rules.MergeItemProperties(&target, &same));
}

}  // namespace
