// The placeable dialog owned by the running main window on the user's copy of the sample module
// with its clearing open, in each of its modes: a new blueprint, a copy, an existing blueprint,
// a placed chest and a caller that writes nothing; the rules of Useable, Inventory and Static;
// the lists; the preview; the inventory editor and the copy into the placed chests. Under Xvfb
// the dialog with its preview and the multi-object editor are saved as pictures
// (SituatedDialogsUnderXvfb).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/dlgmultiedit.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituatedscripts.h"
#include "exobase/exoresman.h"
#include "item/itemdialoghost.h"
#include "objects/container.h"
#include "objects/doorinstance.h"
#include "objects/placeabletemplate.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/displaygrab.h"
#include "situateddialogfixture.h"
#include "support/recordinggob.h"
#include "veyra/scene/camera.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The resource type under which the tests look up and load placeable blueprints; a saved blueprint
// also has to carry it in ResourceType.
constexpr uint16_t kUtp = 2044;

std::string Narrow(const UString& s) { return plat::rtl::ToAnsi(s); }

// The dialog with recorders for the preview model and the instance update.
class RecordingPlaceableEdit : public TdlgPlaceableEdit {
public:
    using TdlgPlaceableEdit::TdlgPlaceableEdit;
    // With recordModels set, the preview gets an object that logs the calls made on it, each with
    // the model's name in front. Otherwise the dialog's own model loading runs.
    Gob* CreatePreviewModel(const CExoString& model) override {
        return recordModels ? krtest::RecordingObjectCreate(model.Text()) : TdlgPlaceableEdit::CreatePreviewModel(model);
    }
    // Notes what the dialog hands over instead of changing the area. The values are copied out at
    // once, since the prototype is only a reference for the length of this call.
    void RunInstanceUpdater(TKRPlaceableInstance& prototype, TGITFile* openArea) override {
        updaterRuns++;
        updaterArea = openArea;
        updaterResRef = prototype.TemplateResRef;
        updaterHP = prototype.HP;
        updaterForm = prototype.ContainerForm;
        // Items can be null, which counts as an empty inventory.
        updaterItems = prototype.Items ? prototype.Items->size() : 0;
        // Looks at the first item only. A set Instance tells a placed item from a mere resref;
        // with no items the flag keeps its former value.
        if (prototype.Items && !prototype.Items->empty()) updaterItemIsPlaced = (*prototype.Items)[0]->Instance != nullptr;
    }
    // Off by default, so the tests of the real preview are not affected; a test turns it on just
    // before it builds a model.
    bool recordModels = false;
    int updaterRuns = 0;
    TGITFile* updaterArea = nullptr;
    CResRef updaterResRef;
    int16_t updaterHP = 0;
    int32_t updaterForm = -1;
    size_t updaterItems = 0;
    bool updaterItemIsPlaced = false;
};

class PlaceableDialogInFrame : public krtest::SituatedDialogTest {
protected:
    // Form 0 edits a blueprint and form 1 a placed object. The final null is the render context,
    // which only the picture test below supplies. The main window owns the dialog, and each test
    // frees it.
    RecordingPlaceableEdit* Make(int32_t form, bool copy, TKRPlaceableInstance* instance, const char* resRef) {
        return new RecordingPlaceableEdit(frame, form, copy, instance, CResRef(CExoString(resRef)), nullptr);
    }
    // The work folder's files of that name, compared ignoring case.
    int FilesNamed(const std::string& name) const {
        // Counts rather than stopping at the first match: on a file system that tells case apart,
        // x1_chest_small.utp and X1_Chest_Small.UTP would give 2, which reveals a save that made a
        // second file.
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(WorkDir())) {
            std::string file = entry.path().filename().string(), wanted = name;
            // The cast to unsigned char is needed because tolower is undefined for negative char
            // values, which non-ASCII names can contain.
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file == wanted) ++count;
        }
        return count;
    }
    static UString TemplateText(TdlgPlaceableEdit* dlg) { return dlg->fraSituatedAdvanced1->eTemplate->Text(); }
};

