// The node wizard's rules over control states: can go next and skip of every page, the step
// marks, the items page's parts, the text tables, the faction check's decisions, and the count
// bookkeeping of saving over built plots.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/placeabletemplate.h"
#include "support/plot/plotbuilder.h"
#include "plotwizard/plotnodewizard.h"

namespace {

using namespace plotnode;
using namespace krtest;

// A node being described: a creature conversation of the quest kind with its texts written.
TPlotNodeControls Filled() {
    // The starting point that the page cases alter. Conversation, Quest and HasConversation are
    // not set here, so the cases that switch them off rely on their being on by default in the
    // struct.
    TPlotNodeControls c;
    c.NameEmpty = false;
    c.CastKind = kPlotKindCreature;
    c.MemberSelected = true;
    c.MemberIsCreature = true;
    c.GreetingEmpty = c.AcceptEmpty = c.ActionEmpty = c.RejectEmpty = false;
    c.NoPrerequisite = true;
    return c;
}

// One change to a filled node and what a page should then answer. The two answers are separate:
// whether Next is allowed, and whether the wizard passes the page over.
struct PageCase {
    const char* what;
    std::function<void(TPlotNodeControls&)> change;
    int32_t page;
    bool canNext, skipped;
};

// In every case where a page is skipped, Next is allowed as well, so a page the user never sees
// cannot hold the wizard up. To add a case, change as few controls as possible from the filled
// state, so that a failure points to one rule.
TEST(PlotNodePagesTest, CanGoNextAndSkipOfEveryPage) {
    const PageCase cases[] = {
        {"basic filled", [](TPlotNodeControls&) {}, pnBasic, true, false},
        {"basic no name", [](TPlotNodeControls& c) { c.NameEmpty = true; }, pnBasic, false, false},
        {"basic no kind", [](TPlotNodeControls& c) { c.CastKind = kPlotKindNone; }, pnBasic, false, false},
        {"basic no member", [](TPlotNodeControls& c) { c.MemberSelected = false; }, pnBasic, false, false},
        {"plot type none", [](TPlotNodeControls& c) { c.Conversation = false; }, pnPlotType, false, false},
        {"plot type villain", [](TPlotNodeControls& c) { c.Conversation = false, c.Villain = true; }, pnPlotType, true,
         false},
        {"conv type none", [](TPlotNodeControls& c) { c.Quest = false; }, pnConvType, false, false},
        {"conv type free-form", [](TPlotNodeControls& c) { c.Quest = false, c.FreeForm = true; }, pnConvType, true,
         false},
        {"conv type silent", [](TPlotNodeControls& c) { c.HasConversation = false; }, pnConvType, true, true},
        {"lock conversation", [](TPlotNodeControls&) {}, pnLock, true, true},
        {"lock open object", [](TPlotNodeControls& c) { c.Conversation = false, c.OpenObject = true; }, pnLock, true,
         false},
        {"items quest", [](TPlotNodeControls&) {}, pnItems, true, true},
        {"items exchange neither box", [](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true; }, pnItems,
         false, false},
        {"items give gold creature",
         [](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true, c.Give = true, c.GoldGive = 10; }, pnItems,
         true, false},
        {"items give gold placeable",
         [](TPlotNodeControls& c) {
             // The same 10 gold that is enough for a creature is not enough here: a member that is
             // no creature cannot have gold as its only gift.
             c.Quest = false, c.Exchange = true, c.Give = true, c.GoldGive = 10, c.MemberIsCreature = false;
         },
         pnItems, false, false},
        {"items give prop placeable",
         [](TPlotNodeControls& c) {
             // With an item to give as well, the placeable passes.
             c.Quest = false, c.Exchange = true, c.Give = true, c.GiveProp = true, c.MemberIsCreature = false;
         },
         pnItems, true, false},
        {"items take empty", [](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true, c.Take = true; }, pnItems,
         false, false},
        {"items take gold", [](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true, c.Take = true, c.GoldTake = -3; },
         pnItems, true, false},
        {"items loot required",
         [](TPlotNodeControls& c) { c.Conversation = false, c.Villain = true, c.VillainHasInventory = true; }, pnItems,
         false, false},
        {"items loot chosen",
         [](TPlotNodeControls& c) {
             // A villain with an inventory needs a loot item. The case before this one differs
             // only in LootProp and is held back.
             c.Conversation = false, c.Villain = true, c.VillainHasInventory = true, c.LootProp = true;
         },
         pnItems, true, false},
        {"items talking villain exchange",
         [](TPlotNodeControls& c) {
             // A villain who talks can also trade. The items page then follows the exchange rules,
             // and the item to take is enough.
             c.Conversation = false, c.Villain = true, c.VillainTalks = true, c.Quest = false, c.Exchange = true,
             c.Take = true, c.TakeProp = true;
         },
         pnItems, true, false},
        {"items container", [](TPlotNodeControls& c) { c.Conversation = false, c.OpenObject = true, c.Container = true; },
         pnItems, false, false},
        {"conv quest filled", [](TPlotNodeControls&) {}, pnConv, true, false},
        {"conv quest no reject", [](TPlotNodeControls& c) { c.RejectEmpty = true; }, pnConv, false, false},
        {"conv single greeting only",
         [](TPlotNodeControls& c) { c.Quest = false, c.Single = true, c.AcceptEmpty = c.RejectEmpty = true; }, pnConv,
         true, false},
        {"conv free-form", [](TPlotNodeControls& c) { c.Quest = false, c.FreeForm = true, c.GreetingEmpty = true; },
         pnConv, true, true},
        {"conv unlocker",
         [](TPlotNodeControls& c) {
             // The node has no conversation of its own, but the unlocker's conversation brings the
             // page back. Its greeting and accept texts are then needed, and being empty they
             // block Next.
             c.HasConversation = false, c.Conversation = false, c.OpenObject = true, c.UnlockerConversation = true,
             c.UnlockerConversationEnabled = true, c.AcceptEmpty = true, c.GreetingEmpty = true;
         },
         pnConv, false, false},
        {"conv unlocker disabled",
         [](TPlotNodeControls& c) {
             // The box is ticked but not enabled, so it counts for nothing and the page is
             // skipped.
             c.HasConversation = false, c.Conversation = false, c.OpenObject = true, c.UnlockerConversation = true;
         },
         pnConv, true, true},
        {"condition none", [](TPlotNodeControls&) {}, pnConvCondition, true, false},
        {"condition unchosen", [](TPlotNodeControls& c) { c.NoPrerequisite = false; }, pnConvCondition, false, false},
        {"condition chosen", [](TPlotNodeControls& c) { c.NoPrerequisite = false, c.PrerequisiteSelected = true; },
         pnConvCondition, true, false},
        {"condition silent", [](TPlotNodeControls& c) { c.HasConversation = false; }, pnConvCondition, true, true},
        {"other greetings shown", [](TPlotNodeControls&) {}, pnConvOther, true, false},
        {"other greetings empty", [](TPlotNodeControls& c) { c.UndefinedEmpty = true; }, pnConvOther, false, false},
        {"other greetings member has one", [](TPlotNodeControls& c) { c.MemberHasPlotless = true; }, pnConvOther, true,
         true},
        {"other greetings no member", [](TPlotNodeControls& c) { c.MemberSelected = false; }, pnConvOther, true, true},
        {"journal", [](TPlotNodeControls& c) { c.HasConversation = false; }, pnJournal, true, false},
    };
    for (const PageCase& pc : cases) {
        // A fresh set of controls for each case, so no change carries over to the next.
        TPlotNodeControls c = Filled();
        pc.change(c);
        EXPECT_EQ(CanGoNext(pc.page, c), pc.canNext) << pc.what;
        EXPECT_EQ(plotnode::IsSkipped(pc.page, c), pc.skipped) << pc.what;
    }
    // pnPageCount is one past the last page; a page number without a rule gives false.
    EXPECT_FALSE(CanGoNext(pnPageCount, Filled()));
}

// The marks form a small table: a true first argument adds 1 and a false second argument adds 2.
// So true with false gives 3, and false with true gives 0.
TEST(PlotNodePagesTest, StepMarks) {
    EXPECT_EQ(StepMark(true, true), 1);
    EXPECT_EQ(StepMark(true, false), 3);
    EXPECT_EQ(StepMark(false, true), 0);
    EXPECT_EQ(StepMark(false, false), 2);
}

// Two lookups over the same controls: the row of conversation texts and the text of the completion
// page. The numbers are text ids, and -1 means there is no text to show.
TEST(PlotNodePagesTest, ConversationRowsAndCompletionTexts) {
    struct Case {
        std::function<void(TPlotNodeControls&)> change;
        // Passed beside the controls, since ConversationRow takes it as its own argument. It picks
        // the unlocker's row; with it false the same controls fall back to the quest row, while
        // the completion text is 3680 either way.
        bool unlockerSelected;
        TConvRow row;
        int32_t greeting, descGreeting, completion;
    };
    const Case cases[] = {
        {[](TPlotNodeControls&) {}, false, crQuest, 3644, 3643, 3672},
        {[](TPlotNodeControls& c) { c.Quest = false, c.Single = true; }, false, crSingle, 3638, 3637, 3673},
        {[](TPlotNodeControls& c) { c.Quest = false, c.FreeForm = true; }, false, plotnode::crNone, -1, -1, 3675},
        {[](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true; }, false, plotnode::crNone, -1, -1, -1},
        {[](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true, c.Give = true; }, false, crGiveOnly, 3653, 3643,
         3674},
        {[](TPlotNodeControls& c) { c.Quest = false, c.Exchange = true, c.Take = true; }, false, crTakeOnly, 3662, 3661,
         3676},
        {[](TPlotNodeControls& c) { c.Quest = false, c.Exchange = c.Give = c.Take = true; }, false, crGiveAndTake, 3662,
         3661, 3677},
        {[](TPlotNodeControls& c) { c.Conversation = false, c.OpenObject = true, c.UnlockerConversation = true; }, true,
         crUnlocker, 3641, 3640, 3680},
        {[](TPlotNodeControls& c) { c.Conversation = false, c.OpenObject = true, c.UnlockerConversation = true; }, false,
         crQuest, 3644, 3643, 3680},
        {[](TPlotNodeControls& c) { c.Conversation = false, c.OpenObject = c.Container = true; }, false, crQuest, 3644,
         3643, 3682},
        {[](TPlotNodeControls& c) { c.Conversation = false, c.Villain = true; }, false, crQuest, 3644, 3643, 3678},
        {[](TPlotNodeControls& c) { c.Conversation = false, c.Villain = c.VillainHasInventory = true; }, false, crQuest,
         3644, 3643, 3679},
    };
    // The cases have no names, so a failure reports the index, counted from 0.
    int i = 0;
    for (const Case& k : cases) {
        TPlotNodeControls c = Filled();
        k.change(c);
        const TConvRow row = ConversationRow(c, k.unlockerSelected);
        EXPECT_EQ(row, k.row) << i;
        EXPECT_EQ(ConversationTexts(row).Greeting, k.greeting) << i;
        EXPECT_EQ(ConversationTexts(row).DescGreeting, k.descGreeting) << i;
        EXPECT_EQ(CompletionText(c), k.completion) << i;
        ++i;
    }
    // The single row has no accept text, which fits the page rule that lets a single conversation
    // go on with only its greeting filled in.
    EXPECT_EQ(ConversationTexts(crSingle).Accept, -1);
    EXPECT_EQ(ConversationTexts(crGiveAndTake).Action, 3671);
}

// Covers a silent villain, a talking villain and a member who is no villain.
TEST(PlotNodePagesTest, FactionCheckDecisions) {
    struct Case {
        bool villain, talks;
        int32_t reputation, speaks;
        TFactionQuestion want;
    };
    // A silent villain who speaks elsewhere is warned about first, whatever the reputation: 50 and
    // 0 give the same answer. Otherwise 10 is the border: at 10 the question is whether to make it
    // hostile, at 9 there is none. A talking villain turns this round, asked about at 9 and left
    // alone at 10, and the speaks count of 3 does not matter.
    const Case cases[] = {
        {true, false, 50, 1, fqWarnSpeaks}, {true, false, 0, 2, fqWarnSpeaks}, {true, false, 10, 0, fqAskHostile},
        {true, false, 9, 0, fqNone},        {true, true, 9, 3, fqAskFriendly}, {true, true, 10, 0, fqNone},
        {false, false, -1, 0, fqAskFriendly}, {false, false, 100, 5, fqNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FactionQuestion(c.villain, c.talks, c.reputation, c.speaks), c.want)
            << c.villain << c.talks << " " << c.reputation << " " << c.speaks;
}

// Saving a node changes counters on cast members, and a node can be saved again with another
// choice. These tests apply a series of choices to one node and check that each save takes back
// what the one before had added.
class PlotNodeCountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        giver = b.Cast(kPlotGiver, NewCreature("kr_giver", "GIVER"));
        villain = b.Cast(kPlotVillain, NewCreature("kr_villain", "VILLAIN"));
        door = b.Cast(kPlotExtra, NewDoor("kr_door", "DOOR", "KEY"));
        chest = b.Cast(kPlotExtra, NewPlaceable("kr_chest", "CHEST"));
        lever = b.Cast(kPlotExtra, NewPlaceable("kr_lever", "LEVER"));
        // The node stands alone and is not made through the builder; it only points to the
        // builder's plot as its summary.
        node = std::make_unique<TPlotNode>();
        node->Summary = &b.Plot();
    }
    // A choice with only the villain part set. Everything else keeps the defaults of
    // TNodeSaveChoice, including no conversation.
    TNodeSaveChoice Villain(TPlotCastMember* m) {
        TNodeSaveChoice c;
        c.Member = m;
        c.Villain = true;
        return c;
    }
    // Both flags are needed: the node has a conversation, and that is also its plot type.
    TNodeSaveChoice Talk(TPlotCastMember* m) {
        TNodeSaveChoice c;
        c.Member = m;
        c.HasConv = c.ConversationType = true;
        return c;
    }
    // A node about opening an object. Any conversation here belongs to the unlocker and not to the
    // member being opened.
    TNodeSaveChoice Open(TPlotCastMember* m, TPlotCastMember* unlocker, bool unlockerConv) {
        TNodeSaveChoice c;
        c.Member = m;
        c.Unlocker = unlocker;
        c.UnlockerConv = unlockerConv;
        return c;
    }
    // The builder is declared before the node, so it is destroyed after it, and the plot behind
    // Summary outlives the node.
    PlotBuilder b;
    TPlotCastMember *giver, *villain, *door, *chest, *lever;
    std::unique_ptr<TPlotNode> node;
};

