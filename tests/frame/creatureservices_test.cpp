// The creature dialog's services over the running main window on the sample module with
// kr_hollow open, on the wayfarer blueprint as a designer uses them: event scripts made in the
// script editor, browsed and kept as a script set; the sample talk opened in the conversation
// editor and saved; the faction editor and the portrait picker; the inventory editor granting a
// feat; the colour picker recolouring the preview; a creature template; and the level-up
// wizard. Pictures of the dialog with the colour picker and the inventory editor open, also as
// real windows under Xvfb (CreatureServicesUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "areaframefixture.h"
#include "build/resopen.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/fraconversationtree.h"
#include "creature/dlgcreatureedit.h"
#include "creature/frmcreaturelevelupwizard.h"
#include "dialogs/dlgportrait.h"
#include "editor/dlgscripteditor.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "item/colorpicker.h"
#include "item/dlginventory.h"
#include "item/itemtexts.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/gitfile.h"
#include "objects/itemtemplate.h"
#include "exobase/exoresman.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plotforms/factioneditor.h"
#include "sedit/sedit.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Script box indices in the creature's script order.
constexpr int kFirstClawSlot = 14, kHideSlot = 17;
// One number picks the script box in cbScript, its buttons in sbEdit and sbBrowse, and the entry
// in a saved blueprint's Scripts, so the form and the blueprint must keep the same order for these
// tests to hold.
constexpr int kHeartbeat = 0, kPerception = 1, kSpellCast = 2, kMeleeAttacked = 3, kDialogue = 7, kSpawn = 8,
              kRested = 9;

// Narrows the text so that it compares with plain literals and prints readably when a check fails.
std::string Text(const UString& text) { return ToAnsi(text); }

// Starts each test from the same state: the module running, the area open and the modified mark
// cleared. A test builds a dialog, queues its replies in a ModalScript, calls ShowModal, and
// afterwards reads the blueprint back from its resource instead of trusting the dialog's memory.
class CreatureServicesInFrame : public krtest::AreaFrameTest {
protected:
    // The order matters: the module must be running before the area can be opened, and the mark is
    // cleared last, so that a mark seen later was set by the test's own actions.
    void SetUp() override {
        AreaFrameTest::SetUp();
        StartShownWithSampleModule();
        Open("kr_hollow");
        frame->SetModified(0);
        if (KRTOptions) KRTOptions->Inventory = 0;  // the inventory warning is a case of its own
    }
    static CExoString WorkFolder() { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
    // The alias gives the toolset's form of the path. The standard file functions and the file
    // dialog replies start from the host's form, hence the conversion.
    static std::string WorkHost() { return plat::sys::ToHost(WorkFolder().Text()); }
    // Returns a dialog loaded with the wayfarer but not yet shown; the caller hands it to Close
    // when done. The check is EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    TdlgCreatureEdit* WayfarerDialog() {
        auto* dialog = new TdlgCreatureEdit(frame, false, false, nullptr, nullptr);
        EXPECT_TRUE(dialog->CheckResRef(CResRef("kr_wayfarer"), true));
        dialog->SetFolder(WorkFolder());
        return dialog;
    }
    // Loads into a new object, so the checks see what was written and not what the dialog still
    // holds. If loading fails the test is marked failed, but the object is returned all the same
    // and is never null.
    static std::unique_ptr<TKRCreatureTemplate> Saved() {
        auto saved = std::make_unique<TKRCreatureTemplate>();
        EXPECT_TRUE(saved->Load("kr_wayfarer", 2027));
        return saved;
    }
    // The empty check comes first because back() on an empty string is undefined.
    bool CaptionMarked() const {
        const UString caption = frame->Caption();
        return !caption.empty() && caption.back() == u'*';
    }
    // The picture of a form; as a real window under Xvfb it is read from the display, so that the
    // 3-D preview and the windows over it are in it.
    static void Picture(TForm* form, Driver& d, const char* name) {
        // The tests below run in order and stop at the first that holds: platform is compared with
        // "xcb" only once it is known not to be null, and the wait for the window happens only
        // when a display picture is wanted. In the other cases the driver's own screenshot is
        // taken.
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
        if (!platform || std::string(platform) != "xcb" || !folder || !plat::testkit::WaitForExposed(form)) {
            d.Screenshot(form, name);
            return;
        }
        // Idle work is run by hand, since the message loop is not idle while a script is driving
        // it. Each pass calls the handler if one is set, as calling an empty one would throw, and
        // then handles the messages it caused.
        for (int i = 0; i < 3; ++i) {
            Application->UserSetActive(true);
            bool done = false;
            if (Application->OnIdle) Application->OnIdle(Application, done);
            d.ProcessMessages();
        }
        // An empty image ends this function only; the calling test goes on, marked as failed. A
        // good one is saved as, for example, CreatureServicesInFrame.inventory.png.
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(form);
        ASSERT_GT(image.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(image, std::string(folder) + "/CreatureServicesInFrame." + name + ".png"));
    }
    // Deletes first and restores afterwards, so that the main window's idle handler is the one
    // left in place once the dialog is gone.
    void Close(TdlgCreatureEdit* dialog) {
        delete dialog;
        frame->RestoreIdleHandler();
    }
};