TEST_F(PlaceableDialogInFrame, ANewBlueprintNeedsACategoryAndAFreeSafeNameAndIsSavedAsUtp) {
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "");
    // A starts-with test, so the proposal may carry any ending that makes it free.
    EXPECT_EQ(TemplateText(dlg).rfind(u"placeable", 0), 0u) << Narrow(TemplateText(dlg));
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->eTemplate->ReadOnly());
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    // Before a category is chosen the box shows a fixed text, not an empty line.
    EXPECT_EQ(dlg->ePaletteCategory->Text(), Tlk(67426));
    EXPECT_EQ(dlg->fraSituatedScripts1->ObjectKind(), 1);
    ModalScript script;
    // The whole sequence is one step inside ShowModal. Two presses of OK are refused and leave the
    // form open; the third closes it.
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Click(dlg->bOK);  // no category
        // Removes the reason for the first refusal, so the next press gets as far as the check of
        // the name.
        dlg->SetPaletteCategory(1);
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"plc_chest_big");  // taken by the module's chest
        d.Click(dlg->bOK);
        // Path characters and blanks are dropped as they are typed; at most 16 characters stay.
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"../My Chest!/..\\ABCDEFGHIJKLMNOPQ");
        // Letters are also made lower case. The 7 of mychest and the 9 of abcdefghi fill the 16
        // places, so the rest from j on is cut.
        EXPECT_EQ(TemplateText(dlg), u"mychestabcdefghi");
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"../My Chest!");
        EXPECT_EQ(TemplateText(dlg), u"mychest");
        dlg->fraSituatedBasic1->udHP->SetPosition(33);
        // Useable goes first: the inventory box stays disabled until it is checked, and a click on
        // it would do nothing.
        d.Click(dlg->xbUseable);
        d.Click(dlg->xbInventory);
        d.Click(dlg->bOK);
    });
    // The messages are queued after the form step but before ShowModal, so they are ready when the
    // clicks raise them: first the lacking category, then the taken name.
    script.Box(Match::Exact(Tlk(67083)), Match::Exact(Tlk(63838)), IDOK);
    script.Box(Match::Exact(Tlk(57960)), Match::Exact(Tlk(57961)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->BlueprintResRef, CResRef("mychest"));
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("mychest.UTP")));
    // Exactly one match ignoring case, so the save did not leave two spellings side by side.
    EXPECT_EQ(FilesNamed("mychest.utp"), 1);
    // Read back through the object model and compared field by field.
    TKRPlaceableTemplate saved;
    ASSERT_TRUE(saved.Load("mychest", kUtp));
    // Needs the dialog alive, because WorkingBlueprint belongs to it; this is why Free comes only
    // after the comparisons.
    EXPECT_TRUE(saved.Compare(*dlg->WorkingBlueprint));
    EXPECT_EQ(saved.HP, 33);
    EXPECT_EQ(saved.Useable, 1);
    EXPECT_EQ(saved.HasInventory, 1);
    EXPECT_EQ(saved.Static, 0);
    EXPECT_EQ(saved.PaletteID, 1);
    EXPECT_EQ(saved.ResourceType, kUtp);
    dlg->Free();
    // The refused attempt must not have added a second file under the existing chest's name.
    EXPECT_EQ(FilesNamed("plc_chest_big.utp"), 1);
}

