// Tile painting in the running main window on the sample module with kr_clearing open: a terrain
// leaf of the palette arms painting, a click on the view paints a corner as one undo step that the
// main window's Undo and Redo take back and bring again, and a door on a changed tile is kept when
// the question is answered No; and the window after a paint under Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/doorinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class TilePaintingFrameTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    // A pixel of the view whose ground point lies within a unit of the world point.
    bool PixelOver(float x, float y, int& px, int& py) {
        const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
        float best = 1.0f;
        bool found = false;
        // The view's ground point stays the pointer's: the search is no move of the pointer.
        const Vector ground = viewer->GroundPoint;
        for (int j = 0; j < height; j += 2)
            for (int i = 0; i < width; i += 2) {
                viewer->UpdateGroundPoint(i, j);
                const float d = std::hypot(viewer->GroundPoint.x - x, viewer->GroundPoint.y - y);
                if (d < best) best = d, px = i, py = j, found = true;
            }
        viewer->GroundPoint = ground;
        return found;
    }
    void ClickView(int px, int py) {
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, 0, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }

};

TEST_F(TilePaintingFrameTest, PaintsACornerThatUndoAndRedoTakeBackAndBringAgain) {
    ChooseTerrain("Rock");
    ASSERT_EQ(viewer->EditMode, 0);
    ASSERT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindTerrain);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py));
    TArea* area = viewer->GetArea();
    const int32_t steps = g_pUndoManager->GetUndoCount();
    ClickView(px, py);
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
    for (const auto& [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
        EXPECT_STREQ(area->GetTile(r, c)->m_sModel, "tsm_r1");
    EXPECT_TRUE(viewer->IsModified());

    ASSERT_TRUE(frame->miUndo->Enabled());
    driver.Choose(frame->miUndo);
    EXPECT_STREQ(area->GetTile(0, 0)->m_sModel, "tsm_g");
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps);
    ASSERT_TRUE(frame->miRedo->Enabled());
    driver.Choose(frame->miRedo);
    EXPECT_STREQ(area->GetTile(0, 0)->m_sModel, "tsm_r1");
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
}

// A slow frame lets the pointer cross many corners between two of its moves: a drag of grass
// from corner (10, 10) to (50, 10) in one move paints every corner of the way, each tile around
// them placed anew, in one undo step.
TEST_F(TilePaintingFrameTest, ADragPaintsEveryCornerOfItsWayHoweverFewItsMoves) {
    ChooseTerrain("Grass");
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, fromX, fromY));
    ASSERT_TRUE(PixelOver(50.0f, 10.0f, toX, toY));
    TArea* area = viewer->GetArea();
    ASSERT_GE(area->Width, 6);
    ASSERT_GE(area->Height, 2);
    std::vector<const TAreaTile*> before;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) before.push_back(area->GetTile(r, c));
    const int32_t steps = g_pUndoManager->GetUndoCount();
    driver.MouseMove(viewer->GLPanel, 0, fromX, fromY);
    driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, fromX, fromY);
    driver.MouseMove(viewer->GLPanel, ssLeft, toX, toY);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, toX, toY);
    driver.ProcessMessages();
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
    // Tiles of columns 2 and 3 lie around no corner but those between the two moves.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_NE(area->GetTile(r, c), before[static_cast<size_t>(r * 6 + c)]) << "tile " << r << ", " << c;
}

// Raise/Lower on open grass (a fresh area of the sample tileset): corners raised by clicks, the
// second diagonal to the first on their shared tile, then lowered by right clicks, each click one
// undo step with tiles that fit the heights around it.
TEST_F(TilePaintingFrameTest, RaisesAndLowersCornersOfOpenGrass) {
    {
        auto fresh = std::make_unique<TArea>(nullptr, 8, 8, nullptr);
        fresh->ResRef = CResRef("kr_open");
        ASSERT_TRUE(frame->AddArea(fresh.get(), CExoString("Open Grass"), CResRef("tsample")));
    }
    Open("kr_open");
    ChooseTerrain("Raise/Lower");
    ASSERT_EQ(viewer->EditMode, 3);
    TArea* area = viewer->GetArea();
    const int32_t w = area->Width + 1;
    struct Click {
        int x, y;
        TMouseButton button;
        int16_t height;
    };
    for (const Click& c : {Click{40, 40, mbLeft, 1}, Click{30, 40, mbLeft, 1}, Click{50, 50, mbLeft, 1},
                           Click{50, 50, mbRight, 0}, Click{30, 40, mbRight, 0}, Click{40, 40, mbRight, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.button == mbLeft ? " raised" : " lowered"));
        int px = 0, py = 0;
        ASSERT_TRUE(PixelOver(static_cast<float>(c.x), static_cast<float>(c.y), px, py));
        const int32_t steps = g_pUndoManager->GetUndoCount();
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, c.button, c.button == mbLeft ? ssLeft : ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, c.button, 0, px, py);
        driver.ProcessMessages();
        EXPECT_EQ(area->m_lHeightGrid[static_cast<size_t>((c.y / 10) * w + c.x / 10)], c.height);
        EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps + 1);
    }
}

TEST_F(TilePaintingFrameTest, AChangedTileDoorAnsweredNoKeepsTheTiles) {
    ASSERT_FALSE(viewer->InstanceFile->DoorList.empty());
    TKRDoorInstance* door = viewer->InstanceFile->DoorList.front()->AsDoor();
    // On the door of tile (0, 0), changed from its blueprint.
    door->SetPosition(10.0f, 5.0f, 0.0f);
    if (door->EqualsBlueprint()) door->LoadScreenID = static_cast<uint16_t>(door->LoadScreenID + 1);
    ChooseTerrain("Rock");
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py));
    TArea* area = viewer->GetArea();
    const int32_t steps = g_pUndoManager->GetUndoCount();
    {
        ModalScript script;
        script.Box(Match::Contains(u"doors on these tiles were changed"), Match::Exact(u"Question"), IDNO);
        ClickView(px, py);
    }
    EXPECT_EQ(g_pUndoManager->GetUndoCount(), steps);
    EXPECT_STREQ(area->GetTile(0, 0)->m_sModel, "tsm_g");
    EXPECT_EQ(viewer->InstanceFile->DoorList.size(), 1u);
}

TEST_F(TilePaintingFrameTest, SavesTheWindowAfterAPaint) {
    if (!std::getenv("KRT_TILEPAINT_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    ChooseTerrain("Rock");
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(30.0f, 10.0f, px, py));
    ClickView(px, py);
    ASSERT_TRUE(PixelOver(50.0f, 50.0f, px, py));
    ClickView(px, py);
    for (int i = 0; i < 5; ++i) {
        bool done = false;
        frame->RenderOnIdle(nullptr, done);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_TILEPAINT_SCREENSHOT));
}

}  // namespace
