// The seven new-blueprint wizards and the store dialog owned by the running main window on the
// user's copy of the sample module, its clearing open: each wizard runs to Finish on the
// module's custom palettes and writes its file into the work folder; the store dialog edits the
// sample store blueprint and the placed store of the clearing. Pictures of the pages are saved
// (BlueprintWizardsUnderXvfb takes them from real windows).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "areaframefixture.h"
#include "build/resopensound.h"
#include "dialogs/dlgblueprintwizards.h"
#include "store/dlgstoreedit.h"
#include "dialogs/fraencountercreaturelist.h"
#include "exobase/exoresman.h"
#include "palette/paletteloader.h"
#include "module/module.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "objects/template.h"
#include "objects/triggertemplate.h"
#include "objects/waypointtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/ui/listview.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Drives the blueprint wizards and the store dialog as modal windows of the running main window,
// then reads the results back from disk. Because showing a modal window blocks, each test first
// queues a script of handlers, which runs while the window is open, and afterwards verifies that
// the script was used up. A shared routine walks a wizard from the palette page to Finish, leaving
// the pages of its kind to a callback, and returns the new resref and palette category. The file
// is then looked up in the module's work folder and loaded again. Dialogs are freed by the test
// once their results have been copied out.
std::string Str(const CResRef& r) { return r.CopyToString().Text() ? r.CopyToString().Text() : ""; }

// Compares the whole caption, case included, and gives null when no item matches.
TListItem* ItemNamed(TListView* view, const char* name) {
    for (int i = 0; i < view->Items().Count(); ++i)
        if (plat::rtl::ToAnsi(view->Items()[i]->Caption()) == name) return view->Items()[i];
    return nullptr;
}

class BlueprintWizardsInFrame : public krtest::AreaFrameTest {
protected:
    // The wizards need an open module with an area, so the sample clearing is opened once the base
    // fixture is up.
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    // The module keeps its directory in its own path spelling, which has to be converted before
    // the file functions of the host can use it.
    std::string WorkFile(const std::string& file) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + file;
    }
    // The first category the designer can file a blueprint under.
    static TTreeNode* FirstCategory(TdlgBlueprintWizard& w) {
        // Tries the nodes by selecting them and asking the wizard whether Next would be allowed.
        // The selection is changed on the way and stays on the node found; callers clear it before
        // making their own choice.
        for (TTreeNode* n = w.tvPaletteSelector->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
            w.tvPaletteSelector->SetSelected(n);
            if (w.PaletteCanNext()) return n;
        }
        return nullptr;
    }
    // Runs the wizard of the type owned by the main window: the palette page with the first
    // category, the kind's own pages through `pages`, a picture, then Finish. The blueprint's
    // resref, empty when the wizard did not finish.
    std::string RunWizard(uint16_t type, const std::function<void(TdlgBlueprintWizard&, Driver&)>& pages,
                          const char* picture, uint8_t& category) {
        TdlgBlueprintWizard* w = NewBlueprintWizard(frame, type, 255, frame, nullptr);
        // EXPECT with an early return, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return {};
        ModalScript script;
        // Queued before ShowModal, which does not return until the wizard is closed; the handler
        // runs inside that call.
        script.Form(w->Name(), Match::Any(), [&](TForm& form, Driver& d) {
            EXPECT_EQ(form.Owner(), frame);
            // The waypoint wizard shows its palette page after its own page, so its callback picks
            // the category itself.
            if (type != TKRWaypointTemplate::kTypeUt) {
                TTreeNode* node = FirstCategory(*w);
                ASSERT_NE(node, nullptr);
                // Undoes the selection left by the search, so that the driver's selection is a
                // real change for the wizard to react to.
                w->tvPaletteSelector->SetSelected(nullptr);
                ASSERT_TRUE(d.SelectNode(node));
                d.ProcessMessages();
                d.Screenshot(w, std::string(picture) + " palette");
                d.Click(w->bNext);
            }
            // The callback has to end on the last page, because Finish is expected to be enabled
            // right after it.
            pages(*w, d);
            d.ProcessMessages();
            d.Screenshot(w, picture);
            ASSERT_TRUE(w->bFinish->Enabled());
            d.Click(w->bFinish);
        });
        const int result = w->ShowModal();
        script.VerifyAllUsed();
        // Copied before Free, along with the category below; a wizard that was closed in any other
        // way yields an empty resref.
        const std::string resRef = result == mrOk ? Str(w->NewResRef) : std::string();
        category = w->PaletteCategory;
        w->Free();
        return resRef;
    }
    // The blueprint type cannot be deduced from the arguments, so callers name it. The file is
    // looked for on disk first and then loaded back, to compare the category it stored with the
    // one chosen in the wizard.
    template <typename Blueprint>
    void ExpectWritten(const std::string& resRef, uint16_t type, uint8_t category, const char* extension) {
        ASSERT_FALSE(resRef.empty());
        EXPECT_TRUE(plat::sys::FileExists(WorkFile(resRef + extension))) << resRef;
        Blueprint blueprint;
        ASSERT_TRUE(blueprint.Load(resRef.c_str(), type)) << resRef;
        EXPECT_EQ(blueprint.PaletteID, category) << resRef;
    }
};