TEST_F(PlaceableDialogInFrame, ACopyLosesTheReservedPrefixAndRefusesATakenName) {
    RecordingPlaceableEdit* dlg = Make(0, true, nullptr, "kr_chest001");
    // Kept for later: the step below first overwrites the box with a taken name and then puts this
    // proposal back.
    const UString proposed = TemplateText(dlg);
    EXPECT_EQ(proposed.rfind(u"chest", 0), 0u) << Narrow(proposed);
    // The proposal must be unknown to the resource manager, so that accepting it unchanged cannot
    // hit an existing blueprint.
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef(Narrow(proposed).c_str()), kUtp));
    // Nobody chose a category here, so the 1 was taken over from the source.
    EXPECT_EQ(dlg->PaletteCategory, 1);
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedAdvanced1->eTemplate->SetText(u"x1_chest_small");
        d.Click(dlg->bOK);
        dlg->fraSituatedAdvanced1->eTemplate->SetText(proposed);
        d.Click(dlg->bOK);
    });
    // Only one message is scripted. The taken name raises it, and the proposal has to go through
    // without any.
    script.Box(Match::Exact(Tlk(57960)), Match::Any(), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    TKRPlaceableTemplate saved, source;
    ASSERT_TRUE(saved.Load(Narrow(proposed).c_str(), kUtp));
    ASSERT_TRUE(source.Load("kr_chest001", -1));
    EXPECT_EQ(saved.Appearance, source.Appearance);
    // Both lists are held by pointer and are dereferenced next, so a null in either has to end the
    // test here.
    ASSERT_TRUE(saved.Items && source.Items);
    EXPECT_EQ(saved.Items->size(), source.Items->size());
    EXPECT_EQ(FilesNamed("x1_chest_small.utp"), 1);
    dlg->Free();
}

TEST_F(PlaceableDialogInFrame, AnEditSavesOverItsOwnFileInTheCaseItHas) {
    // A precondition for the count after the save: starting from one file, a second one can only
    // come from this edit.
    ASSERT_EQ(FilesNamed("x1_chest_small.utp"), 1);
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "x1_chest_small");
    EXPECT_TRUE(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea->Visible());
    // The name of an existing blueprint is fixed, which is what lets OK save over it without the
    // refusal for taken names.
    EXPECT_TRUE(dlg->fraSituatedAdvanced1->eTemplate->ReadOnly());
    EXPECT_EQ(dlg->fraSituatedAdvanced1->cbConversation->Text(), u"kr_sample_talk");
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_NE(dlg->PreviewObject, nullptr);  // the oak chest's model
        // One changed value is enough to prove that the write happened; the conversation, left
        // alone, must come through unchanged.
        dlg->fraSituatedBasic1->udHP->SetPosition(61);
        d.Click(dlg->bOK);
    });
    AcceptReservedName(script);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // Still one: a save under another spelling of the name would have added a file on a system
    // that tells case apart.
    EXPECT_EQ(FilesNamed("x1_chest_small.utp"), 1);
    TKRPlaceableTemplate saved;
    ASSERT_TRUE(saved.Load("x1_chest_small", kUtp));
    EXPECT_EQ(saved.HP, 61);
    EXPECT_EQ(saved.Conversation, CResRef("kr_sample_talk"));
}

TEST_F(PlaceableDialogInFrame, APlacedChestIsWrittenBackWithoutAFile) {
    TKRPlaceableInstance* chest = PlacedChest();
    // The chest is looked up in the opened area and can be null, so this is checked before any
    // use.
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(chest->Items && chest->Items->size() == 1u);
    RecordingPlaceableEdit* dlg = Make(1, false, chest, "");
    // A placed object has no palette category, so OK must not ask for one; no message is scripted
    // for it.
    EXPECT_FALSE(dlg->pPaletteCategory->Visible());
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedBasic1->eTag->SetText(u"KR_CHEST_MOVED");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    EXPECT_STREQ(chest->Tag.Text(), "KR_CHEST_MOVED");
    ASSERT_TRUE(chest->Items && chest->Items->size() == 1u);
    // The item must still be a placed one. Written back in blueprint form, the chest would hold
    // only resrefs.
    EXPECT_NE((*chest->Items)[0]->Instance, nullptr);
    EXPECT_EQ(FilesNamed("kr_chest001.utp"), 0);
}

