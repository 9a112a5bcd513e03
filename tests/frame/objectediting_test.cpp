// Object editing in the running main window on the sample module with kr_clearing open: a
// placeable leaf of the palette arms placing, a click places the chest as one undo step, a click
// selects it and the Object Properties caption follows, a drag moves it as one undo step, Shift
// and the right button turn it, and a trigger outline is drawn and closed by a double-click;
// and the window with a selection and the placing ghost under Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "areaframefixture.h"
#include "dialogs/dlgsituated.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/undomanager.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/polygon.h"
#include "objects/soundinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "services/krtoptions.h"
#include "viewer/viewerarea.h"
#include "viewer/dlgareaproperties.h"

namespace {

using namespace plat::ui;

class ObjectEditingFrameTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    void Click(int px, int py, TShiftState shift = 0) {
        driver.MouseMove(viewer->GLPanel, shift, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, shift | ssLeft, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, shift, px, py);
        driver.ProcessMessages();
    }
    std::string Caption() const {
        return frame->miObjectProperties->Visible() ? plat::rtl::ToAnsi(frame->miObjectProperties->Caption()) : "";
    }
    int32_t Steps() const { return g_pUndoManager->GetUndoCount(); }

};

TEST_F(ObjectEditingFrameTest, PlacesSelectsMovesAndTurnsAChestThenDrawsATrigger) {
    TfraMainPalette* pane = frame->fraPalettes;
    Choose(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    ASSERT_EQ(viewer->EditMode, 10);
    ASSERT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindPlaceable);
    int px = 0, py = 0, gx = 0, gy = 0, mx = 0, my = 0;
    ASSERT_TRUE(PixelOver(40.0f, 20.0f, px, py));
    ASSERT_TRUE(PixelOver(48.0f, 48.0f, gx, gy));
    ASSERT_TRUE(PixelOver(44.0f, 24.0f, mx, my));

    // Placed by a click: one undo step, selected, and placing ends with the release.
    TGITFile& git = *viewer->InstanceFile;
    const size_t placeables = git.PlaceableList.size();
    int32_t steps = Steps();
    Click(px, py);
    ASSERT_EQ(git.PlaceableList.size(), placeables + 1);
    TKRBase* chest = git.PlaceableList.back().get();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NEAR(chest->Position.x, 40.0f, 1.0f);
    EXPECT_NEAR(chest->Position.y, 20.0f, 1.0f);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(Caption(), "Placeable Properties...");

    // The ground empties the selection; a click on the chest selects it again.
    Click(gx, gy);
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_EQ(Caption(), "");
    Click(px, py);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{chest});
    EXPECT_EQ(Caption(), "Placeable Properties...");

    // A drag carries it over the ground: one undo step.
    steps = Steps();
    driver.MouseMove(viewer->GLPanel, 0, px, py);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
    ASSERT_EQ(viewer->EditMode, 9);
    for (int k = 1; k <= 4; ++k)
        driver.MouseMove(viewer->GLPanel, ssLeft, px + (mx - px) * k / 4, py + (my - py) * k / 4);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, mx, my);
    driver.ProcessMessages();
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_NEAR(chest->Position.x, 44.0f, 1.0f);
    EXPECT_NEAR(chest->Position.y, 24.0f, 1.0f);
    EXPECT_EQ(Steps(), steps + 1);
    driver.Choose(frame->miUndo);
    EXPECT_NEAR(chest->Position.x, 40.0f, 1.0f);
    driver.Choose(frame->miRedo);
    EXPECT_NEAR(chest->Position.x, 44.0f, 1.0f);

    // Undo and Redo let go of the selection. Shift and the right button turn the chest a
    // sixteenth of a half turn per move to the right.
    Click(mx, my);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{chest});
    const float before = QuaternionYawDegrees(chest->Orientation);
    driver.MouseDown(viewer->GLPanel, mbRight, ssShift | ssRight, mx, my);
    for (int k = 1; k <= 3; ++k) driver.MouseMove(viewer->GLPanel, ssShift | ssRight, mx + 5 * k, my);
    driver.MouseUp(viewer->GLPanel, mbRight, ssShift, mx + 15, my);
    EXPECT_NEAR(QuaternionYawDegrees(chest->Orientation), before + 33.75f, 1e-3f);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{chest});
    EXPECT_TRUE(viewer->IsModified());

    // A trigger outline of three clicks, closed by a double-click: one undo step.
    Choose(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger");
    ASSERT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindTrigger);
    const size_t triggers = git.TriggerList.size();
    steps = Steps();
    int cx = 0, cy = 0;
    for (const auto& [x, y] : {std::pair{26.0f, 15.0f}, {33.0f, 15.0f}, {33.0f, 19.0f}}) {
        ASSERT_TRUE(PixelOver(x, y, cx, cy));
        Click(cx, cy);
        EXPECT_EQ(viewer->EditMode, 10);
    }
    driver.DoubleClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, cx, cy);
    driver.ProcessMessages();
    ASSERT_EQ(git.TriggerList.size(), triggers + 1);
    auto* trigger = dynamic_cast<TKRPolygon*>(git.TriggerList.back().get());
    EXPECT_EQ(trigger->Vertices.count, 3);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{trigger});
    EXPECT_EQ(Caption(), "Trigger Properties...");
}

