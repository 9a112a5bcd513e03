// The viewer's lifetime on the sample area, its binding to the main window's items, and its
// answers to the area's undo history and to the instance file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "module/area.h"
#include "module/undomanager.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "objects/waypointinstance.h"
#include "services/krtoptions.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "viewerfixture.h"

namespace {

// Runs the area viewer through the fixture and compares two sides of it: the viewer's own fields,
// and what the fixture's frame holds in its menu items, marker and recorded calls. NewViewer
// builds a viewer from the current settings, OpenArea brings one up with an area loaded, and
// CloseViewer ends it. Whatever the viewer reads at the start, such as the frame's entry area or
// KRTOptions, has to be set before those calls. The frame outlives the viewer, so several tests
// look at it again after closing.
class ViewerLifeTest : public krtest::ViewerTest {};

// The object count is taken once, before the first round, and each close must return to exactly
// that number. Four rounds also catch objects that are lost only when an area is opened again.
TEST_F(ViewerLifeTest, OpensTheAreaAndGivesEveryEngineObjectBack) {
    frame.entryArea = CExoString("kr_clearing");
    frame.entryPosition = Vector(25.0f, 25.0f, 0.0f);
    const int before = krtest::LiveEngineObjects();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        OpenArea("kr_clearing");
        EXPECT_EQ(viewer->Caption(), u"Area - kr_clearing");
        EXPECT_EQ(viewer->Area->Width, 6);
        EXPECT_STREQ(CExoString(viewer->Area->ResRef).Text(), "kr_clearing");
        // Both grids are square and follow from the width of 6: 2 * 6 + 1 = 13 codes on a side,
        // and 6 + 1 = 7 heights on a side.
        EXPECT_EQ(viewer->CodeGrid.size(), 13u * 13u);
        EXPECT_EQ(viewer->HeightGrid.size(), 7u * 7u);
        EXPECT_EQ(viewer->InstanceFile->CreatureList.size(), 2u);  // the wayfarer and the merchant
        // Stops the test on null, because the next line reads through the marker.
        ASSERT_NE(frame.marker, nullptr);
        EXPECT_EQ(frame.marker->OwnerScene, viewer->ViewScene);
        // Without this, the equality after closing would also hold if opening created no counted
        // objects at all.
        EXPECT_GT(krtest::LiveEngineObjects(), before);
        // The camera starts 50 above the centre, looking down.
        EXPECT_FLOAT_EQ(viewer->CameraLookAt.x, 30.0f);
        EXPECT_NEAR(viewer->ViewCamera->GetPosition().z, 50.0f, 1e-4f);
        EXPECT_FALSE(viewer->IsModified());
        CloseViewer();
        EXPECT_EQ(frame.marker, nullptr);
        EXPECT_EQ(krtest::LiveEngineObjects(), before);
    }
}

TEST_F(ViewerLifeTest, AnAreaThatIsNotTheEntryAreaGetsNoMarker) {
    frame.entryArea = CExoString("kr_hollow");
    OpenArea("kr_clearing");
    EXPECT_EQ(frame.marker, nullptr);
}

