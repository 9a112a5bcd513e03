// The creature properties dialog over the running main window on the sample module with
// kr_hollow open, opened as the main window's commands open it: the wayfarer blueprint edited and
// written into the work folder, a placed wayfarer of kr_hollow edited in place, and "Update
// instances in current area" pushing the blueprint into the placed wayfarers; with pictures of
// the dialog, also as a real window under Xvfb (CreatureEditUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "areaframefixture.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/gitfile.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/layoutfaults.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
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
    // The Basic page's appearance item of a row of the appearance table.
    static int AppearanceItem(TdlgCreatureEdit* dialog, uint16_t row) {
        for (int i = 0; i < dialog->Form.Appearance.Count(); ++i)
            if (dialog->Form.Appearance.Items[static_cast<size_t>(i)].Object == row) return i;
        return -1;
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

// Every page as the designer sees it: no label's text under another control or out of its box,
// no two controls on top of each other, every tab whole; and the preview's camera stands far enough from the
// creature for its whole bounding sphere to be in view.
TEST_F(CreatureEditInFrame, EveryPageIsLaidOutCleanlyAndThePreviewFramesTheCreature) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        for (int i = 0; i < dialog->pcProperties->PageCount(); ++i) {
            TTabSheet* page = dialog->pcProperties->Pages(i);
            if (!page->TabVisible()) continue;
            d.SelectTab(dialog->pcProperties, page);
            for (const std::string& fault : plat::ui::LayoutFaults(*dialog))
                ADD_FAILURE() << plat::rtl::ToAnsi(page->Caption()) << ": " << fault;
        }
        // The wayfarer stands on the origin; the sky wyrm's model lies off it.
        d.SelectTab(dialog->pcProperties, dialog->tsBasic);
        const struct {
            const char* model;
            int row;  // of the appearance table; -1 keeps the blueprint's
        } cases[] = {{"pmh0", -1}, {"c_skywyrm", 3}};
        for (const auto& c : cases) {
            const char* model = c.model;
            SCOPED_TRACE(model);
            if (c.row >= 0) d.Pick(dialog->cbAppearance, AppearanceItem(dialog, static_cast<uint16_t>(c.row)));
            Gob* body = dialog->FCreatureObject;
            Camera* camera = dialog->vpCreature->GetCamera();
            ASSERT_NE(body, nullptr);
            ASSERT_NE(camera, nullptr);
            EXPECT_STREQ(body->GetModelName(), model);
            Vector centre;
            float radius = 0.0f;
            body->GetBoundingSphere(&centre, &radius);
            ASSERT_GT(radius, 0.1f);
            const Vector eye = camera->GetPosition();
            const Vector toCentre = centre - eye;
            const float distance = toCentre.Magnitude();
            // Far enough for the whole sphere to be in view, across the panel's narrower angle...
            const float halfHigh = camera->GetFieldOfView() * 3.14159265f / 360.0f;
            const float aspect = static_cast<float>(dialog->vpCreature->ClientWidth()) /
                                 static_cast<float>(dialog->vpCreature->ClientHeight());
            const float halfAngle = std::min(halfHigh, std::atan(std::tan(halfHigh) * aspect));
            EXPECT_GE(distance * std::sin(halfAngle), 0.999f * radius)
                << "camera at " << distance << " from a sphere of radius " << radius;
            // ...and looking at its centre: the camera looks down its own -Z axis.
            const Quaternion q = camera->GetOrientation();
            const Vector back(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                              1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            const float along = -(toCentre.x * back.x + toCentre.y * back.y + toCentre.z * back.z);
            EXPECT_NEAR(along, distance, 0.01f * distance) << "the centre is off the view's axis";
        }
        d.Click(dialog->bCancel);
    });
    ASSERT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    frame->RestoreIdleHandler();
}

// The preview's first frame, as the dialog opens and before any idle pass draws another, shows
// the whole creature: the panel's outer rows and columns are the background all round, and the
// creature stands in the middle.
TEST_F(CreatureEditInFrame, TheFirstFrameOfThePreviewShowsTheWholeCreature) {
    TdlgCreatureEdit* dialog = WayfarerDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        const plat::testkit::Image picture = d.Grab(dialog->vpCreature);
        d.Screenshot(dialog->vpCreature, "first");
        ASSERT_GT(picture.width, 40);
        ASSERT_GT(picture.height, 40);
        const TColor background = picture.Pixel(0, 0);
        int edge = 0, covered = 0, middle = 0;
        for (int x = 0; x < picture.width; ++x)
            for (int y = 0; y < picture.height; ++y) {
                const bool onEdge = x < 2 || y < 2 || x >= picture.width - 2 || y >= picture.height - 2;
                if (!onEdge) {
                    middle += picture.Pixel(x, y) != background;
                    continue;
                }
                ++edge;
                covered += picture.Pixel(x, y) != background;
            }
        EXPECT_EQ(covered, 0) << covered << " of the " << edge << " edge pixels show the creature: it is cut off";
        EXPECT_GT(middle, 100) << "the creature is not in the picture";
        d.Click(dialog->bCancel);
    });
    ASSERT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    frame->RestoreIdleHandler();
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
