// The plot node wizard driven as a designer would: a new node's first state and Next, the cast
// kinds and plot types, round trips of saved nodes, the reopened start node, default against
// designer texts, the journal-end lock, the greetings mode, Cancel, the faction check's
// questions, and the script buttons with a stand-in script editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/dialogs.h"
#include "plotwizard/plotnodewizard.h"
#include "plotwizard/progressframe.h"
#include "dialogs/frasituatedlock.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "support/locstrings.h"
#include "support/modulefixture.h"
#include "support/plot/plotbuilder.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using namespace krtest;

// A memo's text without its last line end.
std::string Str(const UString& text) {
    // The loop takes off every trailing CR and LF, so "Hi\r\n\r\n" compares as "Hi", while line
    // ends inside the text stay.
    std::string s = plat::rtl::ToUtf8(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The sample game's reputations: row t of a column is that faction's regard for faction t.
constexpr const char* kRepute =
    "2DA V2.0\n\n"
    "   LABEL    HOSTILE COMMONER MERCHANT DEFENDER\n"
    "0  PLAYER   0       60       55       90\n"
    "1  HOSTILE  100     10       0        0\n"
    "2  COMMONER 10      100      75       85\n"
    "3  MERCHANT 0       70       100      80\n"
    "4  DEFENDER 0       80       75       100\n";

// Each test gets a fresh plot with two creatures, a door, a placeable and two items, but no nodes.
// Tests pick from the wizard's lists by position, so the order in which SetUp adds these objects
// is part of what they rely on.
class PlotNodeWizardTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the rest from running on a half-built module.
        if (HasFatalFailure()) return;
        temp.WriteFile("work/repute.2da", std::string(kRepute));
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        // The editing language is a global; its old value is kept here and put back in TearDown so
        // that one test can't change the language for the next.
        savedLanguage = EditingLanguage;
        EditingLanguage = 0;
        // Keys are StrRefs. The loop below fills the gaps from 3560 to 3690 with emplace, which
        // leaves an existing key alone: 3561 stays "Basics", while 3562 becomes "Text 3562".
        // Entries above 3690, such as 7682, must be listed here by hand.
        std::map<uint32_t, std::string> texts = {{3560, "Plot Node Wizard"}, {3561, "Basics"}, {3565, "Plot Type"},
                                     {3575, "Conversation Type"}, {7682, "Lock"}, {7368, "Items"},
                                     {7382, "Conversation"}, {3596, "Condition"}, {3615, "Other Greetings"},
                                     {10562, "Journal"}, {7241, "Creature"}, {6591, "Placeable"}, {62019, "Door"},
                                     {3620, "Default plotless"}, {3623, "Default undefined"},
                                     {3644, "Quest greeting"}, {3646, "Quest accept"}, {3648, "Quest action"},
                                     {3650, "Quest reject"}, {3638, "Single greeting"}, {3641, "Unlocker greeting"},
                                     {63840, "Faction"}, {3683, "Speaks elsewhere"}, {3685, "Make hostile?"},
                                     {3652, "Make friendly?"}, {3773, "// header hint"}, {3774, "// body hint"},
                                     {3672, "Quest done"}, {3680, "Opened"}, {8129, "Could not write %s."},
                                     {8130, "File problem"}};
        // The other page texts and defaults: "Text <StrRef>".
        for (uint32_t strRef = 3560; strRef <= 3690; ++strRef)
            texts.emplace(strRef, "Text " + std::to_string(strRef));
        // The table has to be in place before a test builds a wizard, because the tests compare
        // default texts such as "Quest greeting" that come from it.
        g_pTlkTable = OpenTalkTable(texts);
        // The giver is added before the villain, which makes them members 0 and 1 of the creature
        // list that Basics picks from.
        giver = b.Cast(kPlotGiver, NewCreature("kr_giver", "GIVER"));
        giver->Template->AsCreature()->FirstName = Loc("Ada");
        giver->Template->AsCreature()->LastName = Loc("Vell");
        giver->Template->AsCreature()->FactionID = 2;  // merchant: friendly toward the player
        villain = b.Cast(kPlotVillain, NewCreature("kr_villain", "VILLAIN"));
        villain->Template->AsCreature()->FirstName = Loc("Rusk");
        // In the reputation table the PLAYER row holds 0 under HOSTILE. That is why the villain
        // tests expect no "Make hostile?" question unless they change the faction.
        villain->Template->AsCreature()->FactionID = 1;  // hostile
        door = b.Cast(kPlotExtra, NewDoor("kr_door", "DOOR", "KEY"));
        door->Template->AsDoor()->LocName = Loc("Old door");
        chest = b.Cast(kPlotExtra, NewPlaceable("kr_chest", "CHEST"));
        chest->Template->AsPlaceable()->LocName = Loc("Chest");
        // The amulet goes in before the key. The tests pick entry 1 for the amulet and entry 2 for
        // KEY, so entry 0 of those lists is not a prop.
        amulet = b.Prop(NewItem("kr_amulet", "AMULET"));
        amulet->Template->LocName = Loc("Amulet");
        key = b.Prop(NewItem("kr_key", "KEY"));
        key->Template->LocName = Loc("Key");
    }
    void TearDown() override {
        // The script editor is static and outlives the dialog, and the tests install lambdas that
        // capture their own locals by reference. Clearing it here keeps a later test from calling
        // one whose locals are gone.
        TdlgPlotNodeWizard::SetScriptEditor({});
        // Messages still queued are handled first, so the form check that follows sees the settled
        // state.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
        EditingLanguage = savedLanguage;
        // The base goes last, undoing the setup in reverse: what this fixture put on top of the
        // module is taken away before the module itself.
        ModuleTest::TearDown();
    }
    using Act = std::function<void(TdlgPlotNodeWizard&, Driver&)>;
    // Shows the wizard with the script acting on it; the modal result.
    static int Run(TdlgPlotNodeWizard& dlg, Act act) {
        // The script must be registered before ShowModal, which does not return until the form
        // closes. The act therefore runs inside the modal call and has to end by clicking a button
        // that closes the wizard, such as Finish or Cancel.
        plat::testkit::ModalScript script;
        script.Form("TdlgPlotNodeWizard", Match::Any(),
                    [act](TForm& form, Driver& d) { act(static_cast<TdlgPlotNodeWizard&>(form), d); });
        return dlg.ShowModal();
    }
    // Types a name and picks a member of the kind (entry index of cbCastType: 0 creature,
    // 1 placeable, 2 door).
    static void Basics(TdlgPlotNodeWizard& d, Driver& u, int kindEntry, int member) {
        // The name comes first, then the kind, then the member, because the kind decides which of
        // the three lists is shown. Basics(d, u, 0, 1) gives the villain and Basics(d, u, 2, 0)
        // the door.
        u.Type(d.ePlotNodeName, u"Meet");
        u.Pick(d.cbCastType, kindEntry);
        TComboBox* list = kindEntry == 0 ? d.cbCreatures : kindEntry == 1 ? d.cbPlaceables : d.cbDoors;
        u.Pick(list, member);
    }
    static void NextUntil(TdlgPlotNodeWizard& d, Driver& u, int page) {
        // Stops at the wanted page, at a disabled Next or after 12 clicks, so a wizard that gets
        // stuck can't loop forever. It reports nothing itself; the caller has to check which page
        // was reached.
        for (int i = 0; i < 12 && d.GetCurrentPage() != page && d.bNext->Enabled(); ++i) u.Click(d.bNext);
    }

    int32_t savedLanguage = 0;
    PlotBuilder b;
    TPlotCastMember *giver, *villain, *door, *chest;
    TPlotProp *amulet, *key;
    Driver driver;
};