TEST_F(CreatureServicesInFrame, ScriptsAreMadeBrowsedAndKeptAsASet) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    // Used twice: the blueprint's dialog saves the set here, and the placed creature's dialog
    // loads it from here.
    const std::string set = WorkHost() + "/wayfarer_scripts.ini";
    ModalScript script;
    // This body runs inside ShowModal further down. Replies to nested windows have to be queued
    // before the click that opens them, because that click returns only after the nested window
    // has closed. An ASSERT in here leaves just this body, not the test.
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsScripts);
        dialog->cbScript[kSpawn]->SetText(u"");
        // Entering a box fills its list once; a box not entered stays empty.
        d.Focus(dialog->cbScript[kHeartbeat]);
        d.Focus(dialog->cbScript[kPerception]);
        // Heartbeat and perception have been entered and spell cast has not, so spell cast serves
        // as the untouched comparison for the rest of the test.
        ASSERT_GT(dialog->cbScript[kHeartbeat]->Items().Count(), 0);
        EXPECT_EQ(dialog->cbScript[kSpellCast]->Items().Count(), 0);
        // Edit on the empty spawn box: a new script, saved under a name the box then shows.
        script.Form("TdlgScriptEditor", Match::Any(), [&](TForm& form, Driver& e) {
            // The cast is unchecked; it relies on the form name given to script.Form to pick the
            // right class.
            auto& editor = static_cast<TdlgScriptEditor&>(form);
            editor.CurrentEditor()->EditReplaceSelection(u"void main()\n{\n}\n");
            // Saving a script that has no name yet asks for one through the resource browser. This
            // reply and the message box reply after it are both queued before the save is
            // executed.
            script.Form("TdlgResOpen", Match::Any(), [](TForm& browser, Driver& b) {
                static_cast<TdlgResOpen&>(browser).cbResRef->SetText(u"way_spawn");
                b.Click(static_cast<TdlgResOpen&>(browser).bOK);
            });
            script.Box(Match::Any(), Match::Any(), IDOK);
            editor.actSave->Execute();
            e.Click(editor.bOK);
        });
        // By the time this returns, the editor has been opened, used and closed, so the box can be
        // checked at once.
        d.Click(dialog->sbEdit[kSpawn]);
        EXPECT_EQ(Text(dialog->cbScript[kSpawn]->Text()), "way_spawn");
        // The new script is in every list already filled, and only there.
        EXPECT_GE(dialog->cbScript[kHeartbeat]->Items().IndexOf(u"way_spawn"), 0);
        EXPECT_GE(dialog->cbScript[kPerception]->Items().IndexOf(u"way_spawn"), 0);
        EXPECT_EQ(dialog->cbScript[kSpellCast]->Items().Count(), 0);
        // A script browsed for the melee box.
        script.Form("TdlgResOpen", Match::Any(), [](TForm& browser, Driver& b) {
            static_cast<TdlgResOpen&>(browser).cbResRef->SetText(u"visit_known");
            b.Click(static_cast<TdlgResOpen&>(browser).bOK);
        });
        d.Click(dialog->sbBrowse[kMeleeAttacked]);
        EXPECT_EQ(Text(dialog->cbScript[kMeleeAttacked]->Text()), "visit_known");
        // Kept as a set in the work folder.
        script.File(Match::Any(), Win(set));
        d.Click(dialog->bSaveScriptSet);
        d.Click(dialog->bOK);
    });
    // Runs everything queued above. VerifyAllUsed then fails the test if a queued window never
    // appeared, which would otherwise leave the checks inside its body silently skipped.
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    script.VerifyAllUsed();
    Close(dialog);
    // The pointer is held in a local so that the reference below stays valid; a reference into the
    // temporary result would dangle after the statement.
    const std::unique_ptr<TKRCreatureTemplate> savedBlueprint = Saved();
    const TKRCreatureTemplate& saved = *savedBlueprint;
    EXPECT_EQ(saved.Scripts[kSpawn], CResRef("way_spawn"));
    EXPECT_EQ(saved.Scripts[kMeleeAttacked], CResRef("visit_known"));
    ASSERT_TRUE(std::filesystem::exists(set));

    // The set loaded into a placed creature fills the same boxes; the installation's sample set
    // has no rested script, so that box keeps what the set before gave it.
    TKRCreatureInstance* placed = nullptr;
    // AsCreature gives null for objects that are not creatures. With several creatures in the
    // area, the last one in the list is kept.
    for (const auto& object : frame->AreaViewer->GetInstanceFile()->CreatureList)
        if (TKRCreatureInstance* creature = object->AsCreature()) placed = creature;
    ASSERT_NE(placed, nullptr);
    auto* other = new TdlgCreatureEdit(frame, true, false, nullptr, placed);
    other->SetFolder(WorkFolder());
    ModalScript second;
    second.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(other->pcProperties, other->tsScripts);
        // Emptied first, so that what the box shows after loading comes from the set and not from
        // the creature.
        other->cbScript[kRested]->SetText(u"");
        second.File(Match::Any(), Win(set));
        d.Click(other->bLoadScriptSet);
        // Goes through the boxes of the form's whole script list, including those the first dialog
        // left alone. The index is printed with a failure to tell which box differs.
        for (int i = 0; i < TCreatureForm::kScriptCount; ++i)
            EXPECT_EQ(Text(other->cbScript[i]->Text()), saved.Scripts[i].CopyToString().Text()) << i;
        other->cbScript[kRested]->SetText(u"kr_rest_kept");
        second.File(Match::Any(), Win(std::string(KR_SAMPLEGAME_DIR) + "/bin/linux/scripttemplates/creature_sample.ini"));
        d.Click(other->bLoadScriptSet);
        EXPECT_EQ(Text(other->cbScript[kRested]->Text()), "kr_rest_kept");
        EXPECT_EQ(Text(other->cbScript[kDialogue]->Text()), "visit_greet");
        EXPECT_EQ(Text(other->cbScript[kSpawn]->Text()), "way_spawn");
        // Cancelled, because only the boxes matter here; the placed creature is not meant to take
        // the sample scripts.
        d.Click(other->bCancel);
    });
    EXPECT_EQ(other->ShowModal(), mrCancel);
    second.VerifyAllUsed();
    Close(other);
}

