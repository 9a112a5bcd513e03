// What the area view draws in the running main window: the ground of raised corners closed, with
// no background showing through between its tiles; the rim of a new area at its edge after a
// resize; a trigger's outline over a painted road; the area's own light behind a dialog's preview.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "dialogs/dlgsituated.h"
#include "objects/gitfile.h"
#include "plat/sys/clock.h"
#include "plat/ui/windowstate.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/driver.h"
#include "viewer/frmarearesize.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;

class AreaViewTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    // A new 8 x 8 area of open grass of the sample tileset, opened.
    void OpenOpenGrass() {
        auto fresh = std::make_unique<TArea>(nullptr, 8, 8, nullptr);
        fresh->ResRef = CResRef("kr_open");
        ASSERT_TRUE(frame->AddArea(fresh.get(), CExoString("Open Grass"), CResRef("tsample")));
        Open("kr_open");
    }
    plat::testkit::Image Frame() {
        viewer->FormPaint(nullptr);
        return driver.Grab(viewer->GLPanel);
    }
    // Pixels of the view's clear colour below the top quarter of the frame: where the tilted
    // camera looks at the area's ground.
    int BackgroundBelowHorizon() {
        const plat::testkit::Image image = Frame();
        auto channel = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
        const int r = channel(viewer->Background[0]), g = channel(viewer->Background[1]),
                  b = channel(viewer->Background[2]);
        int count = 0;
        for (int y = image.height / 4; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const TColor c = image.Pixel(x, y);
                if (std::abs((c & 0xFF) - r) <= 2 && std::abs(((c >> 8) & 0xFF) - g) <= 2 &&
                    std::abs(((c >> 16) & 0xFF) - b) <= 2)
                    ++count;
            }
        return count;
    }
};

