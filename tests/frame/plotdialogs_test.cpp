// The faction and journal editors on the sample module in the running main window: removing
// a parent faction moves the placed objects and blueprints and marks the module; a journal
// entry added is saved; and pictures of both dialogs for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modulefixture.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/triggerinstance.h"
#include "panels/openglpanel.h"
#include "plat/testkit/displaygrab.h"
#include "plat/rtl/sysutils.h"
#include "plotforms/factioneditor.h"
#include "module/factionsystem.h"
#include "plot/journal.h"
#include "plotforms/journaleditor.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Drives the faction and journal editors as modal dialogs and then judges the outcome from freshly
// loaded module data, not from what the dialogs still show. Each test opens the sample module,
// queues its handlers in a ModalScript and only then calls ShowModal, which blocks until a handler
// clicks a closing button. The dialogs are created with the main window as owner and freed by the
// test once ShowModal has returned. Edits are confirmed by the asterisk in the window caption as
// well as by the stored data, and a derived fixture reuses the setup for pictures.
class PlotDialogsTest : public krtest::ModuleFrameTest {
protected:
    void OpenSample() {
        StartShownWithSampleModule();
    }
    // The module is left unsaved: no question at shutdown.
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    // Reads the modified state as a user sees it, from a trailing asterisk. The empty check comes
    // first because back() on an empty string is undefined.
    bool CaptionMarked() const {
        const UString caption = frame->Caption();
        return !caption.empty() && caption.back() == u'*';
    }
};

// The sample's Outlaws (5) are the parent of the Bandits (6) and the Poachers (7). Removed,
// their objects go to the Commoners (2, as they have no parent); 6 becomes 5 and 7 becomes 6.
TEST_F(PlotDialogsTest, RemovingTheParentFactionMovesTheSampleModulesObjects) {
    OpenSample();
    // An unmarked start is needed for the later caption check to prove that the removal did the
    // marking.
    ASSERT_FALSE(CaptionMarked());
    auto* dlg = new TdlgFactionEditor(frame);
    ModalScript script;
    script.Form("TdlgFactionEditor", Match::Any(), [](TForm& form, Driver& u) {
        auto& d = static_cast<TdlgFactionEditor&>(form);
        ASSERT_EQ(d.lbBasic->Count(), 8);
        EXPECT_EQ(d.lbBasic->Items().Get(5), u"Outlaws");
        // The list closes up after the removal, so index 5 names Outlaws before the click and
        // Bandits after it.
        u.ClickItem(d.lbBasic, 5);
        u.Click(d.bBasicRemove);
        EXPECT_EQ(d.lbBasic->Items().Get(5), u"Bandits");
        u.Click(d.bOk);
    });
    // Queued before ShowModal although it is answered later: the question appears while the form
    // handler is still inside its click on the remove button.
    script.Box(Match::Contains(u"Outlaws"), Match::Any(), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    EXPECT_TRUE(CaptionMarked());

    // A separate instance loads the stored factions, so the count of 7 (8 less the removed one)
    // does not come from the dialog's memory. The parent of -1 shows that the Bandits no longer
    // point at a faction that is gone.
    FactionSystem saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.Count(), 7);
    EXPECT_EQ(saved.GetFactionName(5), "Bandits");
    EXPECT_EQ(saved.GetParentId(5), -1);

    TGITFile clearing(nullptr, nullptr);
    clearing.Load(CExoString("kr_clearing"));
    ASSERT_FALSE(clearing.CreatureList.empty());
    // Each expected number follows from the renumbering: a creature of faction 6 ends at 5, a door
    // of 7 ends at 6, and an encounter of 5 ends at 2. A 5 found here cannot be a leftover Outlaw,
    // since those move to 2.
    EXPECT_EQ(clearing.CreatureList[0]->AsCreature()->FactionID, 5);
    EXPECT_EQ(clearing.DoorList[0]->AsDoor()->Faction, 6u);
    EXPECT_EQ(clearing.EncounterList[0]->AsEncounter()->Faction, 2u);
    EXPECT_EQ(clearing.TriggerList[0]->AsTrigger()->Faction, 5u);
    EXPECT_EQ(clearing.PlaceableList[0]->AsPlaceable()->Faction, 6u);
    // Blueprints carry their own faction number apart from the placed objects, so the same shift
    // is checked on them separately.
    TKRPlaceableTemplate boulder, chest;
    ASSERT_TRUE(boulder.Load("kr_boulder_mod", 2044));
    ASSERT_TRUE(chest.Load("plc_chest_big", 2044));
    EXPECT_EQ(boulder.Faction, 2u);
    EXPECT_EQ(chest.Faction, 5u);
}