// Two clicks on the same button are compared: the first saves a conversation and sets the mark,
// the second closes a new one unsaved and must neither clear the mark nor change the name in the
// box.
TEST_F(CreatureServicesInFrame, TheSampleTalkIsSavedFromTheDialogAndAnUnsavedOneKeepsTheMark) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        // The talk opened, changed and saved: the main window's caption is marked.
        dialog->cbConversation->SetText(u"kr_sample_talk");
        // One click on sbEditConversation uses both this reply and the editor's below it. The
        // second click, later on, has only an editor queued.
        script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& c) {
            c.Click(static_cast<TdlgConfirmation&>(form).bYes);
        });
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& e) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            ASSERT_EQ(editor.FileTabCount(), 1);
            TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor.FileTab(0));
            // The tree is expanded before a child of the root is selected, and the selection must
            // succeed before typing, so that the typed words go to a known line.
            tree->actExpandAll->Execute();
            ASSERT_TRUE(e.SelectNode(tree->RootNode()->Item(0)));
            e.Focus(editor.mText);
            e.Type(editor.mText, u" Well met.");
            // Save comes before OK; the later part of the test shows that OK alone is not a save.
            e.Click(editor.tbSave);
            e.Click(editor.bOK);
        });
        d.Click(dialog->sbEditConversation);
        // SetUp cleared the mark, so the star can only have come from what happened since then.
        EXPECT_TRUE(CaptionMarked());
        EXPECT_EQ(Text(dialog->cbConversation->Text()), "kr_sample_talk");
        EXPECT_GE(dialog->cbConversation->Items().IndexOf(u"kr_sample_talk"), 0);
        ASSERT_NE(frame->fraInventory->ConversationsNode, nullptr);
        EXPECT_GT(frame->fraInventory->ConversationsNode->Count(), 0);

        // A name that opens nothing starts a new conversation; closed unsaved, the module's
        // mark is what it was before.
        dialog->cbConversation->SetText(u"kr_no_such_talk");
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& e) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            EXPECT_EQ(editor.FileTabCount(), 1);
            // The value 1 is left from the first conversation's save; opening a new conversation
            // must not reset it.
            EXPECT_EQ(frame->Modified, 1) << "the mark stays while the editor is open";
            EXPECT_TRUE(CaptionMarked());
            e.Click(editor.bOK);
        });
        d.Click(dialog->sbEditConversation);
        EXPECT_EQ(frame->Modified, 1);
        EXPECT_EQ(Text(dialog->cbConversation->Text()), "kr_no_such_talk");
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    Close(dialog);
}