TEST_F(PlotNodeWizardTest, NewNodeOpensOnBasicsAndNextFollowsTheFields) {
    TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
    // The start node flag is set before the form is shown, and the preselected plot giver below
    // depends on it.
    dlg.SetStartNode(true);
    const int result = Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_EQ(d.GetCurrentPage(), pnBasic);
        EXPECT_TRUE(d.rbPlotTypeConversation->Checked());
        EXPECT_TRUE(d.rbConvTypeQuest->Checked());
        // The plot giver is preselected for a start node; the name is still missing.
        EXPECT_EQ(d.SelectedMember(), giver);
        EXPECT_EQ(Str(d.cbCreatures->Text()), "Ada Vell");
        // With the member already chosen, the name is the one field missing. That holds Next back
        // and marks the step as missing, and typing the name clears both.
        EXPECT_FALSE(d.bNext->Enabled());
        EXPECT_EQ(d.fraProgress->GetStepState(pnBasic), kStepMissing);
        u.Type(d.ePlotNodeName, u"Meet");
        EXPECT_TRUE(d.bNext->Enabled());
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnPlotType);
        EXPECT_EQ(d.fraProgress->GetStepState(pnBasic), kStepDone);
        // The door, lock and items pages are not listed for a quest conversation.
        EXPECT_EQ(d.fraProgress->IndexOfStep(pnLock), -1);
        // IndexOfStep gives -1 for a page that is not in the progress list at all, which is
        // different from a listed step that is still incomplete.
        EXPECT_EQ(d.fraProgress->IndexOfStep(pnItems), -1);
        EXPECT_GE(d.fraProgress->IndexOfStep(pnConvOther), 0);
        u.Click(d.bCancel);
    });
    // Cancel must leave the plot as it was. The counters are checked on all four cast members,
    // since a wizard that counted while pages were being edited would show up here.
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(b.Plot().GetNodeCount(), 0);
    for (TPlotCastMember* m : {giver, villain, door, chest}) {
        EXPECT_EQ(m->ConvNodeCount, 0);
        EXPECT_EQ(m->IsToBeKilled, 0);
    }
}

