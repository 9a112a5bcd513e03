// The waypoint properties dialog on the built sample game: the blueprint in both modes and the
// UTW read back, placed waypoints that differ, the tag taken from the name, the appearance a
// table lacks, and the model rebuilt after an appearance change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgwaypointedit.h"
#include "exobase/resgff.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The dialog with its outward actions cut off: the palette chooser is answered without being
// shown, and the instance updater and model rebuild are only recorded. None of the overrides calls
// the base, so a test sees that the dialog asked for the action, not its effect.
class RecordingWaypointEdit : public TdlgWaypointEdit {
public:
    using TdlgWaypointEdit::TdlgWaypointEdit;
    // Waypoints in the order the dialog asked for their rebuild. The vector lives in the dialog,
    // so read it before Free().
    std::vector<TKRWaypointInstance*> rebuilt;
    int updates = 0;

protected:
    // Stands for a designer who picks id 1 and confirms; the id has to be set before mrOk is
    // returned. The blueprint test expects the same 1 as PaletteID in the saved file.
    int ShowChooser() override {
        PaletteChooser->ChosenId = 1;
        return mrOk;
    }
    void RunUpdater(TKRWaypointInstance&) override { ++updates; }
    void RebuildWaypointModel(TKRWaypointInstance& waypoint) override { rebuilt.push_back(&waypoint); }
};

