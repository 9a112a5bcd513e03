// Copy, Cut and Paste of the running main window on the sample module: objects of kr_clearing
// copied from the Edit menu and pasted into kr_ridge by a click (the progress shows, the new
// instances are selected, one undo step); a block of tiles copied, pasted into kr_ridge and
// refused by an area of the older tileset; and the window with the paste ghosts under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "areaframefixture.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/placedbase.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "services/dlgprogress.h"
#include "veyra/scene/gobregistry.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ClipboardFrameTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    void Click(int px, int py) {
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }
    int32_t Steps() const { return g_pUndoManager->GetUndoCount(); }
    size_t Instances() const {
        const TGITFile& git = *viewer->InstanceFile;
        return git.CreatureList.size() + git.PlaceableList.size() + git.WaypointList.size() + git.TriggerList.size() +
               git.ItemList.size() + git.SoundList.size() + git.StoreList.size() + git.EncounterList.size() +
               git.DoorList.size();
    }
    std::string Models(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn) const {
        std::string text;
        TArea* area = viewer->GetArea();
        for (int32_t r = firstRow; r <= lastRow; ++r)
            for (int32_t c = firstColumn; c <= lastColumn; ++c) {
                const TAreaTile* tile = area->GetTile(r, c);
                text += tile != nullptr ? std::string(tile->m_sModel) : std::string("-");
                text += " ";
            }
        return text;
    }
    // A new 2 x 2 area of the older tileset in the module.
    void AddOldTileSetArea() {
        auto area = std::make_unique<TArea>(nullptr, 2, 2, nullptr);
        area->ResRef = CResRef("kr_oldfield");
        ASSERT_TRUE(frame->AddArea(area.get(), CExoString("Old Field"), CResRef("toldset")));
    }

};

TEST_F(ClipboardFrameTest, CopiesObjectsIntoAnotherAreaThenATileBlockRefusedByAnOlderTileset) {
    // Object selection: everything but the door goes into the clipboard.
    driver.Click(frame->sbModeObject);
    ASSERT_EQ(viewer->EditMode, 7);
    TGITFile& clearing = *viewer->InstanceFile;
    ASSERT_FALSE(clearing.DoorList.empty());
    ASSERT_FALSE(clearing.PlaceableList.empty());
    ASSERT_FALSE(clearing.WaypointList.empty());
    viewer->SelectionList = {clearing.PlaceableList.front().get(), clearing.DoorList.front().get(),
                             clearing.WaypointList.front().get()};
    EXPECT_FALSE(frame->actPaste->Enabled());
    driver.Choose(frame->miEditCopy);
    ASSERT_EQ(frame->ClipBoard->Objects.size(), 2u);
    EXPECT_EQ(frame->ClipBoard->Terrain, 0);
    EXPECT_TRUE(frame->actPaste->Enabled());
    // An empty selection keeps what was copied.
    viewer->SelectionList.clear();
    driver.Choose(frame->miEditCopy);
    EXPECT_EQ(frame->ClipBoard->Objects.size(), 2u);

    // Pasted into the ridge: ghosts in mode 11 under a shown progress, then placed by a click.
    Open("kr_ridge");
    driver.Click(frame->sbModeObject);
    bool progressShown = false;
    frame->OnPasteProgressShown = [&](TdlgProgress& progress) { progressShown = progress.Visible(); };
    driver.Choose(frame->miPaste);
    EXPECT_TRUE(progressShown);
    ASSERT_EQ(viewer->EditMode, 11);
    ASSERT_EQ(viewer->PasteList.size(), 2u);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(15.0f, 10.0f, px, py));
    const size_t before = Instances();
    const int32_t steps = Steps();
    Click(px, py);
    EXPECT_EQ(Instances(), before + 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(viewer->EditMode, 7);
    ASSERT_EQ(viewer->SelectionList.size(), 2u);
    for (TKRBase* selected : viewer->SelectionList) {
        for (const auto& copy : frame->ClipBoard->Objects) EXPECT_NE(selected, copy.get());
        EXPECT_NEAR(selected->Position.x, 15.0f, 12.0f);
    }
    EXPECT_TRUE(viewer->PasteList.empty());
    driver.Choose(frame->miUndo);
    EXPECT_EQ(Instances(), before);

    // A 2 x 2 block of the clearing's tiles into the ridge's lower-left corner.
    Open("kr_clearing");
    driver.Click(frame->sbModeTerrain);
    ASSERT_EQ(viewer->EditMode, 1);
    viewer->SelectTilesInRect(0, 1, 1, 0);
    ASSERT_EQ(viewer->TileSelectionList.size(), 4u);
    const std::string block = Models(0, 1, 0, 1);
    driver.Choose(frame->miEditCopy);
    ASSERT_EQ(frame->ClipBoard->Tiles.size(), 4u);
    EXPECT_EQ(frame->ClipBoard->Width, 2);
    EXPECT_EQ(frame->ClipBoard->Height, 2);
    EXPECT_EQ(std::string(frame->ClipBoard->TileSet.Text()), "tsample");

    Open("kr_ridge");
    driver.Click(frame->sbModeTerrain);
    driver.Choose(frame->miPaste);
    ASSERT_EQ(viewer->EditMode, 5);
    ASSERT_EQ(viewer->PasteList.size(), 4u);
    for (const TPasteItem& item : viewer->PasteList) {
        ASSERT_NE(item.Tile, nullptr);
        EXPECT_NE(item.Tile->m_pObject, nullptr);
        EXPECT_NE(item.Tile->m_pTileSetTile, nullptr);
    }
    ASSERT_TRUE(PixelOver(5.0f, 5.0f, px, py));
    const int32_t tileSteps = Steps();
    Click(px, py);
    EXPECT_EQ(viewer->EditMode, 1);
    EXPECT_EQ(Steps(), tileSteps + 1);
    EXPECT_EQ(Models(0, 1, 0, 1), block);
    EXPECT_TRUE(viewer->PasteList.empty());

    // An area of the older tileset refuses the block and keeps its mode.
    // Making the area and opening it each warn of the older layout first.
    ModalScript script;
    script.Box(Match::Contains(u"older layout"), Match::Any(), IDOK);
    script.Box(Match::Contains(u"older layout"), Match::Any(), IDOK);
    AddOldTileSetArea();
    Open("kr_oldfield");
    driver.Click(frame->sbModeTerrain);
    const int32_t mode = viewer->EditMode;
    script.Box(Match::Contains(u"another tileset"), Match::Exact(u"Error"), IDOK, MB_OK | MB_ICONWARNING);
    driver.Choose(frame->miPaste);
    script.VerifyAllUsed();
    EXPECT_EQ(viewer->EditMode, mode);
    EXPECT_TRUE(viewer->PasteList.empty());
}

