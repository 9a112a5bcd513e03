// The view's object and tile commands on the sample clearing, each run as a designer runs it
// (the pointer on the view, the strip's buttons, the tile selection and Delete), then Undo and
// Redo, compared on the area's saved files: the command changes them, Undo gives back the files
// as they were before it byte for byte, and Redo the files the command made.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "veyra/scene/camera.h"
#include "viewerfixture.h"

namespace {

namespace fs = std::filesystem;
using plat::ui::mbLeft;
using plat::ui::mbRight;
using plat::ui::ssAlt;
using plat::ui::ssLeft;
using plat::ui::ssRight;
using plat::ui::ssShift;

constexpr int kPanelMiddleX = 160, kPanelMiddleY = 120;

class ViewerUndoTest : public krtest::ViewerTest {
public:
    void OpenClearing() {
        OpenArea("kr_clearing");
        viewer->ShowCameraControls(true);
        viewer->SetClientWidth(320);
        viewer->SetClientHeight(240 + viewer->pCameraControls->Height());
        viewer->FormResize(viewer);
        viewer->GLPanelResize(viewer);
        ASSERT_EQ(viewer->GLPanel->ClientHeight(), 240);
    }
    // The camera straight down over the point: the panel's centre looks at it.
    void Over(const Vector& point) {
        viewer->ViewCamera->SetOrientation(EulerDegreesToQuaternion(0.0f, 0.0f, 0.0f));
        viewer->ViewCamera->SetPosition(point.x, point.y, 30.0f);
        viewer->CameraYaw = viewer->CameraPitch = 0.0f;
    }
    TKRBase* Creature() { return viewer->InstanceFile->CreatureList.front().get(); }
    // The creature alone selected in object mode, the camera over it.
    void SelectCreature() {
        viewer->SetEditMode(7);
        Over(Creature()->Position);
        viewer->SelectionList = {Creature()};
    }
    void HoldStripButton(plat::ui::TBitBtn* button, int frames) {
        driver.MouseDown(button, mbLeft, ssLeft, 4, 4);
        for (int i = 0; i < frames; ++i) viewer->FormPaint(viewer);
        driver.MouseUp(button, mbLeft, 0, 4, 4);
    }
    // A Shift+right drag over the view: the selection turns with every move.
    void ShiftRightDrag(int moves) {
        driver.MouseMove(viewer->GLPanel, ssShift, kPanelMiddleX, kPanelMiddleY);
        driver.MouseDown(viewer->GLPanel, mbRight, ssShift | ssRight, kPanelMiddleX, kPanelMiddleY);
        for (int i = 1; i <= moves; ++i) driver.MouseMove(viewer->GLPanel, ssShift | ssRight, kPanelMiddleX + 4 * i, kPanelMiddleY);
        driver.MouseUp(viewer->GLPanel, mbRight, ssShift, kPanelMiddleX + 4 * moves, kPanelMiddleY);
    }
    // An Alt+left drag: the selection follows the pointer over the ground.
    void AltDrag() {
        driver.MouseMove(viewer->GLPanel, ssAlt, kPanelMiddleX, kPanelMiddleY);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssAlt | ssLeft, kPanelMiddleX, kPanelMiddleY);
        for (int i = 1; i <= 4; ++i) driver.MouseMove(viewer->GLPanel, ssAlt | ssLeft, kPanelMiddleX + 6 * i, kPanelMiddleY + 3 * i);
        driver.MouseUp(viewer->GLPanel, mbLeft, ssAlt, kPanelMiddleX + 24, kPanelMiddleY + 12);
    }

    // The area's three files as the viewer saves them, one after the other.
    std::string SavedArea() {
        EXPECT_TRUE(viewer->Save());
        std::string bytes;
        for (const char* extension : {".are", ".git", ".gic"}) {
            std::string name = std::string("kr_clearing") + extension;
            if (!fs::exists(WorkHostPath(name)))
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::ifstream in(WorkHostPath(name), std::ios::binary);
            EXPECT_TRUE(in.good()) << name;
            std::ostringstream text;
            text << in.rdbuf();
            bytes += text.str();
        }
        return bytes;
    }
};

struct UndoCase {
    const char* name;
    std::function<void(ViewerUndoTest&)> command;
    int steps;  // the undo steps it records
};

TEST_F(ViewerUndoTest, UndoGivesBackTheSavedAreaAndRedoTheCommandsResult) {
    const UndoCase cases[] = {
        {"Shift+right drag turns the selection",
         [](ViewerUndoTest& t) {
             t.SelectCreature();
             t.ShiftRightDrag(3);
         },
         1},
        {"the held turn-clockwise button",
         [](ViewerUndoTest& t) {
             t.SelectCreature();
             t.HoldStripButton(t.viewer->bGobRotateClockwise, 5);
         },
         1},
        {"the held turn-counter-clockwise button",
         [](ViewerUndoTest& t) {
             t.SelectCreature();
             t.HoldStripButton(t.viewer->bGobRotateCounter, 5);
         },
         1},
        {"the random-turn button",
         [](ViewerUndoTest& t) {
             t.SelectCreature();
             // A draw can land on the heading the creature has; a second click turns it then.
             const Quaternion before = t.Creature()->Orientation;
             t.driver.Click(t.viewer->bGobRotateRandom);
             if (t.Creature()->Orientation == before) {
                 t.SelectCreature();
                 t.driver.Click(t.viewer->bGobRotateRandom);
             }
         },
         1},
        {"a move and then a turn",
         [](ViewerUndoTest& t) {
             t.SelectCreature();
             t.AltDrag();
             t.viewer->SelectionList = {t.Creature()};
             t.ShiftRightDrag(2);
         },
         2},
        {"Delete on a tile of the pond group",
         [](ViewerUndoTest& t) {
             t.viewer->SetEditMode(1);
             t.viewer->GroundPoint = Vector(25.0f, 25.0f, 0.0f);
             ASSERT_TRUE(t.viewer->SelectTileAt(false));
             ASSERT_EQ(t.viewer->TileSelectionList.size(), 4u) << "the pond group is not selected whole";
             const size_t doors = t.viewer->InstanceFile->DoorList.size();
             t.viewer->DeleteSelection(true, true, true);
             // The plain ground that takes the pond's place brings no doors of its own.
             EXPECT_EQ(t.viewer->InstanceFile->DoorList.size(), doors) << "the erased pond placed doors";
         },
         1},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseViewer();
        RestoreWorkFolder();
        OpenClearing();
        const std::string before = SavedArea();
        const int32_t steps = g_pUndoManager->GetUndoCount();
        c.command(*this);
        if (HasFatalFailure()) return;
        const std::string after = SavedArea();
        EXPECT_NE(after, before) << "the command changed nothing";
        const int32_t recorded = g_pUndoManager->GetUndoCount() - steps;
        EXPECT_EQ(recorded, c.steps) << "undo steps the command recorded";
        if (recorded != c.steps) continue;
        for (int i = 0; i < c.steps; ++i) viewer->UndoClick(viewer);
        EXPECT_TRUE(SavedArea() == before) << "Undo did not give back the area as it was";
        for (int i = 0; i < c.steps; ++i) viewer->RedoClick(viewer);
        EXPECT_TRUE(SavedArea() == after) << "Redo did not give back what the command made";
    }
}

}  // namespace
