// The creature wizard and the level-up wizard over the running main window on the sample module
// with kr_hollow open: the wizard owned by the main window run through its nine pages as a
// designer would, with a part-based player appearance in its preview and a portrait from the
// picker, writing its blueprint into the work folder and leaving the main window's idle handler
// to be put back; the level-up wizard adding a level to the wayfarer. Pictures of the appearance
// page, the review page and the level-up wizard, also as real windows under Xvfb
// (CreatureWizardsUnderXvfb).
#include <gtest/gtest.h>

#include "areaframefixture.h"
#include <string>

#include "creature/dlgcreaturewizard.h"
#include "creature/frmcreaturelevelupwizard.h"
#include "dialogs/dlgportrait.h"
#include "exobase/exoresman.h"
#include "objects/creaturetemplate.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "veyra/scene/camera.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Page = TdlgCreatureWizard::Page;

class CreatureWizardsInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        StartShownWithSampleModule();
        Open("kr_hollow");
    }
    // The form's picture; as a real window (QT_QPA_PLATFORM=xcb under Xvfb) it is read back from
    // the display, so that the 3-D preview is in it, after the idle loop has painted it.
    static plat::testkit::Image SaveShown(TForm* form, Driver& d, const char* name) {
        const std::string path = d.Screenshot(form, name);
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform == nullptr || std::string(platform) != "xcb") return {};
        EXPECT_TRUE(plat::testkit::WaitForExposed(form));
        for (int i = 0; i < 3; ++i) {
            Application->UserSetActive(true);
            bool done = false;
            if (Application->OnIdle) Application->OnIdle(Application, done);
            d.ProcessMessages();
        }
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(form);
        EXPECT_GT(image.width, 0);
        EXPECT_TRUE(plat::testkit::SaveImage(image, path));
        return image;
    }
    // Pixels of the panel's part of the picture that are neither the panel's grey background
    // nor black.
    static int DrawnPixels(const plat::testkit::Image& image, const TControl* panel) {
        int drawn = 0;
        for (int y = panel->Top(); y < panel->Top() + panel->Height(); y += 2)
            for (int x = panel->Left(); x < panel->Left() + panel->Width(); x += 2) {
                const TColor colour = image.Pixel(x, y);
                if (colour == clNone || colour == clBlack) continue;
                const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
                const auto grey = [](int c) { return c >= 100 && c <= 104; };
                if (!(grey(r) && grey(g) && grey(b))) ++drawn;
            }
        return drawn;
    }
    static TTreeNode* FindNode(TTreeView* tree, const UString& text) {
        for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == text) return node;
        return nullptr;
    }
    static int ItemOfObject(plat::rtl::TStrings& items, int object) {
        return items.IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(object)));
    }
};