TEST_F(CreatureServicesInFrame, FactionEditorAndPortraitPicker) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        // Row 1 is picked next, so at least two rows are needed.
        ASSERT_GT(dialog->cbFaction->Items().Count(), 1);
        d.Pick(dialog->cbFaction, 1);
        // The faction's id is remembered, not its row, so the check after the editor closes still
        // holds if the list is filled again in another order.
        const uint16_t faction = dialog->Form.FFactionId;
        script.Form("dlgFactionEditor", Match::Any(), [](TForm& form, Driver& f) {
            f.Click(static_cast<TdlgFactionEditor&>(form).bOk);
        });
        d.Click(dialog->sbFactionEditor);
        EXPECT_EQ(dialog->Form.FFactionId, faction);
        ASSERT_GE(dialog->cbFaction->ItemIndex(), 0);
        EXPECT_EQ(dialog->Form.Faction.SelectedObject(-1), faction);

        d.SelectTab(dialog->pcProperties, dialog->tsBasic);
        // Declared outside the picker's body because the picker is closed by the time the value is
        // compared with the form's.
        uint16_t chosen = 0;
        script.Form("dlgPortrait", Match::Any(), [&](TForm& form, Driver& p) {
            auto& picker = static_cast<TdlgPortrait&>(form);
            EXPECT_TRUE(picker.RaceFilterOn);
            ASSERT_GT(picker.lvPortraits->Items().Count(), 0);
            // Takes the last row, Count - 1, which is why an empty list must stop the body first:
            // it would give row -1.
            p.SelectItem(picker.lvPortraits->Items()[picker.lvPortraits->Items().Count() - 1]);
            chosen = picker.GetSelectedId();
            p.Click(picker.bOK);
        });
        d.Click(dialog->bPortrait);
        EXPECT_NE(chosen, 0);
        EXPECT_EQ(dialog->Form.FPortraitId, chosen);
        // Tests for a prefix: rfind limited to position 0 returns 0 only when the text starts with
        // "po_", and npos otherwise.
        EXPECT_EQ(Text(dialog->ePortrait->Text()).rfind("po_", 0), 0u);
        EXPECT_GT(dialog->imgPortrait->Picture().Width(), 0);
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    script.VerifyAllUsed();
    Close(dialog);
    EXPECT_NE(Saved()->PortraitId, 0);
}