TEST_F(PlotNodeWizardTest, DoorKindShowsItsListAndEnablesTheOpenType) {
    TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
    Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        // This wizard is not marked as a start node, and the creature list is hidden from the
        // outset, before any kind is picked.
        EXPECT_FALSE(d.cbCreatures->Visible());
        Basics(d, u, 2, 0);
        EXPECT_FALSE(d.cbCreatures->Visible());
        EXPECT_TRUE(d.cbDoors->Visible());
        u.Click(d.bNext);
        EXPECT_FALSE(d.rbPlotTypeVillain->Enabled());
        EXPECT_TRUE(d.rbPlotTypeOpenObject->Enabled());
        u.Click(d.rbPlotTypeOpenObject);
        // The container box goes with the kind: disabled for a door, and enabled further down once
        // the chest is picked, although the plot type itself has not changed.
        EXPECT_FALSE(d.xbContainer->Enabled());
        EXPECT_FALSE(d.HasConversation());
        u.Click(d.bBack);
        // Going back to swap the door for the chest tests that the chosen plot type survives a
        // change of cast member, as long as it suits the new kind.
        u.Pick(d.cbCastType, 1);
        u.Pick(d.cbPlaceables, 0);
        u.Click(d.bNext);
        EXPECT_TRUE(d.rbPlotTypeOpenObject->Checked());  // Back resets nothing
        EXPECT_TRUE(d.xbContainer->Enabled());
        u.Click(d.bCancel);
    });
}

TEST_F(PlotNodeWizardTest, OpenObjectWithUnlockerConversationRoundTrip) {
    TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
    dlg.SetStartNode(true);
    const int result = Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        Basics(d, u, 2, 0);
        u.Click(d.bNext);
        u.Click(d.rbPlotTypeOpenObject);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnLock);
        EXPECT_TRUE(d.fraLock->xbLocked->Checked());
        // The chest is entry 1 here but entry 0 in cbPlaceables, so this list has another entry
        // ahead of it.
        u.Pick(d.cbPlaceableUnlocker, 1);
        EXPECT_TRUE(d.xbUnlockerConversation->Enabled());
        u.Click(d.xbUnlockerConversation);
        u.Pick(d.cbItemKeyTags, 2);  // KEY
        u.Click(d.fraLock->xbKeyRequired);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnConv);
        // An unlocker conversation has just a greeting, so the accept, action and reject part is
        // hidden and the node is saved with ConvIsSingle set.
        EXPECT_FALSE(d.pConvSubNodes->Visible());
        EXPECT_EQ(Str(d.mGreeting->Text()), "Unlocker greeting");
        // Finish can be clicked from any page, so every page's rule is checked, not just the
        // current one. The streamed index names the page that fails.
        for (int i = 0; i < pnPageCount; ++i) EXPECT_TRUE(plotnode::CanGoNext(i, d.ReadControls())) << i;
        u.Click(d.bFinish);
    });
    ASSERT_EQ(result, mrOk);
    // A node made by a new wizard is handed over to the caller, so the test takes ownership until
    // the plot receives it.
    std::unique_ptr<TPlotNode> node(dlg.GetNode());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->CastMember, door);
    EXPECT_EQ(node->Unlocker, chest);
    EXPECT_TRUE(node->UnlockerConv);
    EXPECT_FALSE(node->HasConv);
    EXPECT_TRUE(node->Conversation.ConvIsSingle);
    EXPECT_EQ(TextOf(node->Conversation.ConvGreet), "Unlocker greeting");
    // The conversation counts for the one who speaks. The chest is the unlocker and goes to 1,
    // while the door, which is only opened, stays at 0 and the node's own HasConv is false.
    EXPECT_EQ(chest->ConvNodeCount, 1);
    EXPECT_EQ(door->ConvNodeCount, 0);
    EXPECT_STREQ(node->CastDoor->KeyName.Text(), "KEY");
    EXPECT_EQ(node->CastDoor->Plot, 1);
    EXPECT_FALSE(node->Killable);
    // The raw pointer is kept because the move on the next line empties the unique_ptr. It stays
    // usable while the plot holds the node.
    TPlotNode* saved = node.get();
    b.Plot().InsertNode(std::move(node), -1);

    // Reopened: the box is checked with its greeting, and a plain re-save changes no count.
    TdlgPlotNodeWizard again(nullptr, 0, saved, &b.Plot());
    Run(again, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_TRUE(d.rbPlotTypeOpenObject->Checked());
        EXPECT_TRUE(d.xbUnlockerConversation->Checked());
        EXPECT_TRUE(d.xbUnlockerConversation->Enabled());
        EXPECT_EQ(Str(d.mGreeting->Text()), "Unlocker greeting");
        EXPECT_EQ(Str(d.cbItemKeyTags->Text()), "KEY");
        EXPECT_TRUE(d.bFinish->Enabled());
        u.Click(d.bFinish);
    });
    // A reopened node is edited in place: GetNode returns the same object, which the plot already
    // owns, so it must not be wrapped in a second unique_ptr.
    EXPECT_EQ(again.GetNode(), saved);
    // The count must be 1 and not 2, because saving again must not add the same conversation a
    // second time.
    EXPECT_EQ(chest->ConvNodeCount, 1);
}

