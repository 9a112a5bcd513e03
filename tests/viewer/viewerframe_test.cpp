// Frames of the area view drawn offscreen: the background, the tile grid, an outline colour,
// the paint cursor, the visibility bits, the console box, and the lit ground of the sample area.
#include <gtest/gtest.h>

#include <cstdint>

#include "module/area.h"
#include "objects/creatureinstance.h"
#include "objects/polygon.h"
#include "plat/gl/context.h"
#include "services/krtoptions.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "viewerfixture.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const plat::gl::Image& frame, int x, int y) {
    const uint32_t pixel = frame.Pixel(x, y);
    return {static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF), static_cast<int>((pixel >> 16) & 0xFF)};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int CountNear(const plat::gl::Image& frame, const Rgb& colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = frame.width;
    if (y1 < 0) y1 = frame.height;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) count += Near(PixelAt(frame, x, y), colour) ? 1 : 0;
    return count;
}

class ViewerFrameTest : public krtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        if (HasFatalFailure()) return;
        KRTOptions = &settings;
    }
    void TearDown() override {
        ViewerTest::TearDown();
        KRTOptions = nullptr;
    }
    // The viewer 200 x 200 over an empty 2 x 2 area, its camera 50 above (10, 10).
    void EmptyView() {
        NewViewer();
        viewer->SetClientWidth(200);
        viewer->SetClientHeight(200 + viewer->pCameraControls->Height());
        viewer->FormResize(viewer);
        viewer->CameraLookAt = Vector(10.0f, 10.0f, 0.0f);
        viewer->CameraYaw = viewer->CameraPitch = 0.0f;
        viewer->Area->m_nMaxX = viewer->Area->m_nMaxY = 20;
        viewer->CenterCameraOn(Vector(10.0f, 10.0f, 0.0f));
        const Quaternion down = EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f);
        viewer->ViewCamera->SetOrientation(down);
        viewer->ViewCamera->SetPosition(10.0f, 10.0f, 50.0f);
    }
    const plat::gl::Image& Frame() {
        viewer->FormPaint(viewer);
        return viewer->GLPanel->LastFrame();
    }
    TKRTOptions settings;
};

TEST_F(ViewerFrameTest, BackgroundGridAndCursorShowInTheFrame) {
    settings.BackgroundColor = 0x00402010;  // blue 0x40, green 0x20, red 0x10
    EmptyView();
    ASSERT_NE(viewer->GLContext, nullptr) << "no GL context";
    viewer->SetEditMode(1);
    viewer->GroundPoint = Vector(-100.0f, -100.0f, 0.0f);  // the cursor off the view
    const plat::gl::Image& image = Frame();
    ASSERT_EQ(image.width, 200);
    EXPECT_TRUE(Near(PixelAt(image, 2, 2), {0x10, 0x20, 0x40}));
    // The area's left border runs at x 0, about a quarter of the way across.
    EXPECT_GT(CountNear(image, {255, 0, 0}, 40, 90, 65, 110), 0);

    settings.DisplayGrid = 0;
    EXPECT_EQ(CountNear(Frame(), {255, 0, 0}, 40, 90, 65, 110), 0);

    // The tile cursor over the tile under the ground point: green, then red after a failed test.
    viewer->SelectorHeight = 2.0f;
    viewer->GroundPoint = Vector(5.0f, 5.0f, 0.0f);
    EXPECT_GT(CountNear(Frame(), {0, 255, 0}), 0);
    viewer->PaintTestResult = 0;
    const plat::gl::Image& failed = Frame();
    EXPECT_GT(CountNear(failed, {255, 0, 0}), 0);
    EXPECT_EQ(CountNear(failed, {0, 255, 0}), 0);
    // The tile band shows no cursor.
    viewer->SetEditMode(6);
    viewer->BandStart = viewer->GroundPoint;
    EXPECT_EQ(CountNear(Frame(), {255, 0, 0}), 0);
}