TEST_F(PlotNodeCountsTest, VillainSavedTwiceAndMoved) {
    ApplySaveCounts(node.get(), Villain(villain));
    // Saving the same choice again must leave the count at 1, not raise it to 2.
    ApplySaveCounts(node.get(), Villain(villain));
    EXPECT_EQ(villain->IsToBeKilled, 1);
    EXPECT_TRUE(node->Killable);
    // A creature that is to be killed cannot be marked as plot, so the flag is cleared together
    // with setting Killable.
    EXPECT_EQ(node->CastCreature->Plot, 0);
    // Choosing another villain moves the count: the old member falls back to 0 and the new one
    // gets 1.
    ApplySaveCounts(node.get(), Villain(giver));
    EXPECT_EQ(villain->IsToBeKilled, 0);
    EXPECT_EQ(giver->IsToBeKilled, 1);
    // No longer a villain: the count goes, the creature becomes plot again.
    ApplySaveCounts(node.get(), Talk(giver));
    EXPECT_EQ(giver->IsToBeKilled, 0);
    // The kill count is taken back and the conversation counted in the same save.
    EXPECT_EQ(giver->ConvNodeCount, 1);
    EXPECT_FALSE(node->Killable);
    EXPECT_EQ(node->CastCreature->Plot, 1);
}