TEST_F(PlotNodeWizardTest, VillainWithInventoryAndExchangeNodes) {
    TPlotNode* first = b.Node(giver);
    first->Name = Loc("First");
    first->HasConv = true;
    // The node is built directly and not through the wizard, so the test sets the matching
    // conversation count by hand.
    giver->ConvNodeCount = 1;
    // The villain is hostile already (faction 1): no question for a silent villain.
    TdlgPlotNodeWizard dlg(nullptr, 1, nullptr, &b.Plot());
    int result = Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        Basics(d, u, 0, 1);
        u.Click(d.bNext);
        EXPECT_TRUE(d.rbPlotTypeVillain->Checked());  // preselected for the villain
        u.Click(d.xbVillainHasInventory);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnItems);
        EXPECT_FALSE(d.bNext->Enabled());  // a loot item is needed
        u.Pick(d.cbLootItem, 1);
        EXPECT_TRUE(d.xbItemToLootPickpocketable->Enabled());
        u.Click(d.xbItemToLootPickpocketable);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnJournal);
        u.Click(d.bFinish);
    });
    ASSERT_EQ(result, mrOk);
    TPlotNode* node = dlg.GetNode();
    // The plot takes ownership, and the raw pointer stays in use for the checks and for reopening
    // the node below.
    b.Plot().InsertNode(std::unique_ptr<TPlotNode>(node), -1);
    EXPECT_TRUE(node->Enemy);
    EXPECT_EQ(node->ItemLoot, amulet);
    EXPECT_TRUE(node->ItemLootPickable);
    // Saving an enemy node raises this counter, and the node becomes killable with the creature's
    // Plot flag off. The door node in the round trip above shows the opposite pair: Plot 1 and not
    // killable.
    EXPECT_EQ(villain->IsToBeKilled, 1);
    EXPECT_TRUE(node->Killable);
    EXPECT_EQ(node->CastCreature->Plot, 0);
    // Nothing was picked as prerequisite; the new node at position 1 takes the node before it by
    // default.
    EXPECT_EQ(node->PreReq, first);

    // Reopened: the loaded boxes drive the same enabling as clicks; a re-save keeps the count.
    TdlgPlotNodeWizard reopen(nullptr, 1, node, &b.Plot());
    result = Run(reopen, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_TRUE(d.rbPlotTypeVillain->Checked());
        EXPECT_TRUE(d.xbVillainHasInventory->Checked());
        EXPECT_TRUE(d.xbVillainHasInventory->Enabled());
        EXPECT_FALSE(d.xbVillainTalks->Checked());
        EXPECT_TRUE(d.cbLootItem->Enabled());
        EXPECT_EQ(d.SelectedProp(d.cbLootItem), amulet);
        EXPECT_TRUE(d.xbItemToLootPickpocketable->Checked());
        EXPECT_FALSE(d.HasConversation());
        // A silent villain has no conversation, so its page is missing from the steps when the
        // node is loaded, just as it would be after clicking the boxes.
        EXPECT_EQ(d.fraProgress->IndexOfStep(pnConv), -1);
        EXPECT_EQ(d.fraProgress->GetStepState(pnItems), kStepDone);
        u.Click(d.bFinish);
    });
    ASSERT_EQ(result, mrOk);
    // Still 1 after the second save: the same node must not mark its villain for killing twice.
    EXPECT_EQ(villain->IsToBeKilled, 1);
    EXPECT_EQ(node->ItemLoot, amulet);

    // An exchange node with the giver: take the amulet, give 10 gold.
    TdlgPlotNodeWizard exchange(nullptr, 2, nullptr, &b.Plot());
    result = Run(exchange, [&](TdlgPlotNodeWizard& d, Driver& u) {
        // The villain is to be killed by another node: not offered.
        EXPECT_EQ(d.cbCreatures->Items().IndexOfObject(villain), -1);
        Basics(d, u, 0, 0);
        u.Click(d.bNext);
        u.Click(d.bNext);
        u.Click(d.rbConvTypeExchangeItems);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnItems);
        EXPECT_FALSE(d.bNext->Enabled());
        u.Click(d.xbTakeItemFromPlayer);
        u.Pick(d.cbTakeItemFromPlayer, 1);
        // The give box is ticked but no item is chosen. The 10 gold is enough for that side, so
        // Next opens and ItemGive is null in the saved node.
        u.Click(d.xbGiveItemToPlayer);
        // The letter is dropped from the pasted text, so "1a0" becomes "10" and not an error or an
        // empty field.
        u.Paste(d.eGoldToGiveToPlayer, u"1a0");
        EXPECT_EQ(Str(d.eGoldToGiveToPlayer->Text()), "10");
        u.Tab(d.eGoldToGiveToPlayer);
        EXPECT_TRUE(d.bNext->Enabled());
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnConv);
        NextUntil(d, u, pnJournal);
        ASSERT_EQ(d.GetCurrentPage(), pnJournal);
        u.Focus(d.eExperience);
        u.Paste(d.eExperience, u"-3000000");
        // The limit is applied when the field loses focus, so the focus has to move before the
        // text is read: -3000000 becomes -2000000.
        u.Focus(d.xbJournal);
        EXPECT_EQ(Str(d.eExperience->Text()), "-2000000");
        u.Click(d.bFinish);
    });
    ASSERT_EQ(result, mrOk);
    std::unique_ptr<TPlotNode> ex(exchange.GetNode());
    EXPECT_EQ(ex->ItemTake, amulet);
    EXPECT_EQ(ex->GoldGive, 10);
    EXPECT_EQ(ex->ItemGive, nullptr);
    EXPECT_EQ(ex->XP, -2000000);
    // The hand-set 1 for the first node plus this exchange makes 2. The villain's silent node adds
    // nothing to the giver.
    EXPECT_EQ(giver->ConvNodeCount, 2);
}