TEST_F(PlaceableDialogInFrame, WithTheWriteFlagClearedOkWritesNothing) {
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "");
    // With the flag cleared, OK still checks and closes the dialog but leaves the saving to the
    // caller.
    dlg->WriteFlag = false;
    // The category is still required; without it OK would stop at the message the first test
    // scripts.
    dlg->SetPaletteCategory(1);
    // Read before the dialog runs, to know which file must not appear.
    const std::string name = Narrow(TemplateText(dlg));
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedBasic1->eTag->SetText(u"KR_PLOT_CHEST");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(FilesNamed(name + ".utp"), 0);
    TKRPlaceableTemplate taken;
    // The caller's way to the result: the controls keep their values after the modal run, so they
    // can be read until Free.
    dlg->ControlsToPlaceable(&taken);
    EXPECT_STREQ(taken.Tag.Text(), "KR_PLOT_CHEST");
    dlg->Free();
}

TEST_F(PlaceableDialogInFrame, UseableInventoryAndStaticFollowTheirRules) {
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "");
    // Shown without a modal loop, so the test can go on and use the driver on its controls
    // directly.
    dlg->Show();
    struct Case {
        uint32_t appearance;  // 0: "Static" cell 1; 1: "Static" cell 0
        uint8_t useable, inventory, isStatic;
        // Two of the expectations cover a pair each: inventoryButton also stands for the treasure
        // list, and lockTab also for the trap page.
        bool staticEnabled, staticChecked, inventoryEnabled, inventoryButton, lockTab;
    };
    // Useable is the switch for the rest. It opens the inventory box and the lock and trap pages
    // and shuts Static, while the inventory button needs Useable and Inventory together.
    const Case cases[] = {
        {1, 0, 0, 1, false, false, false, false, false},  // the cell forbids Static
        {0, 0, 0, 1, true, true, false, false, false},
        {0, 1, 0, 0, true, false, true, false, true},
        {0, 1, 1, 0, true, false, true, true, true},
        {1, 0, 1, 0, false, false, false, false, false},  // an inventory without Useable stays shut
    };
    // All rows go through one dialog, so each load has to set every state anew; anything left from
    // the row before would show up as a failure.
    for (const Case& c : cases) {
        TKRPlaceableTemplate p;
        p.Appearance = c.appearance;
        p.Useable = c.useable;
        p.HasInventory = c.inventory;
        p.Static = c.isStatic;
        dlg->PlaceableToControls(&p);
        // Names the failing row by its four inputs: 1001 is appearance 1, not useable, no
        // inventory, static.
        const std::string at = std::to_string(c.appearance) + std::to_string(c.useable) + std::to_string(c.inventory) +
                               std::to_string(c.isStatic);
        EXPECT_EQ(dlg->xbStatic->Enabled(), c.staticEnabled) << at;
        EXPECT_EQ(dlg->xbStatic->Checked(), c.staticChecked) << at;
        EXPECT_EQ(dlg->xbInventory->Enabled(), c.inventoryEnabled) << at;
        EXPECT_EQ(dlg->bInventory->Enabled(), c.inventoryButton) << at;
        EXPECT_EQ(dlg->cbTreasurePile->Enabled(), c.inventoryButton) << at;
        EXPECT_EQ(dlg->tsLock->TabVisible(), c.lockTab) << at;
        EXPECT_EQ(dlg->tsTrap->TabVisible(), c.lockTab) << at;
    }
    // Checking Useable clears Static and opens the inventory box; unchecking it clears Inventory.
    TKRPlaceableTemplate stone;
    // Begins with Static checked on an appearance that permits it, so the first click has
    // something to clear.
    stone.Appearance = 0;
    stone.Static = 1;
    dlg->PlaceableToControls(&stone);
    driver.Click(dlg->xbUseable);
    EXPECT_FALSE(dlg->xbStatic->Checked());
    EXPECT_FALSE(dlg->xbStatic->Enabled());
    EXPECT_TRUE(dlg->xbInventory->Enabled());
    EXPECT_TRUE(dlg->tsLock->TabVisible());
    driver.Click(dlg->xbInventory);
    EXPECT_TRUE(dlg->bInventory->Enabled());
    // Undoes the first click: Inventory is dropped along with Useable, and Static can be chosen
    // again, though it is not checked by itself.
    driver.Click(dlg->xbUseable);
    EXPECT_FALSE(dlg->xbInventory->Checked());
    EXPECT_TRUE(dlg->xbStatic->Enabled());
    // Static fixes the open state on the default choice.
    driver.Click(dlg->xbStatic);
    EXPECT_FALSE(dlg->fraSituatedAdvanced1->cbOpenState->Enabled());
    EXPECT_EQ(dlg->fraSituatedAdvanced1->SelectedOpenState(), 0);
    dlg->Free();
}