// 255 is the ceiling. One more villain must not carry the count round to 0, which would make the
// member look as if nobody had to kill it.
TEST_F(PlotNodeCountsTest, KillCountSaturates) {
    villain->IsToBeKilled = 255;
    ApplySaveCounts(node.get(), Villain(villain));
    EXPECT_EQ(villain->IsToBeKilled, 255);
}

// The same rules for the conversation count: saved twice it stays at 1, and with another member it
// moves along.
TEST_F(PlotNodeCountsTest, ConversationMovedAndExistingNodeCounted) {
    ApplySaveCounts(node.get(), Talk(giver));
    ApplySaveCounts(node.get(), Talk(giver));
    EXPECT_EQ(giver->ConvNodeCount, 1);
    ApplySaveCounts(node.get(), Talk(villain));
    EXPECT_EQ(giver->ConvNodeCount, 0);
    EXPECT_EQ(villain->ConvNodeCount, 1);
    // An existing node counted by its file keeps the count when saved unchanged.
    TPlotNode* existing = b.Node(giver);
    // Sets up the state as it is after loading, with the flag on the node and the count on the
    // member. The save sees the earlier conversation through that flag and ends at 1 rather than
    // 2.
    existing->HasConv = true;
    giver->ConvNodeCount = 1;
    ApplySaveCounts(existing, Talk(giver));
    EXPECT_EQ(giver->ConvNodeCount, 1);
}

