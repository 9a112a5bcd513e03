// The sound and encounter property dialogs owned by the running main window on the user's copy
// of the sample module with its clearing open: the creature list fills from the main window's
// creature palettes, OK writes the blueprint files into the work folder, and "Update
// instances" pushes the dialogs' values into the placed copies of every area.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dlgencounteredit.h"
#include "dialogs/dlgsoundedit.h"
#include "dialogs/fraencountercreaturelist.h"
#include "palette/dlgpalettechooser.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Runs the sound and encounter dialogs against a live main window and follows an edit to the saved
// blueprint and to the copies placed in the open area. SetUp opens the module before the area, so
// the tests can use the module and its area viewer without further checks. Each test queues its
// dialog's step, the messages of the instance update and the reserved-name warning in the order
// they appear, then calls ShowModal. Afterwards it loads the blueprint again and walks the area's
// instance list.
class ObjectDialogsInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the code would go on with a frame that may not exist.
        if (HasFatalFailure()) return;
        StartShownWithSampleModule();
        ASSERT_NE(frame->Module, nullptr);
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
        ASSERT_NE(frame->AreaViewer, nullptr);
    }
    void TearDown() override {
        // The frame can still be null when SetUp failed early.
        if (frame != nullptr) {
            // The instance update leaves the area marked as changed. The marks are cleared before
            // the base fixture takes the window down, when the test's script is gone and can't
            // answer a question about saving.
            for (TfrmViewerArea* viewer : frame->OpenViewers()) viewer->AreaModified = false;
            frame->Modified = 0;
        }
        ModuleFrameTest::TearDown();
    }
    std::string WorkFile(const std::string& file) const {
        // The module keeps its work directory as a path of its own kind, so it is turned into a
        // host path before the file name is added.
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + file;
    }
    // Every area, no selection, then the closing message.
    static void AnswerEveryArea(ModalScript& script) {
        script.Box(Match::Exact(Tlk(67189)), Match::Any(), IDYES);
        script.Box(Match::Exact(Tlk(67194)), Match::Any(), IDNO);
        script.Box(Match::Exact(Tlk(67196)), Match::Any(), IDOK);
    }
    // The sample's blueprints lie in the reserved name space: OK asks before saving over them.
    static void AcceptReservedName(ModalScript& script) {
        script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
            // Found by component name, so the fixture needs no declaration of the warning's own
            // class.
            d.Click(static_cast<TControl*>(form.FindComponent("bYes")));
        });
    }
};

TEST_F(ObjectDialogsInFrame, TheSampleWindIsEditedSavedAndPushedIntoTheArea) {
    auto* dlg = new TdlgSoundEdit(frame, false, nullptr, CResRef(CExoString("kr_snd_wind")));
    dlg->SetInstance(frame->AreaViewer->GetInstanceFile());
    EXPECT_TRUE(dlg->bUpdateInstancesInArea->Visible());
    ModalScript script;
    script.Form("dlgSoundEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Slide(dlg->tbVolume, 100);
        d.SelectTab(dlg->pcSound, dlg->tsAdvanced);
        // Clicked before OK, so the placed sounds take the volume from the dialog's controls and
        // not from a blueprint already saved.
        d.Click(dlg->bUpdateInstancesInArea);
        d.Click(dlg->bOK);
    });
    // Must be queued before the reserved-name answer: the update button raises its boxes first,
    // and the warning comes with OK.
    AnswerEveryArea(script);
    AcceptReservedName(script);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    // These results live in the dialog, so they are read after ShowModal but before Free.
    EXPECT_TRUE(dlg->IsModified());
    EXPECT_EQ(dlg->ResultResRef, CResRef(CExoString("kr_snd_wind")));
    dlg->Free();
    // Either case of the extension will do, since the host's file system may tell them apart.
    ASSERT_TRUE(plat::sys::FileExists(WorkFile("kr_snd_wind.uts")) || plat::sys::FileExists(WorkFile("kr_snd_wind.UTS")));
    TKRSoundTemplate saved;
    ASSERT_TRUE(saved.Load("kr_snd_wind", TKRSoundTemplate::kTypeUt));
    EXPECT_EQ(saved.Volume, 100);
    // The script never touches the palette ID, so this shows that a field left alone comes through
    // the save.
    EXPECT_EQ(saved.PaletteID, 2);
    // The placed wind of the open clearing took the new volume.
    int placed = 0;
    for (const auto& base : *frame->AreaViewer->GetInstanceFile()->GetInstanceListByResType(TKRSoundTemplate::kTypeUt)) {
        auto* sound = base->AsSound();
        if (sound != nullptr && sound->TemplateResRef == CResRef(CExoString("kr_snd_wind"))) {
            EXPECT_EQ(sound->Volume, 100);
            ++placed;
        }
    }
    // Without the count, the loop above would pass even if no placed sound matched.
    EXPECT_EQ(placed, 1);
}

TEST_F(ObjectDialogsInFrame, TheSampleBeastsTakeACreatureFromThePalette) {
    auto* dlg = new TdlgEncounterEdit(frame, frame, false, nullptr, CResRef(CExoString("kr_enc_beasts")));
    TfraEncounterCreatureList* list = dlg->CreatureListFrame;
    // The standard creature palette of the main window, copied.
    TTreeView* standard = frame->CreaturePaletteTree(false);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(list->tvStandardCreatures->Items().Count(), standard->Items().Count());
    TTreeNode* wayfarer = nullptr;
    for (int i = 0; i < list->tvStandardCreatures->Items().Count(); ++i) {
        TTreeNode* node = list->tvStandardCreatures->Items().Item(i);
        // Nodes can come without data, so the pointer is tested before its blueprint name is read.
        if (NodeData(node) != nullptr && NodeData(node)->ResRef == CResRef(CExoString("kr_wayfarer"))) wayfarer = node;
    }
    // Checked before the dialog is shown, because the script below selects this node.
    ASSERT_NE(wayfarer, nullptr);
    ModalScript script;
    script.Form("dlgEncounterEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcEncounter, dlg->tsCreatureList);
        // The node comes from the dialog's own copy of the tree; a node of the main window's
        // palette would belong to another control.
        list->tvStandardCreatures->SetSelected(wayfarer);
        d.Click(list->bAddCreature);
        // One click adds one creature, so the sample encounter starts with one and now holds two.
        // The same two are expected later in the saved blueprint and in the placed encounter.
        EXPECT_EQ(dlg->CreatureList.size(), 2u);
        d.Screenshot(dlg, "encounter_creatures_in_frame");
        d.SelectTab(dlg->pcEncounter, dlg->tsAdvanced);
        d.Click(dlg->bUpdateInstancesInArea);
        d.Click(dlg->bOK);
    });
    AnswerEveryArea(script);
    AcceptReservedName(script);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // The update changed objects in the open area, so its viewer has to report unsaved changes;
    // TearDown clears that mark.
    EXPECT_TRUE(frame->AreaViewer->GetModified());
    TKREncounterTemplate saved;
    ASSERT_TRUE(saved.Load("kr_enc_beasts", TKREncounterTemplate::kTypeUt));
    EXPECT_EQ(saved.CreatureList.size(), 2u);
    for (const auto& base :
         *frame->AreaViewer->GetInstanceFile()->GetInstanceListByResType(TKREncounterTemplate::kTypeUt)) {
        auto* encounter = base->AsEncounter();
        if (encounter != nullptr && encounter->TemplateResRef == CResRef(CExoString("kr_enc_beasts"))) {
            EXPECT_EQ(encounter->CreatureList.size(), 2u);
        }
    }
}

}  // namespace