TEST_F(PlotNodeWizardTest, ReopenedStartNodeKeepsNoPrerequisite) {
    TPlotNode* first = b.Node(giver);
    first->Name = Loc("First");
    TPlotNode* second = b.Node(giver);
    second->Name = Loc("Second");
    // A saved node without a prerequisite must stay that way. Its position is 1, so a wizard that
    // treated it as new would offer the first node instead.
    second->PreReq = nullptr;
    second->HasConv = true;
    giver->ConvNodeCount = 1;
    giver->GreetPlotless = Loc("Hello");
    giver->GreetUndefined = Loc("Hm?");
    // All four conversation texts and both greetings are filled in, so that no text is missing
    // when Finish is clicked straight after opening.
    for (CExoLocString* text : {&second->Conversation.ConvGreet, &second->Conversation.ConvAccept,
                                &second->Conversation.ConvAction, &second->Conversation.ConvReject})
        *text = Loc("Words");
    TdlgPlotNodeWizard dlg(nullptr, 1, second, &b.Plot());
    Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_TRUE(d.rbPrerequisiteNone->Checked());
        EXPECT_TRUE(d.cbCompletionPlotNode->Enabled());
        // The plot has two nodes but the list holds one entry.
        EXPECT_EQ(d.cbCompletionPlotNode->Items().Count(), 1);
        u.Click(d.bFinish);
    });
    EXPECT_EQ(second->PreReq, nullptr);
    // A new node is offered the last earlier node.
    TdlgPlotNodeWizard fresh(nullptr, 2, nullptr, &b.Plot());
    Run(fresh, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_FALSE(d.rbPrerequisiteNone->Checked());
        // At position 2 there are two earlier nodes, and the default is the nearer one, second,
        // not first.
        EXPECT_EQ(d.SelectedPrerequisite(), second);
        u.Click(d.bCancel);
    });
}