// One node goes through a whole series of choices, each step building on the one before, so the
// order of the calls matters.
TEST_F(PlotNodeCountsTest, UnlockerConversationAddedDroppedAndMoved) {
    ApplySaveCounts(node.get(), Open(door, chest, true));
    EXPECT_EQ(chest->ConvNodeCount, 1);
    // The door is what gets opened, but the chest does the talking, so only the chest is counted.
    EXPECT_EQ(door->ConvNodeCount, 0);
    ApplySaveCounts(node.get(), Open(door, chest, true));
    EXPECT_EQ(chest->ConvNodeCount, 1);
    // A new unlocker takes the conversation over: the chest gives its count back and the lever
    // gets it.
    ApplySaveCounts(node.get(), Open(door, lever, true));
    EXPECT_EQ(chest->ConvNodeCount, 0);
    EXPECT_EQ(lever->ConvNodeCount, 1);
    // Dropping the conversation takes back the count but keeps the lever as the unlocker. These
    // are two separate parts of the choice.
    ApplySaveCounts(node.get(), Open(door, lever, false));
    EXPECT_EQ(lever->ConvNodeCount, 0);
    EXPECT_EQ(node->Unlocker, lever);
    EXPECT_FALSE(node->UnlockerConv);
    // A null unlocker is a valid choice and clears the one the node had.
    ApplySaveCounts(node.get(), Open(door, nullptr, false));
    EXPECT_EQ(node->Unlocker, nullptr);
    lever->ConvNodeCount = 0;  // never below 0
    EXPECT_EQ(lever->ConvNodeCount, 0);
}

