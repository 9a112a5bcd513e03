// The creature properties dialog over the running main window on the sample module with
// kr_hollow open, opened as the main window's commands open it: the wayfarer blueprint edited and
// written into the work folder, a placed wayfarer of kr_hollow edited in place, and "Update
// instances in current area" pushing the blueprint into the placed wayfarers; with pictures of
// the dialog, also as a real window under Xvfb (CreatureEditUnderXvfb).
#include <gtest/gtest.h>

#include <string>

#include "areaframefixture.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class CreatureEditInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        StartShownWithSampleModule();
        Open("kr_hollow");
    }
    static CExoString WorkFolder() { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
    std::vector<TKRCreatureInstance*> PlacedWayfarers() {
        std::vector<TKRCreatureInstance*> found;
        for (const auto& placed : frame->AreaViewer->GetInstanceFile()->CreatureList)
            if (TKRCreatureInstance* creature = placed->AsCreature();
                creature && creature->TemplateResRef == CResRef("kr_wayfarer"))
                found.push_back(creature);
        return found;
    }
    static std::string FirstName(const TKRCreature& creature) {
        CExoString text;
        creature.FirstName.GetString(0, text);
        return text.Text() ? text.Text() : "";
    }
    // A blueprint dialog on kr_wayfarer, set up as the palette's Edit does.
    TdlgCreatureEdit* WayfarerDialog() {
        auto* dialog = new TdlgCreatureEdit(frame, false, false, nullptr, nullptr);
        EXPECT_TRUE(dialog->CheckResRef(CResRef("kr_wayfarer"), true));
        dialog->SetFolder(WorkFolder());
        return dialog;
    }
};

TEST_F(CreatureEditInFrame, TheWayfarerBlueprintIsEditedAndWritten) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Screenshot(dialog, "basic");
        d.Focus(dialog->eFirstName);
        dialog->eFirstName->UserReplaceText(u"Anselm");
        d.SelectTab(dialog->pcProperties, dialog->tsStatistics);
        d.Spin(dialog->udAbility[1], btNext);
        EXPECT_EQ(dialog->eAbilityTotal[1]->Text(), u"13");
        d.Screenshot(dialog, "statistics");
        d.SelectTab(dialog->pcProperties, dialog->tsClasses);
        d.Screenshot(dialog, "classes");
        d.SelectTab(dialog->pcProperties, dialog->tsSkills);
        ASSERT_TRUE(d.EditCell(dialog->sgSkills, 1, 2, u"5"));
        d.Screenshot(dialog, "skills");
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        d.Screenshot(dialog, "advanced");
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
    frame->RestoreIdleHandler();
    TKRCreatureTemplate saved;
    ASSERT_TRUE(saved.Load("kr_wayfarer", 2027));
    EXPECT_EQ(FirstName(saved), "Anselm");
    EXPECT_EQ(saved.Dex, 13);
    EXPECT_EQ(saved.GetSkillRank(1), 5);
    EXPECT_NE(Application->OnIdle, nullptr) << "the main window's idle handler is back";
}

TEST_F(CreatureEditInFrame, APlacedWayfarerIsEditedInPlace) {
    std::vector<TKRCreatureInstance*> wayfarers = PlacedWayfarers();
    ASSERT_FALSE(wayfarers.empty());
    TKRCreatureInstance* placed = wayfarers[0];
    auto* dialog = new TdlgCreatureEdit(frame, true, false, nullptr, placed);
    dialog->SetFolder(WorkFolder());
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Focus(dialog->eFirstName);
        dialog->eFirstName->UserReplaceText(u"Placed Ansel");
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
    frame->RestoreIdleHandler();
    EXPECT_EQ(FirstName(*placed), "Placed Ansel");
    TKRCreatureTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_wayfarer", -1));
    EXPECT_NE(FirstName(blueprint), "Placed Ansel") << "no file is written";
}

TEST_F(CreatureEditInFrame, UpdateInstancesReachesThePlacedWayfarers) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Focus(dialog->eFirstName);
        dialog->eFirstName->UserReplaceText(u"Renamed");
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        script.Box(Match::Exact(Tlk(TKRInstanceUpdater::kAskAllAreasText)), Match::Any(), IDYES);
        script.Box(Match::Exact(Tlk(TKRInstanceUpdater::kAskSelectText)), Match::Any(), IDNO);
        script.Box(Match::Exact(Tlk(TKRInstanceUpdater::kDoneText)), Match::Any(), IDOK);
        d.Click(dialog->bUpdateInstancesInArea);
        EXPECT_TRUE(dialog->InstancesUpdated());
        d.Click(dialog->bCancel);
    });
    ASSERT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    frame->RestoreIdleHandler();
    std::vector<TKRCreatureInstance*> wayfarers = PlacedWayfarers();
    ASSERT_FALSE(wayfarers.empty());
    for (TKRCreatureInstance* placed : wayfarers) EXPECT_EQ(FirstName(*placed), "Renamed");
    TKRCreatureTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_wayfarer", -1));
    EXPECT_EQ(FirstName(blueprint), "Ansel") << "Cancel keeps the blueprint";
}

}  // namespace