// Raised corners in every shape a tile can show: one corner, two beside each other, two opposite,
// three, and one raised twice. The tiles around them meet their neighbours edge to edge.
TEST_F(AreaViewTest, RaisedCornersLeaveNoGapInTheGround) {
    OpenOpenGrass();
    ASSERT_NE(viewer, nullptr);
    viewer->CameraOrbit(20, 3);
    const int flat = BackgroundBelowHorizon();
    struct Case {
        const char* name;
        std::vector<Vector> corners;  // raised one after another
    };
    const Case cases[] = {
        {"one corner", {{40, 40, 0}}},
        {"two beside each other", {{40, 40, 0}, {50, 40, 0}}},
        {"two opposite", {{40, 40, 0}, {50, 50, 0}}},
        {"three", {{40, 40, 0}, {50, 40, 0}, {50, 50, 0}}},
        {"one raised twice", {{40, 40, 0}, {40, 40, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t steps = g_pUndoManager->GetUndoCount();
        for (const Vector& corner : c.corners) {
            ASSERT_TRUE(viewer->RaiseLowerAt(corner, true, false, false, false));
            viewer->EndPaintStroke();
        }
        EXPECT_LE(BackgroundBelowHorizon(), flat);
        while (g_pUndoManager->GetUndoCount() > steps) driver.Choose(frame->miUndo);
    }
}


// A trap drawn across a painted road: its outline, just above the walk mesh, shows on the road
// as on the grass beside it.
TEST_F(AreaViewTest, ATriggerOutlineShowsOverARoad) {
    viewer->SetObjectKind(TfrmViewerArea::kKindCrosser);
    viewer->SetPaintIndex(0);
    ASSERT_TRUE(viewer->PaintCrosserAt(Vector(5, 20, 0), false));
    viewer->EndPaintStroke();
    ASSERT_STREQ(viewer->GetArea()->GetTile(1, 0)->m_sModel, "tsm_roade");
    TfraMainPalette* pane = frame->fraPalettes;
    Choose(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger");
    const size_t triggers = viewer->InstanceFile->TriggerList.size();
    int px = 0, py = 0;
    for (const auto& [x, y] : {std::pair{2.0f, 14.0f}, {8.0f, 14.0f}, {8.0f, 26.0f}, {2.0f, 26.0f}}) {
        ASSERT_TRUE(PixelOver(x, y, px, py));
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }
    driver.DoubleClick(viewer->GLPanel);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
    driver.ProcessMessages();
    ASSERT_EQ(viewer->InstanceFile->TriggerList.size(), triggers + 1);
    viewer->SelectionList.clear();
    viewer->SetEditMode(1);
    // The pixels over the road's middle (the strip is 3 wide about x = 5) from y 12 to 28.
    std::vector<int> road;
    const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
    const Vector kept = viewer->GroundPoint;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            viewer->UpdateGroundPoint(i, j);
            const Vector& g = viewer->GroundPoint;
            if (g.x > 4.0f && g.x < 6.0f && g.y > 12.0f && g.y < 28.0f) road.push_back(j * width + i);
        }
    viewer->GroundPoint = kept;
    ASSERT_FALSE(road.empty());
    const plat::testkit::Image shown = Frame();
    viewer->SetKindVisible(TfrmViewerArea::kShowTriggers, false);
    const plat::testkit::Image hidden = Frame();
    int outline = 0;
    for (int at : road) outline += shown.pixels[static_cast<size_t>(at)] != hidden.pixels[static_cast<size_t>(at)];
    EXPECT_GT(outline, 8) << "of the " << road.size() << " pixels over the road";
}


// A dialog with a preview of its own, open over the view: the view keeps drawing with the area's
// lighting, whatever light the preview drew with.
TEST_F(AreaViewTest, TheViewKeepsItsLightBehindADialogWithAPreview) {
    const plat::testkit::Image before = Frame();
    ASSERT_FALSE(viewer->InstanceFile->PlaceableList.empty());
    TKRBase* chest = viewer->InstanceFile->PlaceableList.front().get();
    plat::testkit::Image behind;
    plat::testkit::ModalScript script;
    script.Form("TdlgPlaceableEdit", plat::testkit::Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        behind = Frame();
        d.Click(static_cast<TdlgSituatedEdit&>(form).bCancel);
    });
    viewer->SelectionList = {chest};
    frame->ShowObjectProperties(chest, CExoString());
    script.VerifyAllUsed();
    const plat::testkit::Image after = Frame();
    ASSERT_EQ(before.pixels.size(), behind.pixels.size());
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    int changedBehind = 0, changedAfter = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) {
        changedBehind += before.pixels[i] != behind.pixels[i];
        changedAfter += before.pixels[i] != after.pixels[i];
    }
    // Animated markers move between any two frames; the ground's light is what must not change.
    EXPECT_LT(changedBehind, static_cast<int>(before.pixels.size() / 20)) << "while the dialog is open";
    EXPECT_LT(changedAfter, static_cast<int>(before.pixels.size() / 20)) << "once it is closed";
}


// A clock the case moves on by hand, from the system's time when it is made.
struct SteppedClock : plat::sys::ClockSource {
    uint64_t ns = 0;
    SteppedClock() {
        plat::sys::SetClockSource(nullptr);
        ns = static_cast<uint64_t>(plat::sys::GetTickCount()) * 1000000u;
    }
    ~SteppedClock() override { plat::sys::SetClockSource(nullptr); }
    uint64_t MonotonicNs() override { return ns; }
    int64_t WallNs() override { return static_cast<int64_t>(ns); }
};

// The idle pass asks the loop for the next frame only while a view draws: once the animated
// clearing has come to rest the loop may sleep (else it ran every action's update sixty times a
// second with nothing to show), and the next change asks for frames again.
TEST_F(AreaViewTest, TheIdlePassLetsTheLoopSleepWhileTheViewRests) {
    SteppedClock clock;
    plat::sys::SetClockSource(&clock);
    const auto idle = [this] {
        bool done = false;
        frame->RenderOnIdle(nullptr, done);
        return done;
    };
    plat::ui::NoteDisplayActivity();
    EXPECT_FALSE(idle()) << "a change asks for frames";
    clock.ns += 1000000000u;
    EXPECT_FALSE(idle()) << "the view still settles (and its grass animates)";
    clock.ns += 10000000000u;
    ASSERT_TRUE(viewer->Still());
    EXPECT_TRUE(idle()) << "a resting view still asks the loop for frames";
    plat::ui::NoteDisplayActivity();
    EXPECT_FALSE(idle()) << "the next change does not reach the screen";
}


// A new area's rim of border terrain (Rock, drawn as a dark raised frame) stays at its edge when
// Resize Area grows it: no rim line left inside, no strip of Rock beyond it; one Undo gives the
// area back as it was and Redo grows it again.
TEST_F(AreaViewTest, ARimFollowsTheEdgeOfAResize) {
    OpenOpenGrass();
    ASSERT_NE(viewer, nullptr);
    TArea* area = viewer->GetArea();
    const std::vector<int16_t> codes = area->m_lCodeGrid, heights = area->m_lHeightGrid;
    const std::vector<TAreaTile*> tiles = area->m_lTiles;
    plat::testkit::ModalScript script;
    script.Form("TfrmAreaResize", plat::testkit::Match::Any(), [](TForm& form, plat::testkit::Driver& d) {
        auto& f = static_cast<TfrmAreaResize&>(form);
        f.SetRows(10);
        f.SetColumns(11);
        d.Click(f.bOk);
    });
    driver.Choose(frame->miResize);
    script.VerifyAllUsed();
    ASSERT_EQ(area->Width, 11);
    ASSERT_EQ(area->Height, 10);
    // Corner terrains row by row from the bottom: R on the rim, g inside.
    auto corners = [&] {
        std::string text;
        const int32_t L = 2 * area->Width + 1;
        for (int32_t r = 2 * area->Height; r >= 0; r -= 2) {
            for (int32_t c = 0; c < L; c += 2) text += area->m_lCodeGrid[static_cast<size_t>(r * L + c)] == 1 ? 'R' : 'g';
            text += '\n';
        }
        return text;
    };
    std::string rim;
    for (int32_t r = 0; r <= 10; ++r) rim += (r == 0 || r == 10 ? std::string(12, 'R') : "R" + std::string(10, 'g') + "R") + "\n";
    EXPECT_EQ(corners(), rim);
    for (int32_t r = 0; r < area->Height; ++r)
        for (int32_t c = 0; c < area->Width; ++c) {
            const TAreaTile* tile = area->GetTile(r, c);
            ASSERT_NE(tile, nullptr) << r << ", " << c;
            const bool edge = r == 0 || c == 0 || r == area->Height - 1 || c == area->Width - 1;
            EXPECT_STREQ(tile->m_sModel, edge ? ((r == 0 || r == area->Height - 1) && (c == 0 || c == area->Width - 1)
                                                     ? "tsm_r3"
                                                     : "tsm_r2")
                                              : "tsm_g")
                << r << ", " << c;
        }
    const std::string grown = corners();
    driver.Choose(frame->miUndo);
    EXPECT_EQ(area->Width, 8);
    EXPECT_EQ(area->m_lCodeGrid, codes);
    EXPECT_EQ(area->m_lHeightGrid, heights);
    EXPECT_EQ(area->m_lTiles, tiles);
    driver.Choose(frame->miRedo);
    EXPECT_EQ(area->Width, 11);
    EXPECT_EQ(corners(), grown);
}

}  // namespace