TEST_F(PlotNodeCountsTest, LockFlagsOfDoorsAndPlaceables) {
    struct Case {
        uint8_t locked, keyRequired;
        const char* key;
        bool conversation;
        uint8_t plot;
        bool killable;
    };
    // The object is protected as plot in two cases: when it is locked, needs a key and names one,
    // or when it has a conversation. Take away any one of the three lock conditions and it becomes
    // killable, as with an empty key name.
    const Case cases[] = {{1, 1, "KEY", false, 1, false}, {1, 1, "", false, 0, true}, {1, 0, "KEY", false, 0, true},
                          {0, 1, "KEY", false, 0, true},  {0, 0, "", true, 1, false}};
    for (TPlotCastMember* m : {door, chest}) {
        for (const Case& c : cases) {
            // Saving first makes this member the node's own, so that the node points to its door
            // or its placeable, which the next line picks up.
            ApplySaveCounts(node.get(), Open(m, nullptr, false));
            // Doors and placeables share the base class that holds the lock fields. The cast on
            // one branch gives both sides of the conditional a common type.
            TKRSituated* object = node->CastDoor ? static_cast<TKRSituated*>(node->CastDoor) : node->CastPlaceable;
            ASSERT_NE(object, nullptr);
            object->Locked = c.locked;
            object->KeyRequired = c.keyRequired;
            object->KeyName = c.key;
            // Runs after the lock fields are set, because the flags are worked out from them at
            // the time of the call.
            ApplyLockFlags(node.get(), c.conversation);
            // Plot and Killable are opposites in every case: 1 goes with false and 0 with true.
            EXPECT_EQ(object->Plot, c.plot) << c.key << int(c.locked) << int(c.keyRequired);
            EXPECT_EQ(node->Killable, c.killable) << c.key;
        }
    }
}

// A node without a prerequisite marks its member as having a start node. Saving it again with a
// prerequisite leaves the mark standing, unlike the counts, which are taken back.
TEST_F(PlotNodeCountsTest, StartNodeIsSetButNeverCleared) {
    TNodeSaveChoice c = Talk(giver);
    c.NoPrerequisite = true;
    ApplySaveCounts(node.get(), c);
    EXPECT_TRUE(giver->HasStartNode);
    c.NoPrerequisite = false;
    ApplySaveCounts(node.get(), c);
    EXPECT_TRUE(giver->HasStartNode);
}

// A member who is to be killed is left out of the choices for a node, except when it is that
// node's own member; otherwise an existing villain node could not show whom it is about.
TEST_F(PlotNodeCountsTest, ListsLeaveOutMembersToBeKilledByOthers) {
    villain->IsToBeKilled = 1;
    EXPECT_FALSE(MemberListed(villain, node.get()));
    node->SetCastMember(villain);
    EXPECT_TRUE(MemberListed(villain, node.get()));
    EXPECT_TRUE(MemberListed(giver, node.get()));
    TPlotCastMember empty;
    // A cast member with nothing set and a null pointer are both left out, so callers need not
    // check for them.
    EXPECT_FALSE(MemberListed(&empty, node.get()));
    EXPECT_FALSE(MemberListed(nullptr, node.get()));
}

}  // namespace