TEST_F(BlueprintWizardsInFrame, EveryWizardWritesItsBlueprintIntoTheWorkFolder) {
    uint8_t category = 255;
    // For kinds without pages of their own: after the palette comes the name page, which can be
    // finished as it stands.
    auto nameOnly = [](TdlgBlueprintWizard&, Driver&) {};

    std::string resRef = RunWizard(TKRDoorTemplate::kTypeUt, nameOnly, "door wizard name", category);
    ExpectWritten<TKRDoorTemplate>(resRef, TKRDoorTemplate::kTypeUt, category, ".utd");
    resRef = RunWizard(TKRPlaceableTemplate::kTypeUt, nameOnly, "placeable wizard name", category);
    ExpectWritten<TKRPlaceableTemplate>(resRef, TKRPlaceableTemplate::kTypeUt, category, ".utp");
    resRef = RunWizard(TKRStoreTemplate::kTypeUt, nameOnly, "store wizard name", category);
    ExpectWritten<TKRStoreTemplate>(resRef, TKRStoreTemplate::kTypeUt, category, ".utm");

    // The encounter takes the wayfarer from the main window's creature palette.
    resRef = RunWizard(
        TKREncounterTemplate::kTypeUt,
        [](TdlgBlueprintWizard& base, Driver& d) {
            // The cast holds because the type passed to RunWizard decides which wizard is created.
            auto& w = static_cast<TdlgEncounterWizard&>(base);
            TfraEncounterCreatureList* list = w.CreatureListFrame;
            TTreeNode* wayfarer = nullptr;
            // Nodes without data are skipped before their resref is read.
            for (TTreeNode* n = list->tvStandardCreatures->Items().GetFirstNode(); n != nullptr; n = n->GetNext())
                if (NodeData(n) != nullptr && NodeData(n)->ResRef == CResRef("kr_wayfarer")) wayfarer = n;
            ASSERT_NE(wayfarer, nullptr);
            list->tvStandardCreatures->SetSelected(wayfarer);
            d.Click(list->bAddCreature);
            ASSERT_EQ(w.CreatureList.size(), 1u);
            d.ProcessMessages();
            d.Screenshot(&w, "encounter wizard creatures");
            // Leads to the name page, where RunWizard takes the picture and clicks Finish.
            d.Click(w.bNext);
        },
        "encounter wizard name", category);
    ExpectWritten<TKREncounterTemplate>(resRef, TKREncounterTemplate::kTypeUt, category, ".ute");
    {
        // Loaded once more to look at the list itself: the added creature must have reached the
        // file, not just the wizard.
        TKREncounterTemplate encounter;
        ASSERT_TRUE(encounter.Load(resRef.c_str(), TKREncounterTemplate::kTypeUt));
        ASSERT_EQ(encounter.CreatureList.size(), 1u);
        EXPECT_EQ(Str(encounter.CreatureList[0]->ResRef), "kr_wayfarer");
    }

    // A single-shot positioned sound with two sample tones from the sound browser.
    resRef = RunWizard(
        TKRSoundTemplate::kTypeUt,
        [](TdlgBlueprintWizard& base, Driver& d) {
            auto& w = static_cast<TdlgSoundWizard&>(base);
            d.Click(w.rbSingleShot);
            d.ProcessMessages();
            d.Screenshot(&w, "sound wizard timing");
            d.Click(w.bNext);
            d.Click(w.rbPositional);
            d.Click(w.bNext);
            // A second script for the browser that opens on top of the wizard. It has to be ready
            // before the Add click, which blocks until the browser closes.
            ModalScript browser;
            browser.Form("TdlgResOpenSound", Match::Any(), [](TForm& form, Driver& b) {
                auto& chooser = static_cast<TdlgResOpenSound&>(form);
                // Switches the list to all resources before the tones are looked up in it.
                b.Click(chooser.rbAllResources);
                ASSERT_TRUE(b.SelectItem(ItemNamed(chooser.lvResources, "kr_tone330")));
                // Ctrl adds the second tone to the selection; a plain click would replace the
                // first.
                ASSERT_TRUE(b.SelectItem(ItemNamed(chooser.lvResources, "kr_tone440"), ssCtrl));
                b.Click(chooser.bOK);
            });
            d.Click(w.bAddWaves);
            browser.VerifyAllUsed();
            ASSERT_EQ(w.lbWaves->Items().Count(), 2);
            d.ProcessMessages();
            d.Screenshot(&w, "sound wizard waves");
            d.Click(w.bNext);
            ASSERT_EQ(w.GetCurrentPage(), TdlgSoundWizard::kNamePage);
        },
        "sound wizard name", category);
    ExpectWritten<TKRSoundTemplate>(resRef, TKRSoundTemplate::kTypeUt, category, ".uts");
    {
        TKRSoundTemplate sound;
        ASSERT_TRUE(sound.Load(resRef.c_str(), TKRSoundTemplate::kTypeUt));
        // The tones are stored in list order, the same order in which they were selected.
        EXPECT_EQ(sound.Sounds, (std::vector<UString>{u"kr_tone330", u"kr_tone440"}));
        EXPECT_EQ(sound.Random, 1);
    }

    // The sample's trigger category asks for the type.
    resRef = RunWizard(
        TKRTriggerTemplate::kTypeUt,
        [](TdlgBlueprintWizard& base, Driver& d) {
            auto& w = static_cast<TdlgTriggerWizard&>(base);
            ASSERT_EQ(w.GetCurrentPage(), TdlgTriggerWizard::kTypePage);
            // Index 2 is the third entry; the saved trigger is expected to carry Type 2 and the
            // trap flag as a result of this one choice.
            d.ClickItem(w.lbTriggerType, 2);
            d.ProcessMessages();
            d.Screenshot(&w, "trigger wizard type");
            d.Click(w.bNext);
        },
        "trigger wizard name", category);
    ExpectWritten<TKRTriggerTemplate>(resRef, TKRTriggerTemplate::kTypeUt, category, ".utt");
    {
        TKRTriggerTemplate trigger;
        ASSERT_TRUE(trigger.Load(resRef.c_str(), TKRTriggerTemplate::kTypeUt));
        EXPECT_EQ(trigger.Type, 2);
        EXPECT_EQ(trigger.TrapFlag, 1);
    }

    resRef = RunWizard(
        TKRWaypointTemplate::kTypeUt,
        [](TdlgBlueprintWizard& base, Driver& d) {
            auto& w = static_cast<TdlgWaypointWizard&>(base);
            // The tag is also the source of the resref: the space is dropped, so the blueprint is
            // expected as CampPost.
            d.Type(w.eTag, u"Camp Post");
            d.Pick(w.cbAppearance, 1);
            d.ProcessMessages();
            d.Screenshot(&w, "waypoint wizard tag");
            d.Click(w.bNext);
            // The palette is the last page here, so a category is picked and no Next follows.
            TTreeNode* node = FirstCategory(w);
            ASSERT_NE(node, nullptr);
            w.tvPaletteSelector->SetSelected(nullptr);
            ASSERT_TRUE(d.SelectNode(node));
        },
        "waypoint wizard palette", category);
    EXPECT_EQ(resRef, "CampPost");
    ExpectWritten<TKRWaypointTemplate>(resRef, TKRWaypointTemplate::kTypeUt, category, ".utw");
}