TEST_F(CreatureServicesInFrame, InventoryAndColoursChangeTheWayfarer) {
    constexpr uint16_t kArmourFeat = 14;  // the first feat armour asks for
    // Any value that a freshly built preview object would not carry will do.
    constexpr intptr_t kMarked = 4711;
    TdlgCreatureEdit* dialog = WayfarerDialog();
    // Overrides the 0 set in SetUp, so that the warning queued below appears. The next test's
    // SetUp sets it to 0 again.
    if (KRTOptions) KRTOptions->Inventory = 1;
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        // Without this the later check would prove nothing, as the feat might have been there from
        // the start.
        EXPECT_FALSE(dialog->Form.FeatPage.IsFeatSelected(kArmourFeat));
        // The warning does not stop the editor. The armour again on the chest: the wayfarer
        // lacks the feats it needs, and the editor grants the first.
        script.Form("dlgWarning", Match::Any(), [](TForm& form, Driver& w) {
            w.Click(static_cast<TControl*>(form.FindComponent("bOk")));
        });
        // The same click on bInventory brings up the warning and then this editor, so both are
        // queued before it.
        script.Form("dlgInventory", Match::Any(), [&](TForm& form, Driver& i) {
            auto& editor = static_cast<TdlgInventory&>(form);
            TTreeNode* armour = nullptr;
            for (TTreeNode* n = editor.tvItems->Items().GetFirstNode(); n; n = n->GetNext())
                if (ItemAnsi(n->Text()) == "Padded Armour") armour = n;
            ASSERT_NE(armour, nullptr);
            editor.pcPalettes->SetActivePage(editor.tsStandardPalette);
            // The row is scrolled into view before its rectangle is read; otherwise the drag could
            // start outside the visible tree.
            armour->MakeVisible();
            const TRect row = editor.tvItems->NodeRect(armour);
            // Dropping the armour raises the question about feats, so the answer has to be waiting
            // before the drag.
            script.Box(Match::Contains(u"feats"), Match::Any(), IDYES);
            // Starts 30 pixels in from the row's left edge and halfway down: a row from 40 to 56
            // is grabbed at height 48.
            i.Drag(editor.tvItems, {row.Left + 30, (row.Top + row.Bottom) / 2}, editor.imArmor, {20, 12});
            ASSERT_NE(editor.Rules().Feats, nullptr);
            EXPECT_NE(std::find(editor.Rules().Feats->begin(), editor.Rules().Feats->end(), kArmourFeat),
                      editor.Rules().Feats->end());
            Picture(dialog, i, "inventory");
            i.Click(editor.mbOk);
        });
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        // A tag is used instead of comparing pointers, since a new object may be given the address
        // of the deleted one.
        dialog->FCreatureObject->SetUserTag(kMarked);
        d.Click(dialog->bInventory);
        EXPECT_TRUE(dialog->Form.FeatPage.IsFeatSelected(kArmourFeat));
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        EXPECT_NE(dialog->FCreatureObject->GetUserTag(), kMarked) << "the preview was rebuilt";
        EXPECT_EQ(Text(dialog->eChallengeRating->Text()), dialog->Form.ChallengeRating.Text());
        EXPECT_TRUE(Application->OnIdle) << "the dialog's idle handler is back";

        // Skin from the picker, live; Cancel puts all four channels back.
        d.SelectTab(dialog->pcProperties, dialog->tsAppearance);
        uint8_t kept[4];
        std::copy(dialog->Form.FColors, dialog->Form.FColors + 4, kept);
        // Cancel is tried first and OK second. The order matters because the colours of the last
        // pass are the ones saved and checked at the end.
        for (const bool ok : {false, true}) {
            script.Form("ColorPicker", Match::Any(), [&](TForm& form, Driver& c) {
                auto& picker = static_cast<TColorPicker&>(form);
                c.Pick(picker.TexLayerList, 0);
                // The swatches are 32 pixels wide and high, 16 to a row, and 4 pixels puts the
                // mouse inside one. Pressing at (68, 36) hits column 2, row 1, colour 18; dragging
                // to (100, 36) moves to column 3, colour 3 + 16 = 19.
                c.MouseDown(picker.Image, mbLeft, ssLeft, 2 * 32 + 4, 1 * 32 + 4);
                c.MouseMove(picker.Image, ssLeft, 3 * 32 + 4, 1 * 32 + 4);
                EXPECT_EQ(dialog->Form.FColors[0], 3 + 1 * 16) << "the preview follows the drag";
                c.MouseUp(picker.Image, mbLeft, 0, 3 * 32 + 4, 1 * 32 + 4);
                // The picked layer decides which channel is written: layer 0 changed FColors[0],
                // and layer 1 changes FColors[1], to 5 + 2 * 16 = 37.
                c.Pick(picker.TexLayerList, 1);
                c.MouseDown(picker.Image, mbLeft, ssLeft, 5 * 32 + 4, 2 * 32 + 4);
                c.MouseUp(picker.Image, mbLeft, 0, 5 * 32 + 4, 2 * 32 + 4);
                EXPECT_EQ(dialog->Form.FColors[1], 5 + 2 * 16);
                if (ok) Picture(dialog, c, "colours");
                c.Click(ok ? picker.m_bOk : picker.m_bCancel);
            });
            d.Click(dialog->bColor);
            // By now both channels had been changed in the picker, so equality with the copy shows
            // that Cancel undid more than the last layer used.
            if (!ok) {
                EXPECT_TRUE(std::equal(kept, kept + 4, dialog->Form.FColors));
            }
        }
        EXPECT_EQ(dialog->Form.FColors[0], 3 + 16);
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    script.VerifyAllUsed();
    Close(dialog);
    const std::unique_ptr<TKRCreatureTemplate> saved = Saved();
    EXPECT_TRUE(saved->HasFeat(kArmourFeat));
    // The colours are optional in a blueprint, so their presence is settled before they are read.
    // The values are 19 and 37, as chosen in the OK pass.
    ASSERT_TRUE(saved->HasColors());
    EXPECT_EQ(saved->Colors[0], 3 + 16);
    EXPECT_EQ(saved->Colors[1], 5 + 32);
}