TEST_F(PlaceableDialogInFrame, TheListsThePreviewAndAMissingModel) {
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "");
    // Every row of the sample table: four by their StrRef text, the crate and the barrel by their
    // labels; sorted.
    TComboBox* appearances = dlg->fraSituatedBasic1->cbAppearanceType;
    ASSERT_EQ(appearances->Items().Count(), 6);
    EXPECT_GE(appearances->Items().IndexOf(u"Unlisted_Crate"), 0);
    EXPECT_GE(appearances->Items().IndexOf(u"Old_Barrel"), 0);
    EXPECT_GE(appearances->Items().IndexOf(Tlk(90270)), 0);
    // Compares each entry with the one before it, so the loop begins at index 1.
    for (int i = 1; i < appearances->Items().Count(); ++i)
        EXPECT_LE(appearances->Items()[i - 1], appearances->Items()[i]);
    // The treasure item of each index is the "bodybag" row of that number.
    ASSERT_EQ(dlg->cbTreasurePile->Items().Count(), 4);
    // Position and row number must agree: entry 3 has string 90923. Sorting this list like the
    // appearances would write wrong numbers.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg->cbTreasurePile->Items()[i], Tlk(90920 + i));
    TKRPlaceableTemplate p;
    p.Useable = 1;
    p.HasInventory = 1;
    p.BodyBag = 2;
    dlg->PlaceableToControls(&p);
    EXPECT_EQ(dlg->SelectedTreasure(), 2);
    p.BodyBag = 9;  // out of range: the first item, which writes nothing until chosen
    dlg->PlaceableToControls(&p);
    EXPECT_EQ(dlg->SelectedTreasure(), 0);
    // p still holds 9 from above, so the check proves that the 0 on display was not written over
    // it.
    dlg->ControlsToPlaceable(&p);
    EXPECT_EQ(p.BodyBag, 9);
    dlg->Show();
    driver.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
    // A pick through the driver counts as the user's choice, and from then on the shown index is
    // written.
    driver.Pick(dlg->cbTreasurePile, 3);
    dlg->ControlsToPlaceable(&p);
    EXPECT_EQ(p.BodyBag, 3);
    dlg->Hide();

    // The mirror's "default" reflection gives chrome; the model is turned half round.
    dlg->recordModels = true;
    // The log is shared by all recording objects, so it is emptied to hold only the calls of the
    // build that follows.
    krtest::RecordedCalls().clear();
    dlg->BuildPreview(3);
    ASSERT_NE(dlg->PreviewObject, nullptr);
    EXPECT_EQ(krtest::RecordedCallsStartingWith("plc_mirror01: SetEnvironmentTexture"),
              (std::vector<std::string>{"plc_mirror01: SetEnvironmentTexture chrome1"}));
    const Quaternion q = dlg->PreviewObject->GetOrientation();
    // A turn by an angle about z has w = cos(angle/2) and z = sin(angle/2). For half a circle the
    // half angle is about 1.5708, so w is nearly 0 and z is 1. The constant is pi/2 rounded to
    // float, hence the tolerance.
    EXPECT_NEAR(q.w, std::cos(1.5707963705062866f), 1e-6f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(dlg->vpAppearance->GetCamera()->GetPosition().y, 8.0f);
    // A row without a model: the message, no preview, the dialog goes on.
    ModalScript script;
    // Queued before BuildPreview, because the message comes up within that call.
    script.Box(Match::Exact(Tlk(67117)), Match::Exact(Tlk(63838)), IDOK);
    dlg->BuildPreview(99);
    // The mirror from the earlier build must be gone too; otherwise the preview would go on
    // showing the wrong model.
    EXPECT_EQ(dlg->PreviewObject, nullptr);
    // No modal form runs here, so the script is asked directly whether its message really came up.
    script.VerifyAllUsed();
    dlg->Free();
}