TEST_F(PlotDialogsTest, AnEntryAddedInTheJournalEditorIsSaved) {
    OpenSample();
    // Loads the journal anew on each call, so two calls can be compared as before and after. The
    // first category with a matching name wins, and -1 means no match, which keeps it apart from a
    // category with zero entries.
    auto entriesOf = [](const std::string& category) {
        TJournalFile journal;
        journal.Load();
        for (int32_t i = 0; i < journal.GetCategoryCount(); ++i) {
            CExoString name;
            journal.GetCategory(i)->Name.GetText(0, name, 0);
            // A null text counts as an empty name, because comparing a std::string with a null
            // pointer is undefined.
            if (category == (name.Text() ? name.Text() : "")) return journal.GetCategory(i)->GetEntryCount();
        }
        return -1;
    };
    int before = -1;
    auto* dlg = new TdlgJournalEditor(frame);
    ModalScript script;
    std::string category;
    script.Form("TdlgJournalEditor", Match::Any(), [&](TForm& form, Driver& u) {
        auto& d = static_cast<TdlgJournalEditor&>(form);
        TTreeNode* root = d.tvMain->Items().GetFirstNode();
        ASSERT_GT(root->Count(), 0);
        TTreeNode* first = root->Item(0);
        // The name is taken from the tree, so the test depends on the category's position and not
        // on its wording.
        category = plat::rtl::ToAnsi(first->Text());
        ASSERT_GT(first->Count(), 0);
        // The prefix is nine characters long: two brackets, four digits, a space, a dash and a
        // space.
        EXPECT_EQ(plat::rtl::ToAnsi(first->Item(0)->Text()).substr(0, 9), "[0001] - ");
        // Counted while the dialog is open but before Add is clicked; a category with 2 entries
        // here must have 3 at the end.
        before = entriesOf(category);
        EXPECT_GE(before, 0);
        ASSERT_TRUE(u.SelectNode(first));
        u.Click(d.bAdd);
        u.Click(d.bOk);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    EXPECT_TRUE(CaptionMarked());
    EXPECT_EQ(entriesOf(category), before + 1);
}

class PlotDialogScreens : public PlotDialogsTest {
protected:
    // Under X11 the chart is a native window of its own: the picture is read from the display.
    static void Shoot(TForm& form, Driver& u, const std::string& name) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
        // The platform is tested for null before it is made into a string. Without xcb or without
        // a target folder the driver's own screenshot is used.
        if (!platform || std::string(platform) != "xcb" || !folder) {
            u.Screenshot(&form, name);
            return;
        }
        // Pixels read from the display exist only once the window is exposed and its pending paint
        // messages have run, so both steps precede the grab.
        ASSERT_TRUE(plat::testkit::WaitForExposed(&form));
        u.ProcessMessages();
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(&form);
        ASSERT_GT(image.width, 0);
        // The suite and test names are spelled out in the path, so renaming the test does not
        // rename these pictures.
        EXPECT_TRUE(plat::testkit::SaveImage(
            image, std::string(folder) + "/PlotDialogScreens.SavesTheFactionAndJournalEditors." + name + ".png"));
    }
};

TEST_F(PlotDialogScreens, SavesTheFactionAndJournalEditors) {
    OpenSample();
    {
        auto* dlg = new TdlgFactionEditor(frame);
        ModalScript script;
        script.Form("TdlgFactionEditor", Match::Any(), [](TForm& form, Driver& u) {
            auto& d = static_cast<TdlgFactionEditor&>(form);
            u.ClickItem(d.lbBasic, 6);
            u.Click(d.xbShowInverse);
            // Presses a quarter of the way across the chart. Multiplying first matters in integer
            // arithmetic: a width of 400 gives 12000 / 120 = 100, while 30 / 120 alone would be 0.
            u.MouseDown(d.OpenGLPanel1, mbLeft, ssLeft, d.OpenGLPanel1->ClientWidth() * 30 / 120,
                        d.OpenGLPanel1->ClientHeight() / 2);
            u.MouseUp(d.OpenGLPanel1, mbLeft, 0, d.OpenGLPanel1->ClientWidth() * 30 / 120,
                      d.OpenGLPanel1->ClientHeight() / 2);
            u.ProcessMessages();
            Shoot(d, u, "faction editor chart");
            u.SelectTab(d.pcMain, d.tsAdvanced);
            u.ProcessMessages();
            Shoot(d, u, "faction editor matrix");
            u.Click(d.bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    {
        auto* dlg = new TdlgJournalEditor(frame);
        ModalScript script;
        script.Form("TdlgJournalEditor", Match::Any(), [](TForm& form, Driver& u) {
            auto& d = static_cast<TdlgJournalEditor&>(form);
            TTreeNode* root = d.tvMain->Items().GetFirstNode();
            ASSERT_GT(root->Count(), 0);
            root->Item(0)->Expand(false);
            ASSERT_TRUE(u.SelectNode(root->Item(0)));
            u.ProcessMessages();
            Shoot(d, u, "journal editor category");
            // A category without entries has no child to select, so it yields only the first
            // picture.
            if (root->Item(0)->Count() > 0) {
                ASSERT_TRUE(u.SelectNode(root->Item(0)->Item(0)));
                u.ProcessMessages();
                Shoot(d, u, "journal editor entry");
            }
            u.Click(d.bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
}

}  // namespace