TEST_F(ViewerLifeTest, AttachFrameBindsAndChecksFromTheSettings) {
    struct Case {
        int32_t fog, fade, grid, shadows, lighting, camera;
    };
    // The columns follow the field order of Case. Fade takes 0, 1 and 2, so each of the three fade
    // items is the checked one once, and every other column holds both a 0 and a 1. In the second
    // row, for example, fog is on, miFadeGeometryAlways is checked and the rest is off.
    const Case cases[] = {{0, 0, 1, 1, 1, 1}, {1, 2, 0, 0, 0, 0}, {0, 1, 1, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        TKRTOptions settings;
        settings.ShowFog = c.fog;
        settings.FadeGeometry = c.fade;
        settings.DisplayGrid = c.grid;
        settings.DisplayShadows = c.shadows;
        settings.UseAreaLighting = c.lighting;
        settings.CameraControls = c.camera;
        // The pointer refers to a local of this round, so it must be set before NewViewer and
        // reset before the round ends.
        KRTOptions = &settings;
        // A command with a handler of its own is enabled; one without stays off.
        frame.items.miVerifyArea->OnClick = [](plat::rtl::TObject*) {};
        NewViewer();
        const TViewerFrameItems& items = frame.items;
        EXPECT_EQ(items.miFog->Checked(), c.fog != 0);
        EXPECT_EQ(items.tbFog->Down(), c.fog != 0);
        EXPECT_EQ(items.miFadeGeometryNever->Checked(), c.fade == 0);
        EXPECT_EQ(items.miFadeGeometryObjectModeOnly->Checked(), c.fade == 1);
        EXPECT_EQ(items.miFadeGeometryAlways->Checked(), c.fade == 2);
        EXPECT_EQ(items.miDisplayGrid->Checked(), c.grid != 0);
        EXPECT_EQ(items.miDisplayShadows->Checked(), c.shadows != 0);
        EXPECT_EQ(items.tbDisplayShadows->Down(), c.shadows != 0);
        EXPECT_EQ(items.miUseAreaLighting->Checked(), c.lighting != 0);
        EXPECT_EQ(items.tbUseAreaLighting->Down(), c.lighting != 0);
        EXPECT_EQ(items.miCamera->Checked(), c.camera != 0);
        EXPECT_EQ(items.actShowPaneVisualCameraControls->Checked(), c.camera != 0);
        EXPECT_EQ(viewer->pCameraControls->Visible(), c.camera != 0);
        EXPECT_TRUE(static_cast<bool>(items.miUndo->OnClick));
        EXPECT_TRUE(static_cast<bool>(items.sbRedo->OnClick));
        // Undo and Redo have handlers but stay disabled, since no area is open and there is
        // nothing to undo.
        EXPECT_FALSE(items.miUndo->Enabled());
        EXPECT_FALSE(items.miRedo->Enabled());
        EXPECT_TRUE(items.miVerifyArea->Enabled());
        EXPECT_FALSE(items.miResize->Enabled());
        EXPECT_TRUE(items.miEditAreaProperties->Enabled());
        EXPECT_TRUE(static_cast<bool>(items.miEditAreaProperties->OnClick));
        // The Scene menu is bound, so Refresh has a handler.
        EXPECT_TRUE(items.miRefresh->Enabled());
        // Going, the viewer takes its handlers back and turns the commands off.
        CloseViewer();
        EXPECT_FALSE(static_cast<bool>(items.miUndo->OnClick));
        EXPECT_FALSE(static_cast<bool>(items.miEditAreaProperties->OnClick));
        EXPECT_FALSE(items.miEditAreaProperties->Enabled());
        EXPECT_FALSE(items.miVerifyArea->Enabled());
        // This handler came from the test, not from the viewer, so the test removes it before the
        // next round.
        frame.items.miVerifyArea->OnClick = nullptr;
        KRTOptions = nullptr;
    }
}

TEST_F(ViewerLifeTest, WithoutAFrameTheViewerOnlyStoresNone) {
    NewViewer(false);
    EXPECT_EQ(viewer->Frame(), nullptr);
    // With no frame attached, the flag must still be stored, and nothing may reach the frame's
    // call record.
    viewer->SetModified(true);
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(ViewerLifeTest, UndoAndRedoFollowTheHistoryOfTheArea) {
    OpenArea("kr_clearing");
    TGITFile& file = *viewer->InstanceFile;
    // This raw pointer is kept across the delete. The undo must bring back the same object, not a
    // copy, for the later address comparison to hold.
    TKRBase* waypoint = file.WaypointList[0].get();
    const size_t waypoints = file.WaypointList.size();
    const std::vector<TKRBase*> doomed{waypoint};
    file.DeleteInstancesWithUndo(&doomed, 1);
    EXPECT_EQ(file.WaypointList.size(), waypoints - 1);
    EXPECT_TRUE(frame.items.miUndo->Enabled());
    EXPECT_TRUE(frame.items.sbUndo->Enabled());
    EXPECT_FALSE(frame.items.miRedo->Enabled());

    // Puts an entry in the selection by hand, so that the check after the undo shows it being
    // cleared.
    viewer->SelectionList.push_back(waypoint);
    frame.items.miUndo->Click();
    EXPECT_TRUE(viewer->SelectionList.empty());
    ASSERT_EQ(file.WaypointList.size(), waypoints);
    EXPECT_EQ(file.WaypointList.front().get(), waypoint);  // back in its place
    EXPECT_FALSE(frame.items.miUndo->Enabled());
    EXPECT_TRUE(frame.items.sbRedo->Enabled());
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_EQ(frame.moduleModified, 1);

    // Calls the handler directly with a null sender, so it must not depend on which item was
    // clicked.
    viewer->RedoClick(nullptr);
    EXPECT_EQ(file.WaypointList.size(), waypoints - 1);
    EXPECT_TRUE(frame.items.miUndo->Enabled());
    EXPECT_FALSE(frame.items.miRedo->Enabled());
}

TEST_F(ViewerLifeTest, BothLinksAnswerAsTheirCallersExpect) {
    OpenArea("kr_clearing");
    TInstanceViewerLink& instanceLink = *viewer;
    TAreaViewerLink& areaLink = *viewer;
    EXPECT_EQ(instanceLink.GetInstanceFile(), viewer->InstanceFile.get());
    EXPECT_EQ(instanceLink.GetArea(), viewer->Area.get());
    EXPECT_EQ(instanceLink.OwnerWindow(), viewer);
    EXPECT_EQ(areaLink.OwnerWindow(), viewer);
    // The area and the instance file each hold the viewer through a different base class. The
    // addresses of two bases can differ, so each is compared with the link of its own type.
    EXPECT_EQ(viewer->Area->GetViewer(), &areaLink);
    EXPECT_EQ(viewer->InstanceFile->GetViewer(), &instanceLink);

    // Clearing the flag still marks the module.
    frame.moduleModified = 0;
    // The counter was just set to 0, so the 1 below can come only from this call.
    instanceLink.SetModified(false);
    EXPECT_FALSE(instanceLink.GetModified());
    EXPECT_EQ(frame.moduleModified, 1);
    // Written through one link and read through the other, which shows that both share one undo
    // position.
    instanceLink.SetUndoPosition(3);
    EXPECT_EQ(areaLink.GetUndoPosition(), 3);

    instanceLink.SetEditModeAndResetGhosts(7);
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(viewer->PreviousMode, 1);

    // Without a start location in this area the area link says so.
    Vector position;
    Quaternion orientation;
    EXPECT_FALSE(areaLink.GetStartLocation(position, orientation));
}

TEST_F(ViewerLifeTest, ReloadingForgetsPointersIntoTheOldObjects) {
    OpenArea("kr_clearing");
    TGITFile& file = *viewer->InstanceFile;
    viewer->SelectionList.push_back(file.CreatureList[0].get());
    viewer->SetCurrentPolygon(dynamic_cast<TKRPolygon*>(file.TriggerList[0].get()));
    const std::vector<TKRBase*> moving{file.ItemList[0].get()};
    file.BeginMove(&moving);
    // The instance file loads again (dropping its objects) while the area, whose file is
    // gone, keeps what it holds.
    std::filesystem::remove(WorkHostPath("kr_clearing.are"));
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    // Opens again on the same viewer, so the reference to its instance file stays usable while the
    // lists inside are refilled.
    viewer->Open();
    EXPECT_TRUE(viewer->SelectionList.empty());
    EXPECT_EQ(viewer->GetCurrentPolygon(), nullptr);
    // Null and empty are both accepted; what matters is that no pointer to a dropped object
    // remains.
    EXPECT_TRUE(file.MoveObjects == nullptr || file.MoveObjects->empty());
    // Still 2 and not 4: loading again replaces the creatures instead of adding to them.
    EXPECT_EQ(file.CreatureList.size(), 2u);
}

TEST_F(ViewerLifeTest, ModelsTheEngineRefusesAreNamedOnceInTheMessageLog) {
    // A waypoint marker whose node chain runs far deeper than the engine builds.
    std::string text = "newmodel gi_waypoint\nclassification effect\nbeginmodelgeom gi_waypoint\n"
                       "node dummy gi_waypoint\n  parent NULL\nendnode\n";
    std::string parent = "gi_waypoint";
    // Each node names the one before it as parent: link0 hangs under gi_waypoint, link1 under
    // link0, and link299 ends up 300 levels below the root.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "link" + std::to_string(i);
        text += "node dummy " + name + "\n  parent " + parent + "\nendnode\n";
        parent = name;
    }
    text += "endmodelgeom gi_waypoint\ndonemodel gi_waypoint\n";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the directory is refreshed.
    std::ofstream(WorkHostPath("gi_waypoint.mdl")) << text;
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    OpenArea("kr_clearing");
    int lines = 0;
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    for (const std::string& line : Posted()) lines += line.rfind("Model gi_waypoint: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

}  // namespace
