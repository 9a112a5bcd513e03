// The plot model: the cast and its blueprints, props and the cast's inventories and keys, the
// steps with their flags and moves, and the generated resource lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/plotsummary.h"
#include "services/tlkstrings.h"
#include "support/objectmodelfixture.h"
#include "support/plot/plotbuilder.h"

namespace {

using krtest::NewCreature;
using krtest::NewDoor;
using krtest::NewItem;
using krtest::NewPlaceable;
using krtest::PlotBuilder;

// Lists the resrefs in inventory order, so a test can compare both the content and the places of
// the entries.
std::vector<std::string> InventoryOf(const TKRContainer& inventory) {
    std::vector<std::string> names;
    // An inventory without a list counts as empty, so the tests need not tell a missing list from
    // one with no entries.
    if (!inventory.Items) return names;
    // An entry without a resref appears as "?" instead of being skipped; leaving it out would hide
    // a broken entry from the comparison.
    for (const auto& entry : *inventory.Items)
        names.push_back(entry && entry->ResRef ? entry->ResRef->CopyToString().Text() : "?");
    return names;
}

class PlotSummaryTest : public krtest::ObjectModelTest {};

TEST_F(PlotSummaryTest, NewPlotNumbersAndNames) {
    TPlotSummary plot;
    EXPECT_EQ(plot.ID, 0);
    EXPECT_TRUE(plot.WizCreated);
    // The value -1 means that no place for acquire lines is known yet. It cannot be mistaken for
    // an index, since 0 would be the first line.
    EXPECT_EQ(plot.AcquireInsertLine, -1);
    EXPECT_EQ(plot.NamePrefix, "p000");
    // No count can be negative, so a sum of 0 proves that all four lists are empty.
    EXPECT_EQ(plot.GetCastCount() + plot.GetPropCount() + plot.GetNodeCount() + plot.GetResourceCount(), 0);
    EXPECT_FALSE(plot.AcquireScriptLines);
    EXPECT_FALSE(plot.Journal);
    plot.SetPlotId(7);
    EXPECT_EQ(plot.NamePrefix, "p007");
    TPlotNode node;
    // The plot has to be set before SetId, because the base name is put together from the plot's
    // prefix p007 and the step's own q003.
    node.Summary = &plot;
    node.SetId(3);
    EXPECT_EQ(node.BaseName, "p007q003");
    EXPECT_EQ(node.CastKind, kPlotKindNone);

    // The language is global, so its value is put back at the end. The checks in between do not
    // leave the function when they fail, which means the restoring line is reached.
    const int32_t saved = EditingLanguage;
    EditingLanguage = 1;
    // The name is stored under language 1 only, so the lookup succeeds because the editing
    // language is set to the same number.
    node.Name.AddString(1, CExoString("Find the ferry"), 0);
    EXPECT_EQ(GetNodeNameText(&node), "Find the ferry");
    EXPECT_EQ(GetNodeNameText(nullptr), "");
    EditingLanguage = saved;
}

TEST_F(PlotSummaryTest, CastLookUps) {
    PlotBuilder builder;
    // The roles are mixed on purpose. In the cast the order is c1, giver, d1, giver2, p1, while
    // the extras alone are numbered c1 = 0, d1 = 1, p1 = 2.
    TKRTemplate* first = NewCreature("c1", "C1");
    builder.Cast(kPlotExtra, first);
    TPlotCastMember* giver = builder.Cast(kPlotGiver, NewCreature("giver", "GIVER"));
    TKRTemplate* second = NewDoor("d1", "D1");
    builder.Cast(kPlotExtra, second);
    builder.Cast(kPlotGiver, NewCreature("giver2", "GIVER2"));  // only the first of a role is its giver
    TKRTemplate* third = NewPlaceable("p1", "P1");
    builder.Cast(kPlotExtra, third);
    TPlotSummary& plot = builder.Plot();

    EXPECT_EQ(plot.GetPlotGiver(), giver);
    EXPECT_EQ(plot.GetVillain(), nullptr);
    EXPECT_EQ(plot.GetVillainTemplate(), nullptr);
    EXPECT_EQ(plot.GetPlotGiverTemplate(), giver->Template);
    // Occurrences of a role are counted from 1 here, so 2 asks for the second giver.
    EXPECT_EQ(plot.FindCastMember(kPlotGiver, 2)->GetTag(), "GIVER2");
    EXPECT_EQ(plot.GetExtraTemplate(0), first);
    EXPECT_EQ(plot.GetExtraTemplate(2), third);
    EXPECT_EQ(plot.GetExtraTemplate(3), nullptr);
    // GetExtra does not share the numbering of GetExtraTemplate: 0 names no extra, although the
    // extra template 0 exists.
    EXPECT_EQ(plot.GetExtra(0), nullptr);
    EXPECT_EQ(plot.IndexOfExtraTemplate(second), 1);
    // The giver's blueprint is in the cast but not among the extras, so the search must look at
    // the role as well as the pointer.
    EXPECT_EQ(plot.IndexOfExtraTemplate(giver->Template), -1);
    EXPECT_EQ(plot.IndexOfExtraTemplate(nullptr), -1);
    // Five members, one giver found first, no villain.
    EXPECT_EQ(plot.GetExtraCount(), 4);
    EXPECT_EQ(plot.GetCastMember(5), nullptr);
    EXPECT_EQ(plot.GetCastMember(-1), nullptr);
    EXPECT_EQ(plot.GetCastMember(2)->GetKind(), kPlotKindDoor);
    EXPECT_EQ(plot.GetCastMember(4)->GetKind(), kPlotKindPlaceable);

    // Null is refused and changes nothing. The positions below confirm it: with five members, the
    // insertion at 1 makes six.
    EXPECT_EQ(plot.InsertCastMember(nullptr, 0), -1);
    EXPECT_EQ(plot.InsertCastMember(std::make_unique<TPlotCastMember>(), 1), 1);
    // A position past the end is cut to the end. The cast has six members by now, so the new one
    // gets index 6.
    EXPECT_EQ(plot.InsertCastMember(std::make_unique<TPlotCastMember>(), 99), 6);
    EXPECT_EQ(plot.InsertExtra(nullptr, 0, true), -1);
    // The new extra goes to the front and moves the others up by one. It is now cast member 0 and
    // extra 0 at once, so the checks below can use either numbering.
    const int32_t inserted = plot.InsertExtra(NewCreature("c9", "C9"), 0, false);
    EXPECT_EQ(inserted, 0);
    EXPECT_FALSE(plot.GetCastMember(0)->CopyBlueprint);
    EXPECT_EQ(plot.GetCastMember(0)->Type, kPlotExtra);
    plot.SetExtraCopy(0, true);
    EXPECT_TRUE(plot.GetCastMember(0)->CopyBlueprint);
    plot.SetPlotGiverCopy(false);
    EXPECT_FALSE(giver->CopyBlueprint);
    plot.SetVillainCopy(false);  // no villain: nothing

    // Members are recognised by address. This one lives on the stack and was never inserted, so it
    // has to be refused and must not be freed by the plot.
    TPlotCastMember stranger;
    EXPECT_FALSE(plot.RemoveCastMember(&stranger));
    EXPECT_FALSE(plot.RemoveCastMember(nullptr));
}

// Which blueprints the plot frees: run under the sanitizer build, a wrong free shows here.
TEST_F(PlotSummaryTest, SetTemplateOwnership) {
    PlotBuilder builder;
    TPlotSummary& plot = builder.Plot();
    // No giver: a member is appended, even for none.
    TKRTemplate* giverBlueprint = NewCreature("g", "G");
    plot.SetPlotGiverTemplate(giverBlueprint);
    ASSERT_NE(plot.GetPlotGiver(), nullptr);
    EXPECT_EQ(plot.GetPlotGiver()->Summary, &plot);
    // The step is made while the giver is present, so the checks below can follow how its cached
    // cast pointers change with each replacement.
    TPlotNode* step = builder.Node(plot.GetPlotGiver());
    EXPECT_EQ(step->CastCreature, giverBlueprint);
    // The blueprint held already stays (a free here would be a use after free below).
    plot.SetPlotGiverTemplate(giverBlueprint);
    EXPECT_EQ(plot.GetPlotGiverTemplate(), giverBlueprint);
    EXPECT_EQ(giverBlueprint->AsCreature()->Tag, "G");
    // Another blueprint: the old one is freed, the step sees the new one.
    TKRTemplate* door = NewDoor("d", "D");
    plot.SetPlotGiverTemplate(door);
    EXPECT_EQ(plot.GetPlotGiver()->GetKind(), kPlotKindDoor);
    EXPECT_EQ(step->CastKind, kPlotKindDoor);
    EXPECT_EQ(step->CastDoor, door);
    // The pointer for the old kind has to be cleared together with the change. The creature it
    // named has been freed, so keeping it would leave a dangling pointer.
    EXPECT_EQ(step->CastCreature, nullptr);
    // Null removes and frees the giver; the step names no member any more.
    plot.SetPlotGiverTemplate(nullptr);
    EXPECT_EQ(plot.GetPlotGiver(), nullptr);
    EXPECT_EQ(step->CastMember, nullptr);
    EXPECT_EQ(step->CastTemplate, nullptr);
    plot.SetPlotGiverTemplate(nullptr);  // no giver and none: an empty giver is appended
    ASSERT_NE(plot.GetPlotGiver(), nullptr);
    EXPECT_EQ(plot.GetPlotGiver()->Template, nullptr);

    // Unlike the giver, a missing villain is not appended for null. The count stays at 1, which is
    // the empty giver from above.
    plot.SetVillainTemplate(nullptr);
    EXPECT_EQ(plot.GetVillain(), nullptr);
    EXPECT_EQ(plot.GetCastCount(), 1);
    TKRTemplate* villain = NewPlaceable("v", "V");
    plot.SetVillainTemplate(villain);
    // Setting the same blueprint twice must not free it, just as with the giver; the next line
    // still reads it from the plot.
    plot.SetVillainTemplate(villain);
    EXPECT_EQ(plot.GetVillainTemplate(), villain);
    plot.SetVillainTemplate(NewCreature("v2", "V2"));
    EXPECT_EQ(plot.GetVillain()->GetKind(), kPlotKindCreature);
    plot.SetVillainTemplate(nullptr);
    EXPECT_EQ(plot.GetVillain(), nullptr);

    // Extras: none yet appends and answers with the index in the cast list.
    EXPECT_EQ(plot.SetExtraTemplate(NewCreature("e1", "E1"), 0), 1);
    // The number 5 lies far past the only extra, so the blueprint is appended. The answer is the
    // place in the cast, 2, because the empty giver stands at 0 and e1 at 1.
    EXPECT_EQ(plot.SetExtraTemplate(NewCreature("e2", "E2"), 5), 2);
    TKRTemplate* replacement = NewDoor("e1b", "E1B");
    // When an extra is replaced, the answer is the extra number that was passed in, 0, and not its
    // cast index, which is 1. Callers have to know which of the two cases they are in.
    EXPECT_EQ(plot.SetExtraTemplate(replacement, 0), 0);
    EXPECT_EQ(plot.GetExtraTemplate(0), replacement);
    EXPECT_EQ(plot.SetExtraTemplate(replacement, 0), 0);
    // Removing also answers with the number passed in. The remaining cast is the empty giver and
    // the door, so one extra is left.
    EXPECT_EQ(plot.SetExtraTemplate(nullptr, 1), 1);
    EXPECT_EQ(plot.GetExtraCount(), 1);
    // The index 2 belonged to the member that was appended for a moment. It no longer names anyone
    // when the call returns.
    EXPECT_EQ(plot.SetExtraTemplate(nullptr, 4), 2);  // appended and removed again
    EXPECT_EQ(plot.GetCastCount(), 2);

    // A member's SetTemplate leaves the old blueprint to its caller.
    TPlotCastMember member;
    // Held by the test, because the next SetTemplate only lets go of the pointer. Without an owner
    // here the old blueprint would leak.
    std::unique_ptr<TKRTemplate> old(NewCreature("old", "OLD"));
    member.SetTemplate(old.get());
    member.SetTemplate(NewItem("item", "ITEM"));
    EXPECT_EQ(member.GetKind(), kPlotKindNone);  // an item is no cast kind
    EXPECT_EQ(member.GetTag(), "");
    EXPECT_EQ(old->AsCreature()->Tag, "OLD");

    // Props: outside the list appends, inside replaces and frees, null removes.
    TKRItemTemplate* amulet = NewItem("amulet", "AMULET");
    // Index 3 in an empty list appends, and the answer is the real position 0.
    EXPECT_EQ(plot.SetPropTemplate(amulet, 3), 0);
    EXPECT_TRUE(plot.GetProp(0)->CopyBlueprint);
    step->SetItemGive(plot.GetProp(0));
    // The same blueprint again must not be freed, since the prop and the step that gives it still
    // use it.
    EXPECT_EQ(plot.SetPropTemplate(amulet, 0), 0);
    EXPECT_EQ(plot.GetPropTemplate(0), amulet);
    TKRItemTemplate* ring = NewItem("ring", "RING");
    EXPECT_EQ(plot.SetPropTemplate(ring, 0), 0);
    EXPECT_EQ(plot.IndexOfPropTemplate(ring), 0);
    EXPECT_EQ(plot.IndexOfPropTemplate(nullptr), -1);
    plot.SetPropCopy(0, false);
    EXPECT_FALSE(plot.GetProp(0)->CopyBlueprint);
    // Removing the prop must also clear the step's reference to it, which is checked below;
    // otherwise ItemGive would point to freed memory.
    EXPECT_EQ(plot.SetPropTemplate(nullptr, 0), 0);
    EXPECT_EQ(plot.GetPropCount(), 0);
    EXPECT_EQ(step->ItemGive, nullptr);
    EXPECT_EQ(plot.IndexOfProp(nullptr), -1);
}

TEST_F(PlotSummaryTest, ReplacingAPropItemFollowsInventoriesAndKeys) {
    PlotBuilder builder;
    // The amulet is entered twice with another item between the two, to show how many entries one
    // call removes and that the rest keep their order.
    TKRCreatureTemplate* creature = NewCreature("holder", "HOLDER");
    krtest::PutInventoryEntry(*creature, "kr_amulet001");
    krtest::PutInventoryEntry(*creature, "other");
    krtest::PutInventoryEntry(*creature, "kr_amulet001");
    TKRPlaceableTemplate* chest = NewPlaceable("chest", "CHEST", "AMULET");
    krtest::PutInventoryEntry(*chest, "kr_amulet001");
    TKRDoorTemplate* door = NewDoor("door", "DOOR", "AMULET");
    TKRDoorTemplate* keyless = NewDoor("keyless", "KEYLESS", "");
    // Differs from the item's tag AMULET only in case, so it must not be treated as a key for that
    // item.
    TKRDoorTemplate* otherKey = NewDoor("locked", "LOCKED", "amulet");
    builder.Cast(kPlotGiver, creature);
    builder.Cast(kPlotExtra, chest);
    builder.Cast(kPlotExtra, door);
    builder.Cast(kPlotExtra, keyless);
    builder.Cast(kPlotExtra, otherKey);
    TPlotSummary& plot = builder.Plot();
    // The two items stay outside the plot and are owned by the test. ReplacePropItem only reads
    // them, so the same pair can be passed several times.
    std::unique_ptr<TKRItemTemplate> oldItem(NewItem("kr_amulet001", "AMULET"));
    std::unique_ptr<TKRItemTemplate> newItem(NewItem("kr_ring001", "RING"));

    // Removing only, keys cleared.
    plot.ReplacePropItem(oldItem.get(), newItem.get(), false, false);
    // Only the first match is removed per call: amulet, other, amulet becomes other, amulet.
    EXPECT_EQ(InventoryOf(*creature), (std::vector<std::string>{"other", "kr_amulet001"}));
    EXPECT_EQ(InventoryOf(*chest), (std::vector<std::string>{}));
    EXPECT_EQ(door->KeyName, "");
    EXPECT_EQ(chest->KeyName, "");
    EXPECT_EQ(keyless->KeyName, "");  // an empty key is no key of a tagless item either
    EXPECT_EQ(otherKey->KeyName, "amulet");  // tags compare exactly

    // Re-adding with the new tag as key.
    door->KeyName = CExoString("AMULET");
    plot.ReplacePropItem(oldItem.get(), newItem.get(), true, true);
    // The second amulet is taken out and the ring is appended at the end, not put into the place
    // that became free.
    EXPECT_EQ(InventoryOf(*creature), (std::vector<std::string>{"other", "kr_ring001"}));
    EXPECT_EQ(door->KeyName, "RING");
    // Nothing of the old item left: the inventory stays, re-adding needs a removal.
    plot.ReplacePropItem(oldItem.get(), newItem.get(), true, true);
    EXPECT_EQ(InventoryOf(*creature), (std::vector<std::string>{"other", "kr_ring001"}));
    // Replace key tags without a new blueprint: "".
    plot.ReplacePropItem(newItem.get(), nullptr, true, true);
    EXPECT_EQ(door->KeyName, "");
    EXPECT_EQ(InventoryOf(*creature), (std::vector<std::string>{"other"}));

    // SetPropTemplate replaces the item in the cast first and keeps keys with the new tag.
    krtest::PutInventoryEntry(*chest, "kr_amulet001");
    door->KeyName = CExoString("AMULET");
    // The plot has no props yet, so this one is appended. It is a different object from oldItem
    // with the same resref and tag, which suffices because inventories and keys store names, not
    // pointers.
    plot.SetPropTemplate(NewItem("kr_amulet001", "AMULET"), 0);
    plot.SetPropTemplate(NewItem("kr_gem001", "GEM"), 0);
    // Replacing the prop takes the amulet out of the chest without adding the gem, while the
    // door's key follows to GEM.
    EXPECT_EQ(InventoryOf(*chest), (std::vector<std::string>{}));
    EXPECT_EQ(door->KeyName, "GEM");
    // The chest lost its key in the first call, so it has no AMULET left that could be changed.
    EXPECT_EQ(chest->KeyName, "");
}

TEST_F(PlotSummaryTest, NodeFlagsAsATable) {
    std::unique_ptr<TKRItemTemplate> item(NewItem("kr_amulet001", "AMULET"));
    // A prop without a blueprint is enough here, as the flags only ask whether the loot pointer is
    // set.
    TPlotProp prop(nullptr, true);
    TPlotCastMember unlocker;
    // The first group of flags describes the step, the second the expected answers: whether the
    // conversation writes the journal, and whether acquiring an item completes the step.
    struct Case {
        const char* what;
        bool journal, enemy, loot, give, killable, pickable, hasUnlocker;
        bool inConversation, onAcquire;
    };
    // The two answers are not opposites. An enemy without an item gives false for both, as its
    // death completes it, and so does a step with an unlocker. A given item moves the completion
    // to the acquiring only together with an enemy, a killable giver or a pickable item.
    const Case cases[] = {
        {"plain step with an entry", true, false, false, false, false, false, false, true, false},
        {"no entry", false, false, false, false, false, false, false, false, false},
        {"enemy", true, true, false, false, false, false, false, false, false},
        {"enemy with a given item", true, true, false, true, false, false, false, false, true},
        {"loot", true, false, true, false, false, false, false, false, true},
        {"given item only", true, false, false, true, false, false, false, true, false},
        {"given item, killable", true, false, false, true, true, false, false, false, true},
        {"given item, pickable", true, false, false, true, false, true, false, false, true},
        {"killable without item", true, false, false, false, true, false, false, true, false},
        {"unlocker", true, false, false, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotNode node;
        if (c.journal) node.JournalEntry.AddString(0, CExoString("entry"), 0);
        node.Enemy = c.enemy;
        node.ItemLoot = c.loot ? &prop : nullptr;
        // Only the resref is set, not the prop pointer, so the expected answers also show that the
        // given item is recognised by its resref.
        node.ItemGiveResRef = c.give ? CResRef("kr_amulet001") : CResRef();
        node.Killable = c.killable;
        node.ItemGivePickable = c.pickable;
        node.Unlocker = c.hasUnlocker ? &unlocker : nullptr;
        EXPECT_EQ(node.HasJournalEntry(), c.journal);
        EXPECT_EQ(node.JournalInConversation(), c.inConversation);
        EXPECT_EQ(node.CompletesOnAcquire(), c.onAcquire);
    }
    TPlotNode byStrRef;
    // A string reference counts as an entry even if no text is stored for any language.
    byStrRef.JournalEntry.StrRef = 5;
    EXPECT_TRUE(byStrRef.HasJournalEntry());

    // The release hands the item over to the prop; the unique_ptr must not free it as well.
    TPlotProp held(item.release(), true);
    TPlotNode node;
    // Setting a prop copies its resref and tag into the step. The script builders and the flags
    // can then work with these names.
    node.SetItemGive(&held);
    EXPECT_EQ(node.ItemGiveResRef, CResRef("kr_amulet001"));
    EXPECT_EQ(node.ItemGiveTag, "AMULET");
    node.SetItemTake(&held);
    EXPECT_EQ(node.ItemTakeTag, "AMULET");
    // Null must clear the copies too. A resref left behind would still make the step look as if it
    // gave an item.
    node.SetItemGive(nullptr);
    node.SetItemTake(nullptr);
    EXPECT_TRUE(node.ItemGiveResRef.IsEmpty());
    EXPECT_TRUE(node.ItemGiveTag.IsEmpty());
    EXPECT_TRUE(node.ItemTakeTag.IsEmpty());
}

TEST_F(PlotSummaryTest, FindsStepsOfABlueprintAndOfAnItem) {
    PlotBuilder builder;
    TKRCreatureTemplate* giverBlueprint = NewCreature("g", "G");
    TPlotCastMember* giver = builder.Cast(kPlotGiver, giverBlueprint);
    // The key name equals the tag of the key item, so a step at this door uses the key although
    // the step itself names no item.
    TPlotCastMember* door = builder.Cast(kPlotExtra, NewDoor("d", "D", "KEY"));
    TPlotCastMember* chest = builder.Cast(kPlotExtra, NewPlaceable("c", "C", "KEY"));
    TKRItemTemplate* keyItem = NewItem("key", "KEY");
    TKRItemTemplate* amuletItem = NewItem("amulet", "AMULET");
    // An item with an empty tag would match every door without a key if the two empty strings were
    // simply compared. The keyless door below makes sure that such a step exists.
    TKRItemTemplate* untagged = NewItem("plain", "");
    TPlotProp* key = builder.Prop(keyItem);
    TPlotProp* amulet = builder.Prop(amuletItem);
    builder.Prop(untagged);
    TPlotNode* first = builder.Node(giver);
    first->SetItemGive(amulet);
    TPlotNode* second = builder.Node(door);  // needs the key
    TPlotNode* third = builder.Node(giver);
    third->SetItemTake(key);
    TPlotNode* fourth = builder.Node(chest);
    fourth->SetItemLoot(amulet);
    builder.Node(builder.Cast(kPlotExtra, NewDoor("open", "OPEN", "")));
    TPlotSummary& plot = builder.Plot();

    // The list starts with an entry to show that a search replaces its content and does not append
    // to it.
    std::vector<TPlotNode*> found = {first};
    EXPECT_EQ(plot.FindNodesUsingItem(keyItem, &found), 3);
    EXPECT_EQ(found, (std::vector<TPlotNode*>{second, third, fourth}));  // fourth: the chest's key
    // The amulet is given in the first step and looted in the fourth, so giving and looting both
    // count as use.
    EXPECT_EQ(plot.FindNodesUsingItem(amuletItem, &found), 2);
    EXPECT_EQ(found, (std::vector<TPlotNode*>{first, fourth}));
    // A tagless item is the key of no keyless door.
    EXPECT_EQ(plot.FindNodesUsingItem(untagged, nullptr), 0);
    EXPECT_EQ(plot.FindNodesUsingItem(nullptr, &found), 0);
    // Asking for no item empties the list as well, so the result of the previous search cannot be
    // taken for the new one.
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(plot.FindNodesOfCastTemplate(giverBlueprint, &found), 2);
    EXPECT_EQ(found, (std::vector<TPlotNode*>{first, third}));
    EXPECT_EQ(plot.FindNodesOfCastTemplate(door->Template, nullptr), 1);
}

TEST_F(PlotSummaryTest, SwapRules) {
    struct Case {
        const char* what;
        bool down;       // MoveNodeDown(index) else MoveNodeUp(index)
        int32_t index;
        bool lowerHasConv, lowerEnemy, sameCast;
        // An index into the steps, while the expected prerequisite further down is an ID. Index 1
        // is the step with ID 2.
        int32_t lowerPrerequisite;  // index of the prerequisite of the node moved up, -1 for none
        bool expected;
        std::vector<int32_t> expectedOrder;  // IDs after the move
        int32_t expectedPrerequisiteId;      // of the node moved up, -1 for none
    };
    // Three steps with IDs 1, 2, 3; "lower" is the node that moves up.
    const Case cases[] = {
        {"first node up", false, 0, false, false, false, -1, false, {1, 2, 3}, -1},
        {"last node down", true, 2, false, false, false, -1, false, {1, 2, 3}, -1},
        {"plain swap", false, 2, false, false, false, -1, true, {1, 3, 2}, -1},
        {"above its prerequisite takes the one above that", false, 2, false, false, false, 1, true, {1, 3, 2}, 1},
        {"above a first-node prerequisite: none", true, 0, false, false, false, 0, true, {2, 1, 3}, -1},
        {"above its prerequisite with a conversation", false, 2, true, false, false, 1, false, {1, 2, 3}, 2},
        {"conversation without prerequisite moves", false, 2, true, false, false, -1, true, {1, 3, 2}, -1},
        {"a prerequisite further up stays", false, 2, true, false, false, 0, true, {1, 3, 2}, 1},
        {"enemy above the same cast member", false, 2, false, true, true, -1, false, {1, 2, 3}, -1},
        {"enemy above another member", false, 2, false, true, false, -1, true, {1, 3, 2}, -1},
        {"enemy check after the prerequisite check changes nothing", false, 2, false, true, true, 1, false, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotBuilder builder;
        TPlotCastMember* a = builder.Cast(kPlotGiver, NewCreature("a", "A"));
        TPlotCastMember* b = builder.Cast(kPlotExtra, NewCreature("b", "B"));
        builder.Node(a);
        builder.Node(a);
        builder.Node(a);
        TPlotSummary& plot = builder.Plot();
        // Moving a step down swaps it with the next one, so the step that moves up, and to which
        // the rules apply, is index + 1. Moving index 0 down checks the step at index 1.
        const int32_t lowerIndex = c.down ? c.index + 1 : c.index;
        TPlotNode* lower = plot.GetNode(lowerIndex);
        // Moving the last step down gives index 3, where there is no step to prepare or to check
        // afterwards.
        if (lower) {
            lower->HasConv = c.lowerHasConv;
            lower->Enemy = c.lowerEnemy;
            // All steps start with member a, so only the moved one has to change for the rows with
            // different members.
            if (!c.sameCast) lower->SetCastMember(b);
            // For -1 the lookup returns null, which is the same as no prerequisite.
            lower->PreReq = plot.GetNode(c.lowerPrerequisite);
        }
        const bool moved = c.down ? plot.MoveNodeDown(c.index) : plot.MoveNodeUp(c.index);
        EXPECT_EQ(moved, c.expected);
        std::vector<int32_t> order;
        // The IDs are read in list order, so they show the new order only because a move does not
        // renumber the steps.
        for (int32_t i = 0; i < plot.GetNodeCount(); ++i) order.push_back(plot.GetNode(i)->ID);
        EXPECT_EQ(order, c.expectedOrder);  // IDs are not renumbered
        if (lower) {
            EXPECT_EQ(lower->PreReq ? lower->PreReq->ID : -1, c.expectedPrerequisiteId);
        }
    }
    // With a single step every move has to fail: there is no neighbour below, no step at index 1,
    // and -1 is outside the list.
    PlotBuilder builder;
    builder.Node(nullptr);
    EXPECT_FALSE(builder.Plot().MoveNodeDown(0));
    EXPECT_FALSE(builder.Plot().MoveNodeUp(1));
    EXPECT_FALSE(builder.Plot().MoveNodeDown(-1));
}

TEST_F(PlotSummaryTest, DeletingAStepReleasesItsConversation) {
    PlotBuilder builder;
    TPlotCastMember* giver = builder.Cast(kPlotGiver, NewCreature("g", "G"));
    // Set by hand, as if two steps spoke through the giver, so that the drop by exactly one can be
    // seen.
    giver->ConvNodeCount = 2;
    TPlotNode* first = builder.Node(giver);
    // Only a step with a conversation gives back its share of the count when it is deleted.
    first->HasConv = true;
    // Needs the step that is about to be deleted, which would leave a pointer to freed memory if
    // the plot did not clear it.
    TPlotNode* second = builder.Node(giver, first);
    TPlotSummary& plot = builder.Plot();
    EXPECT_FALSE(plot.DeleteNode(2));
    EXPECT_FALSE(plot.DeleteNode(-1));
    EXPECT_TRUE(plot.DeleteNode(0));
    EXPECT_EQ(giver->ConvNodeCount, 1);
    EXPECT_EQ(plot.GetNode(0), second);
    EXPECT_EQ(second->PreReq, nullptr);  // no reference to the freed step
    EXPECT_EQ(plot.InsertNode(nullptr, 0), -1);
    // The insertion at 0 pushes the remaining step to index 1, and the refused null before it has
    // left no gap.
    EXPECT_EQ(plot.InsertNode(std::make_unique<TPlotNode>(), 0), 0);
    EXPECT_EQ(plot.GetNode(1), second);
}

TEST_F(PlotSummaryTest, GeneratedResourcesAndScripts) {
    TPlotSummary plot;
    plot.AddResource(CExoString("p007_giver"), 2027);
    // Name and type together identify an entry. This repetition is dropped, while the same name
    // with type 2029 below is a second entry.
    plot.AddResource(CExoString("p007_giver"), 2027);
    plot.AddResource(CExoString("p007_giver"), 2029);
    plot.AddResource(CExoString("P007_Giver"), 2027);  // another name: case counts
    plot.AddResource(CExoString(""), 2027);
    plot.AddResource(CResRef(), 2009);
    plot.AddResource(CResRef("p007_Conv"), 2029);  // the case as set
    // Seven calls leave four entries: one repetition and two empty names were ignored.
    ASSERT_EQ(plot.GetResourceCount(), 4);
    int32_t type = 0;
    EXPECT_EQ(plot.GetResource(2, type), "P007_Giver");
    EXPECT_EQ(type, 2027);
    EXPECT_EQ(plot.GetResource(3, type), "p007_Conv");
    // An index outside the list gives an empty name and also overwrites the type with 0xFFFF, so
    // that the 2027 or 2029 of an earlier call cannot be mistaken for an answer.
    EXPECT_EQ(plot.GetResource(9, type), "");
    EXPECT_EQ(type, 0xFFFF);
    EXPECT_EQ(plot.IndexOfResource(CExoString("p007_giver"), 2029), 1);
    EXPECT_EQ(plot.IndexOfResource(CExoString("P007_GIVER"), 2027), -1);

    // One call adds an entry to the script list and three resources with the same name, of types
    // 2009, 2010 and 2064. They follow the four entries above at the indexes 4, 5 and 6.
    plot.AddScript(CResRef("p007q001_sh"), true);
    plot.AddScript(CResRef("p007q001_ac"), false);
    ASSERT_EQ(plot.ScriptList.size(), 2u);
    EXPECT_EQ(plot.ScriptList[0].Name, "p007q001_sh");
    // The flag passed to AddScript is kept as the entry's value, 1 for true and 0 for false.
    EXPECT_EQ(plot.ScriptList[0].Value, 1);
    EXPECT_EQ(plot.ScriptList[1].Value, 0);
    EXPECT_EQ(plot.IndexOfResource(CExoString("p007q001_sh"), 2009), 4);
    EXPECT_EQ(plot.IndexOfResource(CExoString("p007q001_sh"), 2010), 5);
    EXPECT_EQ(plot.IndexOfResource(CExoString("p007q001_sh"), 2064), 6);
    // The four entries from above plus three for each of the two scripts.
    EXPECT_EQ(plot.GetResourceCount(), 10);
}

TEST(PlotResourceNames, OnlyPlainNamesOfKnownTypesTouchFiles) {
    struct Case {
        const char* name;
        int32_t type;
        bool safe;
    };
    // A name may have up to 16 letters, digits and underscores; separators, colons, dots and
    // blanks are refused, as they could lead to another file or directory. The type needs a known
    // extension and must fit: cut to 16 bits, 70000 would become 4464 and -1 would become 0xFFFF.
    const Case cases[] = {
        {"p007q001_sh", 2009, true},
        {"P007_Giver", 2027, true},
        {"abcdefghijklmnop", 2029, true},    // 16 characters
        {"abcdefghijklmnopq", 2029, false},  // 17
        {"", 2009, false},
        {"..", 2009, false},
        {"..\\module", 2009, false},
        {"sub/file", 2009, false},
        {"sub\\file", 2009, false},
        {"c:file", 2009, false},
        {"name.kss", 2009, false},
        {"with blank", 2009, false},
        {"p007", 0xFFFF, false},
        {"p007", -1, false},
        {"p007", 70000, false},
        {"p007", 1234, false},  // no extension
        {"p007", 2065, true},
    };
    for (const Case& c : cases) {
        // Several rows share the name p007, so the type is needed in the trace to tell which one
        // failed.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type));
        EXPECT_EQ(IsSafePlotResource(CExoString(c.name), c.type), c.safe);
    }
}

}  // namespace