TEST_F(PlaceableDialogInFrame, UpdateInstancesHandsThePlacedFormToTheUpdater) {
    RecordingPlaceableEdit* dlg = Make(0, false, nullptr, "kr_chest001");
    dlg->Show();
    // Changed but not saved: the updater must get the value from the controls, not the one in the
    // stored blueprint.
    dlg->fraSituatedBasic1->udHP->SetPosition(55);
    driver.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
    driver.Click(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea);
    EXPECT_EQ(dlg->updaterRuns, 1);
    EXPECT_EQ(dlg->updaterArea, viewer->GetInstanceFile());  // the current viewer's file
    EXPECT_EQ(dlg->updaterResRef, CResRef("kr_chest001"));
    EXPECT_EQ(dlg->updaterHP, 55);
    // The updater needs real items, so the blueprint is handed over in placed form.
    EXPECT_EQ(dlg->updaterForm, TKRContainer::kPlacedForm);
    EXPECT_EQ(dlg->updaterItems, 1u);
    EXPECT_TRUE(dlg->updaterItemIsPlaced);
    EXPECT_TRUE(dlg->InstancesUpdated());
    // The working blueprint keeps its item resrefs.
    EXPECT_EQ(dlg->WorkingContainer->ContainerForm, TKRContainer::kBlueprintForm);
    dlg->Free();
}

TEST_F(PlaceableDialogInFrame, UpdateInstancesInEveryAreaReachesThePlacedChest) {
    // Uses the plain class and not the recording one, so the real update runs and reaches the
    // area.
    TdlgPlaceableEdit* dlg = new TdlgPlaceableEdit(frame, 0, false, nullptr, CResRef("kr_chest001"), nullptr);
    dlg->SetInstances(viewer->GetInstanceFile(), {});
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        dlg->fraSituatedBasic1->udHP->SetPosition(44);
        d.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
        d.Click(dlg->fraSituatedAdvanced1->bUpdateInstancesInArea);
        // Cancel drops the edit of the blueprint but does not take back the update of the placed
        // chests, as the 44 below shows.
        d.Click(dlg->bCancel);
    });
    // The answers steer the update: Yes to the first question takes in every area, No answers the
    // second, and the last box only has to be closed.
    script.Box(Match::Exact(Tlk(67189)), Match::Any(), IDYES);  // every area
    script.Box(Match::Exact(Tlk(67194)), Match::Any(), IDNO);
    script.Box(Match::Exact(Tlk(67196)), Match::Any(), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(dlg->InstancesUpdated());
    dlg->Free();
    // Looked up after the update, so no pointer to the chest is held while the area may be
    // changing.
    TKRPlaceableInstance* chest = PlacedChest();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->HP, 44);
}