class SampleWaypointDialog : public SampleDialogFixture {
protected:
    // A fatal failure while opening the game ends SetUp, and gtest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true)); }
    void TearDown() override {
        // Pending messages run first, so the check for open forms sees the state they leave
        // behind.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }
    static std::string Text(const TControl* control) { return plat::rtl::ToAnsi(control->Text()); }
    // Expected message texts come from the talk table by number, so the tests don't depend on
    // their wording.
    static UString Tlk(uint32_t strRef) { return plat::rtl::ToUString(GetTlkString(strRef).Text()); }
    // A waypoint made from the sample blueprint, with its tag replaced. The caller owns it and
    // keeps it alive while a dialog works on it. EXPECT is used since ASSERT can't stand in a
    // function that returns a value.
    static std::unique_ptr<TKRWaypointInstance> Placed(const char* tag) {
        TKRWaypointTemplate source;
        EXPECT_TRUE(source.Load("kr_wp_note", -1));
        auto placed = std::make_unique<TKRWaypointInstance>();
        placed->CopyFromTemplate(&source);
        placed->Tag = CExoString(tag);
        return placed;
    }
    // Registers the script before ShowModal, which returns only once the dialog closes. OK is
    // pressed after `act`, so `act` must leave input that OK accepts. The dialog isn't freed here:
    // callers still read its results and then free it.
    int Run(RecordingWaypointEdit* dlg, const std::function<void(Driver&)>& act) {
        ModalScript script;
        script.Form("dlgWaypointEdit", Match::Any(), [&](TForm&, Driver& d) {
            act(d);
            d.Click(dlg->bOK);
        });
        return dlg->ShowModal();
    }

    Driver driver;
};

TEST_F(SampleWaypointDialog, TheBlueprintIsSavedInBothModes) {
    // Mode 0: the blueprint's own name, fixed.
    auto* dlg = Create<RecordingWaypointEdit>(nullptr, 0, nullptr);
    dlg->LoadBlueprint(CResRef(CExoString("kr_wp_note")));
    EXPECT_FALSE(dlg->eResRef->Enabled());
    EXPECT_TRUE(dlg->bUpdateInstancesInArea->Visible());
    EXPECT_TRUE(dlg->xbHasMapNote->Checked());
    EXPECT_TRUE(dlg->eMapNote->Enabled());
    EXPECT_EQ(Text(dlg->eMapNote), "The old well");
    Run(dlg, [&](Driver& d) {
        d.SelectTab(dlg->pcWaypoint, dlg->tsBasic);
        d.Pick(dlg->cbAppearance, 0);
        d.SelectTab(dlg->pcWaypoint, dlg->tsAdvanced);
        d.Click(dlg->bUpdateInstancesInArea);
        // The box was checked, so this click clears it. That closes both dependent controls, and
        // both flags are expected as 0 in the file.
        d.Click(dlg->xbHasMapNote);
        EXPECT_FALSE(dlg->xbMapNoteEnabled->Enabled());
        EXPECT_FALSE(dlg->eMapNote->Enabled());
    });
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_TRUE(dlg->InstancesUpdated());
    dlg->Free();
    {
        // Reads the saved fields directly instead of through the template class. The block ends
        // the reader's life before the next dialog loads the same blueprint.
        CResGFF gff(TdlgWaypointEdit::kWaypointType, "UTW ", CResRef(CExoString("kr_wp_note")));
        ASSERT_TRUE(gff.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        bool found = false;
        EXPECT_EQ(gff.GetByte(&top, "Appearance", found), 0);
        EXPECT_EQ(gff.GetByte(&top, "HasMapNote", found), 0);
        EXPECT_EQ(gff.GetByte(&top, "MapNoteEnabled", found), 0);
        EXPECT_EQ(gff.GetString(&top, "Tag", found), CExoString("KR_WP_NOTE"));
        EXPECT_EQ(gff.GetResRef(&top, "TemplateResRef", found), CResRef(CExoString("kr_wp_note")));
        EXPECT_EQ(gff.GetByte(&top, "PaletteID", found), 1);
    }
    // Mode 1 (on the file just saved): a free name without the reserved prefix; a taken one is
    // refused.
    dlg = Create<RecordingWaypointEdit>(nullptr, 1, nullptr);
    dlg->LoadBlueprint(CResRef(CExoString("kr_wp_note")));
    // "kr_wp_note" loses "kr_" and gains a number: "wp_note001".
    EXPECT_EQ(Text(dlg->eResRef), "wp_note001");
    EXPECT_TRUE(dlg->eResRef->Enabled());
    ModalScript script;
    script.Form("dlgWaypointEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcWaypoint, dlg->tsAdvanced);
        d.Paste(dlg->eResRef, u"kr_wp_note");
        // This OK is refused with the message box scripted below, and the dialog stays open for
        // the next steps. An empty name disables OK altogether; "wp_well" is then accepted.
        d.Click(dlg->bOK);
        d.Paste(dlg->eResRef, u"");
        EXPECT_FALSE(dlg->bOK->Enabled());
        d.Paste(dlg->eResRef, u"wp_well");
        d.Click(dlg->bOK);
    });
    script.Box(Match::Exact(Tlk(57960)), Match::Exact(Tlk(57995)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->ResRef, CResRef(CExoString("wp_well")));
    dlg->Free();
    TKRWaypointTemplate saved;
    ASSERT_TRUE(saved.Load("wp_well", -1));
    EXPECT_EQ(saved.HasMapNote, 0);
    EXPECT_EQ(saved.Appearance, 0);
    // The tag came along from the source blueprint; a new resref doesn't change it.
    EXPECT_EQ(saved.Tag, CExoString("KR_WP_NOTE"));
}

TEST_F(SampleWaypointDialog, TheTagIsTakenFromTheNameOrRefused) {
    auto placed = Placed("");
    auto* dlg = Create<RecordingWaypointEdit>(nullptr, 0, placed.get());
    // An empty tag shows the blueprint's resref.
    EXPECT_EQ(Text(dlg->eTag), "kr_wp_note");
    ModalScript script;
    script.Form("dlgWaypointEdit", Match::Any(), [&](TForm&, Driver& d) {
        // With the tag blank, OK builds one from the name. Forty characters are refused with a
        // message, and mrNone shows the dialog is still open. "Old Well" passes and gives
        // "OldWell", without the space.
        d.Paste(dlg->eTag, u"");
        d.Paste(dlg->eLocName, UString(40, u'x'));
        d.Click(dlg->bOK);
        EXPECT_EQ(dlg->ModalResult(), mrNone);
        d.Paste(dlg->eLocName, u"Old Well");
        d.Click(dlg->bOK);
    });
    script.Box(Match::Exact(Tlk(67079)), Match::Exact(Tlk(63838)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    EXPECT_EQ(placed->Tag, CExoString("OldWell"));
}

TEST_F(SampleWaypointDialog, PlacedWaypointsThatDifferKeepWhatWasNotSet) {
    auto first = Placed("WP_A");
    auto second = Placed("WP_B");
    second->HasMapNote = 0;
    second->MapNoteEnabled = 0;
    second->Comment = CExoString("Second.");
    // The table lacks row 7: the first entry is shown, and written only when chosen.
    second->Appearance = 7;
    first->VarTable->GetList().push_back(new TKRScriptVariable("kept", int32_t{1}));
    auto* dlg = Create<RecordingWaypointEdit>(nullptr, 0, first.get());
    dlg->AddInstance(second.get());
    // Blank here means the tags differ, so OK must neither write it nor derive a tag from the
    // name.
    EXPECT_TRUE(dlg->eTag->Text().empty());
    // Grayed stands for differing values, here 1 and 0. Left alone, it writes to neither waypoint,
    // and the controls that depend on it stay disabled.
    EXPECT_EQ(dlg->xbHasMapNote->State(), cbGrayed);
    EXPECT_EQ(dlg->xbMapNoteEnabled->State(), cbGrayed);
    EXPECT_FALSE(dlg->xbMapNoteEnabled->Enabled());
    EXPECT_FALSE(dlg->eMapNote->Enabled());
    EXPECT_FALSE(dlg->bVariables->Visible());
    // Differing appearances leave no entry chosen, unlike a single waypoint with an unknown row,
    // which shows entry 0.
    EXPECT_EQ(dlg->cbAppearance->ItemIndex(), -1);
    EXPECT_TRUE(dlg->mComments->Text().empty());
    // Presses OK with nothing touched, so each waypoint must keep its own values.
    Run(dlg, [](Driver&) {});
    dlg->Free();
    EXPECT_EQ(first->Tag, CExoString("WP_A"));
    EXPECT_EQ(second->Tag, CExoString("WP_B"));
    EXPECT_EQ(first->HasMapNote, 1);
    EXPECT_EQ(second->HasMapNote, 0);
    EXPECT_EQ(second->Comment, CExoString("Second."));
    EXPECT_EQ(second->Appearance, 7);
    EXPECT_EQ(first->VarTable->Count(), 1);
    // An appearance chosen goes into both and rebuilds the models that changed.
    dlg = Create<RecordingWaypointEdit>(nullptr, 0, first.get());
    dlg->AddInstance(second.get());
    Run(dlg, [&](Driver& d) { d.Pick(dlg->cbAppearance, 0); });
    EXPECT_EQ(dlg->rebuilt, (std::vector<TKRWaypointInstance*>{first.get(), second.get()}));
    dlg->Free();
    EXPECT_EQ(first->Appearance, 0);
    EXPECT_EQ(second->Appearance, 0);
}

TEST_F(SampleWaypointDialog, AnAppearanceTheTableLacksShowsTheFirstEntry) {
    auto placed = Placed("WP_LOST");
    placed->Appearance = 9;
    auto* dlg = Create<RecordingWaypointEdit>(nullptr, 0, placed.get());
    // Row 9 falls back to entry 0 in the box. The dialog is freed without being shown, so only the
    // display is checked here, not what OK would write.
    EXPECT_EQ(dlg->cbAppearance->ItemIndex(), 0);
    EXPECT_EQ(dlg->SelectedAppearance(), 0);
    dlg->Free();
}

}  // namespace