TEST_F(PlotNodeWizardTest, DefaultTextsGiveWayToTheDesignersAndTheJournalEndLocks) {
    TPlotNode* first = b.Node(giver);
    first->Name = Loc("Ending");
    first->JournalEnd = true;
    TdlgPlotNodeWizard dlg(nullptr, 1, nullptr, &b.Plot());
    Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_TRUE(d.IsForcedEnd());  // the preselected prerequisite ends the journal
        EXPECT_TRUE(d.xbEnd->Checked());
        EXPECT_FALSE(d.xbEnd->Enabled());
        Basics(d, u, 0, 0);
        u.Click(d.bNext);
        u.Click(d.bNext);
        u.Click(d.bNext);
        EXPECT_EQ(d.GetCurrentPage(), pnConv);
        EXPECT_EQ(Str(d.mGreeting->Text()), "Quest greeting");
        EXPECT_EQ(Str(d.eAccept->Text()), "Quest accept");
        // From here on the greeting is the designer's own. The switch to a single conversation
        // would otherwise bring in "Single greeting", while texts that were never touched still
        // follow the defaults.
        u.Paste(d.mGreeting, u"My own words");
        u.Click(d.bBack);
        u.Click(d.rbConvTypeSingle);
        u.Click(d.bNext);
        EXPECT_EQ(Str(d.mGreeting->Text()), "My own words");
        EXPECT_FALSE(d.pConvSubNodes->Visible());
        u.Click(d.bBack);
        u.Click(d.rbConvTypeExchangeItems);  // neither box: the texts stay
        u.Click(d.rbConvTypeQuest);
        u.Click(d.bNext);
        EXPECT_EQ(Str(d.eAccept->Text()), "Quest accept");
        u.Click(d.bNext);
        ASSERT_EQ(d.GetCurrentPage(), pnConvCondition);
        // Entry 0 is the node that ends the journal, so picking it by hand must keep the end box
        // ticked just as the preselection did.
        u.Pick(d.cbCompletionPlotNode, 0);
        EXPECT_TRUE(d.xbEnd->Checked());
        u.Click(d.bFinish);
    });
    std::unique_ptr<TPlotNode> node(dlg.GetNode());
    EXPECT_EQ(TextOf(node->Conversation.ConvGreet), "My own words");
    // The end flag is saved although the box was locked and never clicked, and the last choice of
    // conversation type, quest, wins over the single one tried in between.
    EXPECT_TRUE(node->JournalEnd);
    EXPECT_FALSE(node->Conversation.ConvIsSingle);
}