// The steps build on each other in one dialog: a template is applied, refused the second time, and
// a level is then added, so the saved blueprint has to carry the results of both services.
TEST_F(CreatureServicesInFrame, TheStonebornTemplateAndALevelUp) {
    // A hide like the stone hide without its properties, for the template to merge into.
    TKRItemTemplate hide;
    ASSERT_TRUE(hide.Load("kr_hide001", -1));
    // With no properties of its own, the hide can later show that any property in the merged one
    // came from the template.
    hide.ClearProperties();
    const CExoString hidePath = g_pExoBase->Aliases->ResolveFileName(CExoString("WORKTEMP:way_hide"), 2025);
    ASSERT_TRUE(hide.SaveToFile(hidePath.Text()));
    // The file was written straight to disk, so the resource manager has to read the folder again
    // before it can find way_hide by name.
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        d.Click(dialog->bChooseTemplates);
        EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsTemplate);
        ASSERT_EQ(dialog->lbTemplates->Items().Count(), 3);
        EXPECT_EQ(Text(dialog->lbTemplates->Items()[1]), "Stoneborn");
        // Row 0 is never applied.
        dialog->lbTemplates->SetItemIndex(0);
        d.Click(dialog->bApplySelectedTemplates);
        EXPECT_TRUE(dialog->Form.FTemplateIds.empty());
        EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsTemplate);
        // Stoneborn's hide merges into the wayfarer's: the changed hide is written as a new
        // blueprint under the name asked for, and the main window's custom palette files it.
        auto entry = std::make_unique<KRInventoryObjectRef>();
        // The slot takes over the entry by move, replacing whatever hide it held, and entry is
        // empty afterwards.
        entry->ResRef = std::make_unique<CResRef>("way_hide");
        (*dialog->Form.FContainer->Equipment)[kHideSlot] = std::move(entry);
        dialog->lbTemplates->SetItemIndex(1);
        script.Input(Match::Any(), Match::Any(), u"way_hide_stone");
        d.Click(dialog->bApplySelectedTemplates);
        EXPECT_GE(frame->SelectedPaletteNode(2025, true), 0);
        EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsAdvanced);
        EXPECT_FALSE(dialog->tsTemplate->TabVisible());
        ASSERT_EQ(dialog->Form.FTemplateIds.size(), 1u);
        // The name typed in was for the hide; the creature must keep its own.
        EXPECT_EQ(Text(dialog->eResRef->Text()), "kr_wayfarer");
        // A second time it fails with its message and leaves the form.
        d.Click(dialog->bChooseTemplates);
        dialog->lbTemplates->SetItemIndex(1);
        // The expected message is looked up through the dialog's own constant, so the test follows
        // the string table instead of repeating its wording.
        script.Box(Match::Exact(Tlk(TdlgCreatureEdit::kTemplateFailedText)), Match::Any(), IDOK);
        d.Click(dialog->bApplySelectedTemplates);
        EXPECT_EQ(dialog->Form.FTemplateIds.size(), 1u);

        // The level-up wizard: Cancel changes nothing, OK adds the level.
        d.SelectTab(dialog->pcProperties, dialog->tsClasses);
        // Kept as text from before either wizard run: compared as it stands after Cancel, and
        // turned into a number for the check after OK.
        const UString level = dialog->eClassLevel[0]->Text();
        script.Form("frmCreatureLevelupWizard", Match::Any(), [](TForm& form, Driver& l) {
            l.Click(static_cast<TfrmCreatureLevelupWizard&>(form).bCancel);
        });
        d.Click(dialog->bCreatureLevelupWizard);
        EXPECT_EQ(dialog->eClassLevel[0]->Text(), level);
        // Moved off its place on purpose, so that finding x at 0.5 after the wizard shows that the
        // position was carried over and not merely set to a default.
        dialog->FCreatureObject->SetPosition(Vector(0.5f, 0.0f, 0.0f));
        script.Form("frmCreatureLevelupWizard", Match::Any(), [](TForm& form, Driver& l) {
            auto& wizard = static_cast<TfrmCreatureLevelupWizard&>(form);
            l.Spin(wizard.udClassLevel[0], btNext);
            l.Click(wizard.bOK);
        });
        d.Click(dialog->bCreatureLevelupWizard);
        EXPECT_EQ(dialog->Form.ClassLevels[0], std::stoi(Text(level)) + 1);
        // Read again from the dialog and checked for null, because the wizard's changes may have
        // replaced the preview object.
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        EXPECT_FLOAT_EQ(dialog->FCreatureObject->GetPosition().x, 0.5f) << "the camera and place are kept";
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    script.VerifyAllUsed();
    Close(dialog);
    const std::unique_ptr<TKRCreatureTemplate> saved = Saved();
    EXPECT_EQ(saved->Templates.size(), 1u);
    const auto& claw = (*saved->Equipment)[kFirstClawSlot];
    // Both the slot and the name inside it are pointers that can be null, so both are checked
    // before the name is read.
    ASSERT_TRUE(claw && claw->ResRef);
    EXPECT_EQ(*claw->ResRef, CResRef("kr_claw001"));
    const auto& merged = (*saved->Equipment)[kHideSlot];
    ASSERT_TRUE(merged && merged->ResRef);
    EXPECT_EQ(*merged->ResRef, CResRef("way_hide_stone"));
    TKRItemTemplate written;
    ASSERT_TRUE(written.Load("way_hide_stone", 2025));
    // way_hide was saved without properties, so a count above zero can only be the template's
    // doing.
    EXPECT_GT(written.CountProperties(), 0);
    // The wayfarer starts at level 1 and one step of the spin button adds one; the cancelled run
    // must not have counted.
    EXPECT_EQ(saved->Classes[0].Level, 2);
}

}  // namespace