// Ctrl+C and Ctrl+V that arrive together, with no idle pass after the choice in the view nor
// between them: Copy sees the new selection and Paste the copy, and the placing starts.
TEST_F(ClipboardFrameTest, CtrlCThenCtrlVTogetherFromTheContentsStartPlacingTheCopy) {
    driver.Click(frame->sbModeObject);
    ASSERT_EQ(viewer->EditMode, 7);
    driver.Idle();
    ASSERT_FALSE(frame->actCopy->Enabled());
    ASSERT_FALSE(frame->actPaste->Enabled());
    TGITFile& clearing = *viewer->InstanceFile;
    ASSERT_FALSE(clearing.CreatureList.empty());
    viewer->SelectionList = {clearing.CreatureList.back().get()};
    const size_t before = Instances();
    driver.Key(frame->fraInventory->tvMain, 'C', ssCtrl);
    driver.Key(frame->fraInventory->tvMain, 'V', ssCtrl);
    EXPECT_EQ(frame->ClipBoard->Objects.size(), 1u);
    EXPECT_EQ(viewer->EditMode, 11);
    EXPECT_EQ(viewer->PasteList.size(), 1u);
    EXPECT_EQ(Instances(), before);
}

TEST_F(ClipboardFrameTest, CutOfObjectsIsOneUndoStepAndThePasteSurvivesTheSourceArea) {
    driver.Click(frame->sbModeObject);
    TGITFile& clearing = *viewer->InstanceFile;
    viewer->SelectionList = {clearing.PlaceableList.front().get(), clearing.WaypointList.front().get()};
    const size_t before = Instances();
    const int32_t steps = Steps();
    driver.Choose(frame->miCut);
    EXPECT_EQ(Instances(), before - 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(frame->ClipBoard->Objects.size(), 2u);
    // The copies are independent of the area they came from.
    viewer->AreaModified = false;
    frame->CloseAreaViewer(false);
    Open("kr_hollow");
    driver.Click(frame->sbModeObject);
    driver.Choose(frame->miPaste);
    ASSERT_EQ(viewer->EditMode, 11);
    int px = 0, py = 0;
    ASSERT_TRUE(PixelOver(10.0f, 10.0f, px, py));
    const size_t hollow = Instances();
    Click(px, py);
    EXPECT_EQ(Instances(), hollow + 2);
}

TEST_F(ClipboardFrameTest, ShutdownWithPasteGhostsGivesEveryEngineObjectBack) {
    viewer->AreaModified = false;
    frame->CloseAreaViewer(false);
    const int before = GobRegistry::Objects().count;
    Open("kr_clearing");
    driver.Click(frame->sbModeObject);
    TGITFile& clearing = *viewer->InstanceFile;
    for (const auto& placeable : clearing.PlaceableList) viewer->SelectionList.push_back(placeable.get());
    driver.Choose(frame->miEditCopy);
    Open("kr_ridge");
    driver.Click(frame->sbModeObject);
    driver.Choose(frame->miPaste);
    ASSERT_EQ(viewer->EditMode, 11);
    ASSERT_NE(frame->ClipBoard->Objects.front()->SceneObject, nullptr);
    viewer->AreaModified = false;
    frame->Modified = 0;
    frame->Shutdown();
    EXPECT_EQ(frame->ClipBoard, nullptr);
    EXPECT_EQ(frame->AreaViewer, nullptr);
    EXPECT_LE(GobRegistry::Objects().count, before);
}

TEST_F(ClipboardFrameTest, SavesTheWindowWithThePasteGhosts) {
    if (!std::getenv("KRT_PASTEGHOSTS_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    // A 2 x 2 block of the clearing, held over the ridge as blue ghosts.
    driver.Click(frame->sbModeTerrain);
    viewer->SelectTilesInRect(0, 1, 1, 0);
    driver.Choose(frame->miEditCopy);
    Open("kr_ridge");
    driver.Click(frame->sbModeTerrain);
    driver.Choose(frame->miPaste);
    ASSERT_EQ(viewer->EditMode, 5);
    int px = 0, py = 0;
    // Held at the top right corner, so that the block reaches past the area over the sky.
    ASSERT_TRUE(PixelOver(25.0f, 15.0f, px, py));
    driver.MouseMove(viewer->GLPanel, 0, px, py);
    for (int i = 0; i < 5; ++i) {
        bool done = false;
        frame->RenderOnIdle(nullptr, done);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_PASTEGHOSTS_SCREENSHOT));
}

}  // namespace
