// The creature dialog's 3-D preview over the running main window on the sample module with
// kr_hollow open, on the real engine: the wayfarer blueprint with its body, parts, head and
// blade, its head and appearance changed on the Appearance and Basic pages and the creature
// dragged and turned with the mouse; and the dressed wayfarer placed in kr_hollow with its
// helmet, cloak and blade. Pictures of the rendered dialog, also under Xvfb
// (CreaturePreviewUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "panels/veyrapanel.h"
#include "plat/testkit/displaygrab.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The node the object hangs from, "" when it hangs nowhere.
std::string Hanging(Gob* object) {
    CVeyBehaviorAttach* attach = object && object->behaviour ? object->behaviour->AsAttach() : nullptr;
    return attach && attach->attachPart ? attach->attachPart->GetName() : "";
}

// A picture of the dialog after the idle handler drew the preview. On a real display the GL
// panel's pixels live in its native window, so the picture is read back from the display there.
void Picture(Driver& d, TdlgCreatureEdit* dialog, const char* name) {
    d.Idle();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* folder = std::getenv("KRT_SCREENSHOT_DIR");
    if (platform && std::string(platform) == "xcb" && folder && *folder && plat::testkit::WaitForExposed(dialog)) {
        d.Idle();
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(dialog);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string file =
            std::string(folder) + "/" + info->test_suite_name() + "." + info->name() + "." + name + ".png";
        EXPECT_TRUE(image.width > 0 && plat::testkit::SaveImage(image, file)) << file;
        return;
    }
    d.Screenshot(dialog, name);
}

int ItemOf(TdlgCreatureEdit* dialog, uint16_t row) {
    for (int i = 0; i < dialog->Form.Appearance.Count(); ++i)
        if (dialog->Form.Appearance.Items[static_cast<size_t>(i)].Object == row) return i;
    return -1;
}

class CreaturePreviewInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_hollow")));
        ASSERT_NE(frame->AreaViewer, nullptr);
    }
    TKRCreatureInstance* Placed(const char* tag) {
        for (const auto& placed : frame->AreaViewer->GetInstanceFile()->CreatureList)
            if (TKRCreatureInstance* creature = placed->AsCreature(); creature && creature->Tag == CExoString(tag))
                return creature;
        return nullptr;
    }
};