TEST_F(PlotNodeWizardTest, GreetingsModeEditsOnlyTheMember) {
    giver->GreetPlotless = Loc("Hello");
    giver->GreetUndefined = Loc("Hm?");
    TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
    // This call comes before the form is shown and turns the wizard into a one-page editor for the
    // member's greetings, with its own OK button in place of the page buttons.
    dlg.EditCastGreetings(giver);
    const int result = Run(dlg, [&](TdlgPlotNodeWizard& d, Driver& u) {
        EXPECT_EQ(d.GetCurrentPage(), pnConvOther);
        EXPECT_FALSE(d.fraProgress->Visible());
        EXPECT_FALSE(d.bNext->Visible());
        EXPECT_EQ(Str(d.mPlotlessGreeting->Text()), "Hello");
        u.Paste(d.mUndefinedGreeting, u"What now?");
        u.Click(d.bConvOtherOK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(TextOf(giver->GreetUndefined), "What now?");
    // In this mode the changes go straight to the cast member. No node is created, so there is
    // nothing to take over or insert.
    EXPECT_EQ(dlg.GetNode(), nullptr);
    EXPECT_EQ(b.Plot().GetNodeCount(), 0);
}

TEST_F(PlotNodeWizardTest, FactionCheckAsksAndSets) {
    struct Case {
        // The address of the fixture's pointer, read through twice when the case runs.
        TPlotCastMember** member;
        int entry;
        bool villain;
        uint16_t faction;
        const char* question;  // null: none asked
        int answer;
        // A value of 100 or more means any page except the plot type page will do, hence pnItems +
        // 100 in the villain row.
        int wantPage;
        uint16_t wantFaction;
    };
    // Yes changes the faction and moves on, No moves on with the faction unchanged, and Cancel
    // stays on the plot type page. For example, faction 1 with Yes ends as 2, and with No stays 1.
    // Faction 77 has no row in the reputation table, which stops at 4, and is asked about like an
    // unfriendly one.
    const Case cases[] = {
        {&giver, 0, false, 2, nullptr, 0, pnConvType, 2},       // friendly: no question
        {&giver, 0, false, 1, "Make friendly?", IDYES, pnConvType, 2},
        {&giver, 0, false, 1, "Make friendly?", IDNO, pnConvType, 1},
        {&giver, 0, false, 1, "Make friendly?", IDCANCEL, pnPlotType, 1},
        {&giver, 0, false, 77, "Make friendly?", IDYES, pnConvType, 2},  // unknown faction
        {&giver, 0, true, 2, "Make hostile?", IDYES, pnItems + 100, 1},
        {&giver, 0, true, 2, "Make hostile?", IDCANCEL, pnPlotType, 2},
    };
    // The cases share one creature and an answer can change it, so the faction is set again at the
    // start of each round.
    for (const Case& c : cases) {
        (*c.member)->Template->AsCreature()->FactionID = c.faction;
        TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
        plat::testkit::ModalScript script;
        script.Form("TdlgPlotNodeWizard", Match::Any(), [&](TForm& form, Driver& u) {
            auto& d = static_cast<TdlgPlotNodeWizard&>(form);
            Basics(d, u, c.entry, 0);
            u.Click(d.bNext);
            if (c.villain) u.Click(d.rbPlotTypeVillain);
            // The answer is scripted just before the click, because the question opens inside that
            // click and blocks it until answered.
            if (c.question) script.Box(Match::Exact(plat::rtl::FromUtf8(c.question)), Match::Exact(u"Faction"), c.answer);
            u.Click(d.bNext);
            if (c.wantPage < 100) EXPECT_EQ(d.GetCurrentPage(), c.wantPage) << c.question;
            else EXPECT_NE(d.GetCurrentPage(), pnPlotType) << c.question;
            u.Click(d.bCancel);
        });
        dlg.ShowModal();
        // The wizard was cancelled, yet a Yes still shows here: the answer is written to the
        // creature's template at once and Cancel does not take it back.
        EXPECT_EQ((*c.member)->Template->AsCreature()->FactionID, c.wantFaction) << c.faction << " " << c.answer;
    }
}

TEST_F(PlotNodeWizardTest, SilentVillainWhoSpeaksElsewhereIsRefused) {
    TPlotNode* talk = b.Node(villain);
    talk->HasConv = true;
    villain->ConvNodeCount = 1;
    // The first round makes a new silent node while another node already lets the villain talk;
    // the second reopens that talking node itself and silences it. The count is 1 in both, so the
    // check has to leave out the node being edited.
    for (bool own : {false, true}) {
        TdlgPlotNodeWizard dlg(nullptr, own ? 0 : 1, own ? talk : nullptr, &b.Plot());
        plat::testkit::ModalScript script;
        script.Form("TdlgPlotNodeWizard", Match::Any(), [&](TForm& form, Driver& u) {
            auto& d = static_cast<TdlgPlotNodeWizard&>(form);
            if (!own) Basics(d, u, 0, 1);
            else u.Type(d.ePlotNodeName, u"Talk");
            u.Click(d.bNext);
            u.Click(d.rbPlotTypeVillain);
            if (d.xbVillainTalks->Checked()) u.Click(d.xbVillainTalks);
            if (!own) script.Box(Match::Exact(u"Speaks elsewhere"), Match::Exact(u"Faction"), IDOK);
            u.Click(d.bNext);
            // Its only conversation node is this one: no warning, and the villain is hostile.
            EXPECT_EQ(d.GetCurrentPage() == pnPlotType, !own);
            u.Click(d.bCancel);
        });
        dlg.ShowModal();
    }
}

TEST_F(PlotNodeWizardTest, ScriptButtonEditsThroughATemporaryScript) {
    const std::string work = temp.HostPathOf("work");
    struct Editor {
        bool rename;
        const char* header;
        const char* body;
    };
    // The first round saves under the given name and its texts are taken over; the second returns
    // another name, as after a save under a new name, and the dialog's texts must stay.
    for (const Editor& e : {Editor{false, "int Mine();\n", "\treturn 1;\n"}, Editor{true, "", ""}}) {
        std::string seen;
        bool sawCondition = false;
        TdlgPlotNodeWizard::SetScriptEditor([&](plat::rtl::TComponent*, const CExoString& name, bool condition) {
            seen = name.Text();
            sawCondition = condition;
            struct stat st {};
            // The wizard has to write the script file before it calls the editor, so the file is
            // looked for from inside the call.
            EXPECT_EQ(stat((work + "/" + seen + ".kss").c_str(), &st), 0) << seen;
            if (e.rename) return CExoString("other");
            // The designer writes into the custom parts and saves.
            FILE* f = fopen((work + "/" + seen + ".kss").c_str(), "wb");
            // Just the text between the BEGIN and END marker lines comes back to the wizard. The
            // function frame around the body must not end up in ScriptTexts.
            fprintf(f, "// BEGIN CUSTOM HEADER\n%s// END CUSTOM HEADER\nint StartingConditional()\n{\n"
                       "// BEGIN CUSTOM BODY\n%s// END CUSTOM BODY\n}\n", e.header, e.body);
            fclose(f);
            // An empty .kcs beside the source gives the later check a compiled file whose removal
            // it can test.
            FILE* code = fopen((work + "/" + seen + ".kcs").c_str(), "wb");
            fclose(code);
            return name;
        });
        TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
        // Slots 0 and 4 belong together: a script's header sits at one index and its body four
        // places further, as with 2 and 6 in the last test.
        dlg.ScriptTexts[0] = "// kept header\n";
        dlg.ScriptTexts[4] = "\treturn 0;\n";
        // The handler is called directly and the wizard is never shown, so no modal script is
        // needed.
        dlg.bConvGreetingScriptClick(nullptr);
        EXPECT_TRUE(sawCondition);
        // This has to be fatal: with an empty name the checks below would look for ".kss" and pass
        // without proving anything.
        ASSERT_FALSE(seen.empty());
        struct stat st {};
        // Both temporary files must be gone after either round, including the one where the editor
        // returned a different name.
        EXPECT_NE(stat((work + "/" + seen + ".kss").c_str(), &st), 0);
        EXPECT_NE(stat((work + "/" + seen + ".kcs").c_str(), &st), 0);
        if (e.rename) {
            EXPECT_STREQ(dlg.ScriptTexts[0].Text(), "// kept header\n");
            EXPECT_STREQ(dlg.ScriptTexts[4].Text(), "\treturn 0;\n");
        } else {
            EXPECT_STREQ(dlg.ScriptTexts[0].Text(), e.header);
            EXPECT_STREQ(dlg.ScriptTexts[4].Text(), e.body);
        }
    }
}

}  // namespace

namespace {

TEST_F(PlotNodeWizardTest, AStubThatCannotBeWrittenLeavesTheCopiesAndOpensNoEditor) {
    bool opened = false;
    TdlgPlotNodeWizard::SetScriptEditor([&](plat::rtl::TComponent*, const CExoString& name, bool) {
        opened = true;
        return name;
    });
    TdlgPlotNodeWizard dlg(nullptr, 0, nullptr, &b.Plot());
    dlg.ScriptTexts[2] = "// mine\n";
    // The work folder is gone: nothing can be written there.
    const std::string work = temp.HostPathOf("work");
    // Renaming the folder makes the write fail without touching permissions. It must be renamed
    // back before the test ends, because the fixture still works with it.
    ASSERT_EQ(std::rename(work.c_str(), (work + "_away").c_str()), 0);
    plat::testkit::ModalScript script;
    script.Box(Match::Contains(u"Could not write"), Match::Exact(u"File problem"), IDOK);
    EXPECT_FALSE(dlg.EditNodeScript(false, dlg.ScriptTexts[2], dlg.ScriptTexts[6]));
    // Proves that the error box really appeared; the false result alone would not show that the
    // designer was told.
    script.VerifyAllUsed();
    ASSERT_EQ(std::rename((work + "_away").c_str(), work.c_str()), 0);
    EXPECT_FALSE(opened);
    EXPECT_STREQ(dlg.ScriptTexts[2].Text(), "// mine\n");
}

}  // namespace