// The Build's jump to a misspelt description opens the placed door's or chest's dialog on the
// page that shows the text; without a text named the dialog opens on its first page.
TEST_F(ObjectEditingFrameTest, AJumpToADescriptionOpensItsPage) {
    TGITFile& git = *viewer->InstanceFile;
    ASSERT_FALSE(git.DoorList.empty());
    ASSERT_FALSE(git.PlaceableList.empty());
    struct Case {
        TKRBase* object;
        const char* form;
        const char* field;
        const char* page;
    };
    const Case cases[] = {
        {git.DoorList.front().get(), "TdlgDoorEdit", "Description", "tsDescription"},
        {git.PlaceableList.front().get(), "TdlgPlaceableEdit", "Description", "tsDescription"},
        {git.DoorList.front().get(), "TdlgDoorEdit", "", "tsBasic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.field);
        std::string shown;
        plat::testkit::ModalScript script;
        script.Form(c.form, plat::testkit::Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
            auto& dialog = static_cast<TdlgSituatedEdit&>(form);
            if (TTabSheet* page = dialog.pcProperties->ActivePage()) shown = page->Name();
            d.Click(dialog.bCancel);
        });
        viewer->SelectionList = {c.object};
        frame->ShowObjectProperties(c.object, CExoString(c.field));
        script.VerifyAllUsed();
        EXPECT_EQ(shown, c.page);
    }
}

// The area's night light casts a shadow disc that once left its fade pitch behind
// for every later coloured-vertex draw: the grid, outlines and arrows faded out
// under the tilted camera and stayed gone, even in the next area opened.
TEST_F(ObjectEditingFrameTest, TheGridStaysDrawnAtNight) {
    auto gridPixels = [&] {
        viewer->FormPaint(nullptr);
        const plat::testkit::Image image = driver.Grab(viewer->GLPanel);
        int red = 0;
        for (int y = 0; y < image.height; y += 2)
            for (int x = 0; x < image.width; x += 2) {
                const TColor colour = image.Pixel(x, y);
                const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
                if (r > 150 && g < 60 && b < 60) ++red;
            }
        return red;
    };
    ASSERT_NE(0, KRTOptions->DisplayGrid);
    ASSERT_GT(gridPixels(), 100) << "the grid is drawn by day";
    viewer->GetArea()->IsNight = 1;
    viewer->GetArea()->ApplySunLight();
    EXPECT_GT(gridPixels(), 100) << "the first night frame";
    EXPECT_GT(gridPixels(), 100) << "the frames after it";
}