TEST_F(CreatureWizardsInFrame, TheWizardRunsThroughItsNinePagesAndWritesTheBlueprint) {
    EXPECT_TRUE(frame->actWizardCreature->Enabled()) << "the Wizards menu runs it with an area open";
    auto* wizard = new TdlgCreatureWizard(frame, frame->AreaViewer->GLContext, 255);
    ModalScript script;
    script.Form("dlgCreatureWizard", Match::Any(), [&](TForm&, Driver& d) {
        const auto* idle = Application->OnIdle.target<CreatureWizardIdle>();
        ASSERT_NE(idle, nullptr) << "the wizard paints its preview while shown";
        d.Click(wizard->bNext);
        d.ClickItem(wizard->lbRacialType, ItemOfObject(wizard->lbRacialType->Items(), 6));  // Human
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kClassLevelPage);
        EXPECT_EQ(wizard->eClass[0]->Text(), u"Fighter");
        d.Spin(wizard->udClassLevel[0], btNext);
        EXPECT_EQ(wizard->eClassLevel[0]->Text(), u"3");
        SaveShown(wizard, d, "classes");
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kAppearancePage);
        EXPECT_EQ(wizard->cbAppearance->Text(), u"Wayfarer");
        EXPECT_EQ(wizard->PreviewModelName, CExoString("pmh0"));
        ASSERT_NE(wizard->PreviewModel(), nullptr);
        // The elder's portrait from the picker.
        script.Form("TdlgPortrait", Match::Any(), [&](TForm& form, Driver& p) {
            auto& picker = dynamic_cast<TdlgPortrait&>(form);
            picker.SetSelectedId(4);
            p.Click(picker.bOK);
        });
        d.Click(wizard->bPortraitSelect);
        EXPECT_EQ(wizard->Blueprint()->PortraitId, 4);
        // The mouse turns the body; the wheel zooms.
        d.MouseDown(wizard->vpAppearance, mbRight, ssRight, 150, 150);
        d.MouseMove(wizard->vpAppearance, ssRight, 170, 150);
        d.MouseUp(wizard->vpAppearance, mbRight, 0, 170, 150);
        const plat::testkit::Image shown = SaveShown(wizard, d, "appearance");
        if (shown.width > 0) {
            EXPECT_GT(DrawnPixels(shown, wizard->vpAppearance), 2000) << "the body is drawn";
        }
        const Vector before = wizard->vpAppearance->GetCamera()->GetPosition();
        d.Wheel(wizard->vpAppearance, 120, 0, 150, 150);
        const Vector after = wizard->vpAppearance->GetCamera()->GetPosition();
        EXPECT_LT(after.y * after.y, before.y * before.y) << "the wheel brings the camera nearer";
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kFactionPage);
        d.ClickItem(wizard->lbFactions, 0);
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kNamePage);
        d.Focus(wizard->eCreatureName);
        wizard->eCreatureName->UserReplaceText(u"Odalric");
        d.Focus(wizard->eLastName);
        wizard->eLastName->UserReplaceText(u"Thorne");
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kPalettePage);
        // The sample module's own palette calls its first category Guards.
        TTreeNode* guards = FindNode(wizard->tvPaletteSelector, u"Guards");
        ASSERT_NE(guards, nullptr);
        ASSERT_TRUE(d.SelectNode(guards));
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kReviewPage);
        EXPECT_EQ(wizard->mSummary->Lines()[0], u"Odalric Thorne");
        SaveShown(wizard, d, "review");
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->CurrentPage(), Page::kFinishPage);
        d.Click(wizard->xbLaunchCreatureEditor);
        d.Click(wizard->bFinish);
    });
    ASSERT_EQ(wizard->ShowModal(), mrOk);
    script.VerifyAllUsed();
    CResRef resRef;
    wizard->GetResRef(resRef);
    EXPECT_EQ(resRef, CResRef("odalric"));
    EXPECT_EQ(wizard->PaletteCategory, 1);
    EXPECT_TRUE(wizard->LaunchEditor);
    delete wizard;
    EXPECT_EQ(Application->OnIdle, nullptr) << "nothing points into the destroyed wizard";
    frame->RestoreIdleHandler();
    EXPECT_NE(Application->OnIdle, nullptr);
    EXPECT_EQ(Application->OnIdle.target<CreatureWizardIdle>(), nullptr);

    uint32_t source = 0;
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("odalric"), 2027, &source));
    EXPECT_EQ(source, 2u) << "a loose file of the work folder";
    TKRCreatureTemplate saved;
    ASSERT_TRUE(saved.Load("odalric", 2027));
    EXPECT_EQ(saved.Classes[0].Level, 3);
    EXPECT_EQ(saved.PortraitId, 4);
    EXPECT_EQ(saved.PaletteID, 1);
}

TEST_F(CreatureWizardsInFrame, TheLevelupWizardAddsALevelToTheWayfarer) {
    TKRCreatureTemplate wayfarer;
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    ASSERT_EQ(wayfarer.Classes[0].Level, 1);
    auto* levelup = new TfrmCreatureLevelupWizard(frame, &wayfarer, nullptr);
    ModalScript script;
    script.Form("frmCreatureLevelupWizard", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(levelup->eClass[0]->Text(), u"Fighter");
        EXPECT_EQ(levelup->udClassLevel[0]->Min(), 1);
        d.Spin(levelup->udClassLevel[0], btNext);
        EXPECT_EQ(levelup->eClassLevel[0]->Text(), u"2");
        SaveShown(levelup, d, "levelup");
        d.Click(levelup->bOK);
    });
    ASSERT_EQ(levelup->ShowModal(), mrOk);
    script.VerifyAllUsed();
    delete levelup;
    EXPECT_EQ(wayfarer.Classes[0].ClassId, 4);
    EXPECT_EQ(wayfarer.Classes[0].Level, 2);
    EXPECT_EQ(wayfarer.CurrentHitPoints, wayfarer.HitPoints);
}

}  // namespace