TEST_F(ViewerFrameTest, TheVisibilityBitsHideOutlinesAndObjects) {
    settings.DisplayGrid = 0;
    OpenArea("kr_clearing");
    viewer->SetClientWidth(240);
    viewer->SetClientHeight(240 + viewer->pCameraControls->Height());
    viewer->FormResize(viewer);
    viewer->SetEditMode(7);
    TKRBase* trigger = viewer->InstanceFile->TriggerList[0].get();
    viewer->CenterCameraOn(trigger->Position);
    // Where the outline shows, the frame turns bluer than the same frame without triggers.
    const plat::gl::Image shown = Frame();
    viewer->SetKindVisible(TfrmViewerArea::kShowTriggers, false);
    const plat::gl::Image hidden = Frame();
    const auto bluer = [](const plat::gl::Image& a, const plat::gl::Image& b) {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Rgb p = PixelAt(a, x, y), q = PixelAt(b, x, y);
                if ((p.b - p.r) > (q.b - q.r) + 20) ++count;
            }
        return count;
    };
    EXPECT_GT(bluer(shown, hidden), 0);
    EXPECT_EQ(bluer(hidden, Frame()), 0);
    viewer->SetKindVisible(TfrmViewerArea::kShowTriggers, true);
    EXPECT_GT(bluer(Frame(), hidden), 0);

    // A hidden kind leaves the scene and the selection, and showing it again selects nothing.
    TKRBase* creature = viewer->InstanceFile->CreatureList[0].get();
    viewer->SelectionList.push_back(creature);
    viewer->SetKindVisible(TfrmViewerArea::kShowCreatures, false);
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_FALSE(viewer->IsKindVisible(TfrmViewerArea::kShowCreatures));
    EXPECT_FALSE(viewer->IsTagSelectable(1));
    viewer->SetKindVisible(TfrmViewerArea::kShowCreatures, true);
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_TRUE(viewer->IsTagSelectable(1));
    EXPECT_FALSE(viewer->IsTagSelectable(0));
    // A frame answers the main window's repaint request.
    frame.repaint = true;
    Frame();
    EXPECT_FALSE(frame.repaint);
}

TEST_F(ViewerFrameTest, TheConsoleRunsOnEnterOnlyAndEmptiesTheReplyOnEveryKey) {
    NewViewer();
    // The move and paint cursors are in their slots.
    EXPECT_NE(plat::ui::Screen->CursorImage(TfrmViewerArea::kMoveCursor), nullptr);
    EXPECT_NE(plat::ui::Screen->CursorImage(TfrmViewerArea::kPaintCursor), nullptr);
    const int full = viewer->ClientHeight();
    EXPECT_FALSE(viewer->ConsolePanel->Visible());
    viewer->pCameraControls->SetVisible(false);
    viewer->FormResize(viewer);
    EXPECT_EQ(viewer->GLPanel->Height(), full);
    viewer->ConsoleToggle();
    EXPECT_TRUE(viewer->ConsolePanel->Visible());
    EXPECT_EQ(viewer->GLPanel->Height(), full - viewer->ConsolePanel->Height());
    // A resize goes by the camera strip alone.
    viewer->pCameraControls->SetVisible(true);
    viewer->FormResize(viewer);
    EXPECT_EQ(viewer->GLPanel->Height(), full - viewer->pCameraControls->Height());
    viewer->CommandBox->SetText(u"moveSpeed");
    char16_t enter = 13;
    viewer->CommandBoxKeyPress(viewer->CommandBox, enter);
    EXPECT_TRUE(viewer->CommandBox->Text().empty());
    EXPECT_EQ(viewer->ResponseBox->Caption(), u"0.250000");
    char16_t letter = u'x';
    viewer->CommandBoxKeyPress(viewer->CommandBox, letter);
    EXPECT_TRUE(viewer->ResponseBox->Caption().empty());
    // An empty line runs too.
    viewer->CommandBoxKeyPress(viewer->CommandBox, enter);
    EXPECT_TRUE(viewer->CommandBox->Text().empty());
    viewer->ConsoleToggle();
}

// The ground of the sample area shows its grass, lit by the area's sun and the tiles' lights
// that the static lighting puts into the vertex colours; a red sun, once refreshed, turns it redder.
TEST_F(ViewerFrameTest, TheSampleGroundIsLitByTheArea) {
    settings.DisplayGrid = 0;
    OpenArea("kr_clearing");
    viewer->SetClientWidth(200);
    viewer->SetClientHeight(200 + viewer->pCameraControls->Height());
    viewer->FormResize(viewer);
    viewer->SetEditMode(7);  // objects: no tile cursor
    for (int32_t kind = TfrmViewerArea::kShowCreatures; kind <= TfrmViewerArea::kShowStartLocation; kind *= 2)
        viewer->SetKindVisible(kind, false);
    // Straight down on the four grass tiles of the area's corner.
    viewer->CenterCameraOn(Vector(10.0f, 10.0f, 0.0f));
    viewer->ViewCamera->SetOrientation(EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f));
    viewer->ViewCamera->SetPosition(10.0f, 10.0f, 12.0f);
    const auto redness = [](const plat::gl::Image& image, int* grass) {
        long red = 0;
        *grass = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgb p = PixelAt(image, x, y);
                if (p.g >= 0x30 && p.g > p.r + 0x10 && p.g > p.b + 0x10) ++*grass;
                red += p.r - p.g;
            }
        return red;
    };
    int grass = 0;
    const plat::gl::Image day = Frame();
    const long dayRed = redness(day, &grass);
    EXPECT_GT(grass, day.width * day.height * 3 / 4) << "the ground is dark";

    viewer->Area->SunAmbientColor = 0x000000FF;  // red
    viewer->Area->SunDiffuseColor = 0x000000FF;
    viewer->Area->ApplySunLight();
    frame.items.miRefresh->Click();
    EXPECT_GT(redness(Frame(), &grass), dayRed + day.width * day.height * 8);
}

}  // namespace