TEST_F(ObjectEditingFrameTest, SavesTheWindowWithASelectionAndAGhost) {
    if (!std::getenv("KRT_OBJECTEDIT_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    TfraMainPalette* pane = frame->fraPalettes;
    Choose(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest");
    int px = 0, py = 0, gx = 0, gy = 0;
    ASSERT_TRUE(PixelOver(26.0f, 24.0f, px, py));
    ASSERT_TRUE(PixelOver(34.0f, 22.0f, gx, gy));
    // Shift keeps placing: the new chest is selected and the ghost waits for the next one.
    viewer->ShiftHeld = true;
    Click(px, py, ssShift);
    ASSERT_EQ(viewer->EditMode, 10);
    ASSERT_FALSE(viewer->SelectionList.empty());
    ASSERT_FALSE(viewer->Ghosts.empty());
    driver.MouseMove(viewer->GLPanel, ssShift, gx, gy);
    for (int i = 0; i < 5; ++i) {
        bool done = false;
        frame->RenderOnIdle(nullptr, done);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    viewer->ShiftHeld = false;
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_OBJECTEDIT_SCREENSHOT));
}

// The sample blueprints store a priority their fields do not give; saving rewrites it, and
// the reopened area's generated sounds then looked edited to the next OK of its properties.
TEST_F(ObjectEditingFrameTest, TheGeneratedSoundsOfAReopenedAreaAreNotTakenForEdited) {
    const auto pressOk = [this] {
        plat::testkit::ModalScript script;
        script.Form("TdlgAreaProperties", plat::testkit::Match::Any(),
                    [](TForm& form, plat::testkit::Driver& d) { d.Click(static_cast<TdlgAreaProperties&>(form).m_bOK); });
        viewer->AreaPropertiesClick(nullptr);
        script.VerifyAllUsed();
    };
    const auto generated = [this] {
        int count = 0;
        for (const auto& held : viewer->GetInstanceFile()->SoundList) count += held->AsSound()->GeneratedType != 0;
        return count;
    };
    pressOk();
    ASSERT_EQ(2, generated()) << "the day's and the night's preset sounds";
    ASSERT_TRUE(frame->SaveModule());
    Open("kr_ridge");
    Open("kr_clearing");
    ASSERT_EQ(2, generated());
    pressOk();
    EXPECT_EQ(2, generated());
}

// Always Night through Customize Environment and OK: the view shows the night at once, as a
// Refresh (F5) afterwards would show it.
TEST_F(ObjectEditingFrameTest, AnEnvironmentChangeShowsWithoutARefresh) {
    const auto grab = [this] {
        viewer->FormPaint(nullptr);
        return driver.Grab(viewer->GLPanel);
    };
    const plat::testkit::Image day = grab();
    plat::testkit::ModalScript script;
    script.Form("TdlgAreaProperties", plat::testkit::Match::Any(), [](TForm& form, plat::testkit::Driver& d) {
        auto& dialog = static_cast<TdlgAreaProperties&>(form);
        d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
        d.Click(dialog.bCustomize);
        d.Click(dialog.m_bOK);
    });
    script.Form("TdlgEnvironment", plat::testkit::Match::Any(), [](TForm& form, plat::testkit::Driver& d) {
        auto& environment = static_cast<TdlgEnvironment&>(form);
        d.Click(environment.rbAlwaysNight);
        d.Click(environment.bOK);
    });
    viewer->AreaPropertiesClick(nullptr);
    script.VerifyAllUsed();
    ASSERT_EQ(1, viewer->GetArea()->IsNight);
    const plat::testkit::Image night = grab();
    driver.Choose(frame->miRefresh);
    const plat::testkit::Image refreshed = grab();
    ASSERT_EQ(night.pixels.size(), refreshed.pixels.size());
    ASSERT_EQ(night.pixels.size(), day.pixels.size());
    int changedByNight = 0, changedByRefresh = 0;
    for (size_t i = 0; i < night.pixels.size(); ++i) {
        changedByNight += night.pixels[i] != day.pixels[i];
        changedByRefresh += night.pixels[i] != refreshed.pixels[i];
    }
    EXPECT_GT(changedByNight, static_cast<int>(night.pixels.size() / 2)) << "the night is shown";
    // Animated markers move between any two frames; the ground's light is what must not.
    EXPECT_LT(changedByRefresh, static_cast<int>(night.pixels.size() / 20)) << "the Refresh has nothing left to show";
}

}  // namespace