TEST_F(PlaceableDialogInFrame, TheInventoryButtonOpensTheEditorOnTheWorkingContainer) {
    // Declared before the dialog that gets its address, and still alive when that dialog is freed.
    krtest::RecordingDialogHost host;
    RecordingPlaceableEdit* recorded = Make(0, false, nullptr, "kr_chest001");
    recorded->SetHost(&host);
    recorded->Show();
    ASSERT_TRUE(recorded->bInventory->Enabled());
    driver.Click(recorded->bInventory);
    EXPECT_EQ(host.inventoryEdits, 1);
    EXPECT_EQ(host.inventoryOwner, recorded);
    EXPECT_FALSE(host.inventoryInstanceForm);
    // The same object, not a copy: changes made in the inventory editor land directly in what the
    // dialog will save.
    EXPECT_EQ(host.inventoryContainer, recorded->WorkingContainer.get());
    recorded->Free();

    // The main window's inventory editor is owned by the dialog: after a nested window of its own
    // with a preview (the item editor) took the idle handler over, it gives the handler back to
    // the dialog's preview.
    TdlgPlaceableEdit* dlg = new TdlgPlaceableEdit(frame, 0, false, nullptr, CResRef("kr_chest001"), nullptr);
    // Counts the runs of the handler installed below. It outlives both forms, which matters
    // because that handler keeps a reference to it.
    int foreignIdles = 0;
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm&, Driver& d) {
        // Opens the inventory editor as a nested modal form, so the dlgInventory step below runs
        // to its end before this click returns.
        d.Click(dlg->bInventory);
        // Starts as true so that the answer is telling: the preview's handler sets false to be
        // called again, while the foreign one would leave true and raise the count.
        bool done = true;
        Application->OnIdle(nullptr, done);
        EXPECT_EQ(foreignIdles, 0);
        EXPECT_FALSE(done);  // the preview's handler runs again
        d.Click(dlg->bCancel);
    });
    // Registered second but run inside the first step. It puts its own handler in place, as a
    // nested preview would, and then has the owner's restored.
    script.Form("dlgInventory", Match::Any(), [&](TForm& form, Driver& d) {
        // The owner has to be the dialog, because RestoreOwnerIdleHandler is given the owner to
        // find whose handler to put back.
        EXPECT_EQ(form.Owner(), dlg);
        Application->OnIdle = [&foreignIdles](plat::rtl::TObject*, bool& done) {
            ++foreignIdles;
            done = true;
        };
        RestoreOwnerIdleHandler(form.Owner());
        d.Click(static_cast<TControl*>(form.FindComponent("mbCancel")));
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

// --- pictures -------------------------------------------------------------------------------------

class SituatedDialogScreens : public PlaceableDialogInFrame {
protected:
    // The form read back from the display under Xvfb (its GL panel included), else the layer's
    // own picture.
    void Save(plat::ui::TForm* form, Driver& d, const char* name) { krtest::SaveFormPicture(form, d, name); }
};

TEST_F(SituatedDialogScreens, ThePlaceableDialogWithItsPreview) {
    // The context of the main window's viewer, so the preview is really drawn and can appear in
    // the picture.
    auto* ctx = static_cast<plat::gl::Context*>(frame->ViewerRenderContext());
    TdlgPlaceableEdit* dlg = new TdlgPlaceableEdit(frame, 0, false, nullptr, CResRef("x1_chest_small"), ctx);
    ModalScript script;
    script.Form("dlgPlaceableEdit", Match::Any(), [&](TForm& form, Driver& d) {
        // Checked before the picture is taken, since a dialog without its model would still give
        // an image.
        EXPECT_NE(dlg->PreviewObject, nullptr);
        Save(&form, d, "placeable");
        d.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
        Save(&form, d, "placeable_advanced");
        // Both picture tests end with Cancel, so taking pictures writes nothing to the blueprint
        // or the objects.
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

TEST_F(SituatedDialogScreens, TheMultiObjectEditor) {
    // Local doors with different tags, so the picture shows the tag box as it looks for a mixed
    // selection.
    TKRDoorInstance doors[2];
    doors[0].Tag = CExoString("KR_GATE_A");
    doors[1].Tag = CExoString("KR_GATE_B");
    doors[0].Locked = 1;
    TKRPlaceableInstance* chest = PlacedChest();
    ASSERT_NE(chest, nullptr);
    auto* dlg = new TdlgSituatedMultiEditor(frame);
    for (TKRDoorInstance& door : doors) dlg->AddObject(&door);
    // The chest comes from the opened area and stays owned by it. Adding it turns the selection
    // into doors and a placeable.
    dlg->AddObject(chest);
    ModalScript script;
    script.Form("dlgSituatedMultiEditor", Match::Any(), [&](TForm& form, Driver& d) {
        Save(&form, d, "multi_basic");
        d.SelectTab(dlg->pcMain, dlg->tsLock);
        Save(&form, d, "multi_lock");
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

}  // namespace