TEST_F(BlueprintWizardsInFrame, TheStoreDialogEditsTheSampleStoreAndItsPlacedCopy) {
    // The blueprint.
    auto* dlg = new TdlgStoreEdit(frame, false, false, nullptr);
    // Loads the store blueprint into the dialog before it is shown.
    ASSERT_TRUE(dlg->CheckResRef(CResRef("kr_store001"), 1));
    // Gives the dialog the open area's instances before it runs; the placed store there is checked
    // for the new markup later on.
    dlg->SetInstance(viewer->GetInstanceFile());
    ModalScript script;
    script.Form("dlgStoreEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(dlg->Owner(), frame);
        d.Spin(dlg->udMarkUp, btNext);
        d.ProcessMessages();
        d.Screenshot(dlg, "store dialog basic");
        d.SelectTab(dlg->pcProperties, dlg->tsRestrictions);
        d.ProcessMessages();
        d.Screenshot(dlg, "store dialog restrictions");
        d.SelectTab(dlg->pcProperties, dlg->tsAdvanced);
        d.ProcessMessages();
        d.Screenshot(dlg, "store dialog advanced");
        // The update is requested before OK, and the three message boxes queued below answer its
        // questions.
        d.Click(dlg->bUpdateInstancesInArea);
        d.Click(dlg->bOk);
    });
    // The updater: every area, no selection, then its closing message.
    script.Box(Match::Exact(Tlk(67189)), Match::Any(), IDYES);
    script.Box(Match::Exact(Tlk(67194)), Match::Any(), IDNO);
    script.Box(Match::Exact(Tlk(67196)), Match::Any(), IDOK);
    // The form handler and the boxes run within this call; VerifyAllUsed then fails if one of them
    // did not come up.
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    script.VerifyAllUsed();
    EXPECT_TRUE(dlg->IsModified());
    dlg->Free();
    // The extension may be written in either case, which makes two different names on a file
    // system that distinguishes case.
    EXPECT_TRUE(plat::sys::FileExists(WorkFile("kr_store001.UTM")) || plat::sys::FileExists(WorkFile("kr_store001.utm")));
    TKRStoreTemplate saved;
    ASSERT_TRUE(saved.Load("kr_store001", TKRStoreTemplate::kTypeUt));
    EXPECT_EQ(saved.MarkUp, 101);

    // The placed store of the clearing.
    TKRStoreInstance* placed = nullptr;
    // AsStore gives null for entries that are not stores. The pointer is borrowed from the area's
    // list, which stays the owner.
    for (const auto& base : viewer->GetInstanceFile()->StoreList)
        if (base->AsStore() != nullptr) placed = base->AsStore();
    ASSERT_NE(placed, nullptr);
    // The placed store was not opened yet, so this value can only come from the instance update
    // above.
    EXPECT_EQ(placed->MarkUp, 101);
    // Remembered now because the dialog writes into this same object on OK.
    const int32_t markDown = placed->MarkDown;
    // Placed mode: the store instance is passed in, where the blueprint run above passed false and
    // null.
    auto* edit = new TdlgStoreEdit(frame, true, false, placed);
    ModalScript instance;
    instance.Form("dlgStoreEdit", Match::Any(), [&](TForm&, Driver& d) {
        // A placed store is not filed in the palette, so the category field is hidden.
        EXPECT_FALSE(edit->ePaletteCategory->Visible());
        d.Spin(edit->udMarkDown, btPrev);
        d.Paste(edit->eTag, u"CLEARING_STALL");
        d.Click(edit->bOk);
    });
    EXPECT_EQ(edit->ShowModal(), mrOk);
    instance.VerifyAllUsed();
    edit->Free();
    // The dialog is already freed; the store it edited still belongs to the area. One step down
    // lowers the value by 1.
    EXPECT_EQ(placed->MarkDown, markDown - 1);
    EXPECT_EQ(std::string(placed->Tag.Text()), "CLEARING_STALL");
}

}  // namespace