TEST_F(CreaturePreviewInFrame, TheWayfarerIsShownChangedAndDragged) {
    auto* dialog = new TdlgCreatureEdit(frame, false, false, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_wayfarer"), true));
    dialog->SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        Gob* body = dialog->FCreatureObject;
        ASSERT_NE(body, nullptr);
        EXPECT_STREQ(body->GetModelName(), "pmh0");
        EXPECT_EQ(body->GetScene(), dialog->vpCreature->GetScene());
        EXPECT_NE(body->FindPart("pmh0_chest002"), nullptr);
        EXPECT_NE(body->FindPart("pmh0_neck001"), nullptr);
        EXPECT_NE(body->FindPart("pmh0_HEAD001"), nullptr);
        EXPECT_EQ(dialog->FHelmetObject, nullptr);
        ASSERT_NE(dialog->FRightHandObject, nullptr);
        EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
        Picture(d, dialog, "preview");

        // A second head and neck from the Appearance page, on the living model.
        d.SelectTab(dialog->pcProperties, dialog->tsAppearance);
        ASSERT_EQ(dialog->cbHead->Items().Count(), 3);
        d.Pick(dialog->cbHead, 2);
        EXPECT_EQ(dialog->FCreatureObject, body) << "no rebuild";
        EXPECT_EQ(body->FindPart("pmh0_HEAD001"), nullptr);
        EXPECT_NE(body->FindPart("pmh0_HEAD002"), nullptr);
        d.Pick(dialog->cbNeck, 2);
        EXPECT_NE(body->FindPart("pmh0_neck002"), nullptr);
        Picture(d, dialog, "appearance");

        // The left button moves the creature over the ground, the right button turns it.
        TVeyraPanel* panel = dialog->vpCreature;
        const int cx = panel->ClientWidth() / 2, cy = panel->ClientHeight() / 2;
        d.MouseDown(panel, mbLeft, 0, cx, cy);
        d.MouseMove(panel, ssLeft, cx + 40, cy);
        d.MouseUp(panel, mbLeft, 0, cx + 40, cy);
        // The camera looks along -Y with +Z up, so the screen's right is the world's -X.
        const Vector moved = body->GetPosition();
        EXPECT_LT(moved.x, -0.05f);
        EXPECT_EQ(moved.y, 0.0f);
        EXPECT_NEAR(moved.z, 0.0f, 0.02f);
        const Quaternion before = body->GetOrientation();
        d.MouseDown(panel, mbRight, 0, cx, cy);
        d.MouseMove(panel, ssRight, cx + 40, cy + 2);
        d.MouseUp(panel, mbRight, 0, cx + 40, cy + 2);
        EXPECT_NE(body->GetOrientation(), before);
        EXPECT_EQ(body->GetPosition(), moved) << "turning does not move it";
        // The wheel moves the camera away and back, never nearer than 0.5.
        Camera* camera = panel->GetCamera();
        const float y = camera->GetPosition().y;
        d.Wheel(panel, -120);
        EXPECT_NEAR(camera->GetPosition().y, y + 0.1f, 1e-4f);
        for (int i = 0; i < 60; ++i) d.Wheel(panel, 120);
        EXPECT_NEAR(camera->GetPosition().y, 0.5f, 1e-4f);

        // A gender change keeps the pose; another appearance rebuilds and re-frames.
        d.SelectTab(dialog->pcProperties, dialog->tsBasic);
        d.Pick(dialog->cbGenders, 1);
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        EXPECT_STREQ(dialog->FCreatureObject->GetModelName(), "pfh0");
        EXPECT_EQ(dialog->FCreatureObject->GetPosition(), moved);
        d.Pick(dialog->cbAppearance, ItemOf(dialog, 3));
        ASSERT_NE(dialog->FCreatureObject, nullptr);
        EXPECT_STREQ(dialog->FCreatureObject->GetModelName(), "c_skywyrm");
        EXPECT_EQ(dialog->FCreatureObject->GetPosition(), Vector(0.0f, 0.0f, 0.0f));
        EXPECT_GT(camera->GetPosition().y, 0.5f);
        Picture(d, dialog, "skywyrm");
        d.SelectTab(dialog->pcProperties, dialog->tsAppearance);
        EXPECT_FALSE(dialog->cbHead->Enabled());
        EXPECT_TRUE(dialog->cbWings->Enabled());
        d.Click(dialog->bCancel);
    });
    ASSERT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    frame->RestoreIdleHandler();
}

TEST_F(CreaturePreviewInFrame, TheDressedWayfarerOfTheHollow) {
    TKRCreatureInstance* placed = Placed("KR_WAYFARER_HOLLOW");
    ASSERT_NE(placed, nullptr);
    auto* dialog = new TdlgCreatureEdit(frame, true, false, nullptr, placed);
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        Gob* body = dialog->FCreatureObject;
        ASSERT_NE(body, nullptr);
        EXPECT_STREQ(body->GetModelName(), "pmh0");
        EXPECT_NE(body->FindPart("pmh0_chest002"), nullptr);
        EXPECT_EQ(body->FindPart("pmh0_HEAD001"), nullptr) << "under the helmet";
        ASSERT_NE(dialog->FHelmetObject, nullptr);
        EXPECT_STREQ(dialog->FHelmetObject->GetModelName(), "helm_011");
        EXPECT_EQ(Hanging(dialog->FHelmetObject), "head_g");
        const auto cloak =
            std::find_if(dialog->FPreviewObjects.begin(), dialog->FPreviewObjects.end(),
                         [](Gob* object) { return std::string(object->GetModelName()) == "pmh0_cloak_001"; });
        ASSERT_NE(cloak, dialog->FPreviewObjects.end());
        EXPECT_EQ(Hanging(*cloak), "pmh0") << "the body's root";
        ASSERT_NE(dialog->FRightHandObject, nullptr);
        TKRItemInstance* blade =
            (*dialog->Form.FContainer->Equipment)[TKRCreatureInstance::kRightHandSlot]->Instance.get();
        EXPECT_EQ(static_cast<CVeyObject*>(dialog->FRightHandObject), blade->SceneObject) << "the item's own object";
        EXPECT_EQ(Hanging(dialog->FRightHandObject), "rhand");
        d.SelectTab(dialog->pcProperties, dialog->tsAppearance);
        EXPECT_FALSE(dialog->cbHead->Enabled());
        Picture(d, dialog, "dressed");
        d.Click(dialog->bCancel);
    });
    ASSERT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    frame->RestoreIdleHandler();
}

}  // namespace
