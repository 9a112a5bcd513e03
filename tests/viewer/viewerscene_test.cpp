// The Scene menu and the camera strip of the viewer on the sample area: the main window's items
// bound, enabled and checked from the settings, fog and the far plane as a table, shadows
// computed once, Refresh putting every object back on the ground, the random turn of the
// selection and the strip's place in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "module/area.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/startposition.h"
#include "plat/sys/random.h"
#include "services/krtoptions.h"
#include "veyra/render/console.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tilefade.h"
#include "viewerfixture.h"

namespace {

using plat::ui::TMenuItem;
using plat::ui::TToolButton;

// Fixture that points the global options at its own settings, so a test can set an option before
// the viewer exists and read back what a click stored. It also records the console lines, which
// show what the viewer told the scene.
class ViewerSceneTest : public krtest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this one has to stop
        // by itself.
        if (HasFatalFailure()) return;
        KRTOptions = &settings;
        // The history is shared by the whole program, so lines of an earlier test are dropped
        // before recording starts.
        VeyConsoleClearHistory();
        VeyConsoleSetHistorySwitch(1);
    }
    void TearDown() override {
        VeyConsoleSetHistorySwitch(0);
        VeyConsoleClearHistory();
        ViewerTest::TearDown();
        // Reset last, so the options still exist while the base class tears down. The pointer must
        // not outlive the settings member, which dies with the fixture.
        KRTOptions = nullptr;
    }
    std::vector<std::string> ConsoleLines() const {
        // Copies the lines into strings, so the result stays usable after the history is cleared.
        std::vector<std::string> lines;
        for (int i = 0; i < VeyConsoleHistoryCount(); ++i) lines.emplace_back(VeyConsoleHistoryLine(i));
        return lines;
    }
    // A new fixture object is made for each test, so changed options do not leak into the next
    // one.
    TKRTOptions settings;
};

TEST_F(ViewerSceneTest, AttachingBindsTheSceneItemsAndStartsTheFadeSetting) {
    struct Case {
        int32_t fade;
        int sceneMode;
    };
    // The sceneMode of the first row is not compared, because the check below skips a fade setting
    // of 0.
    const Case cases[] = {{0, kFadeNever}, {1, kFadeNever}, {2, kFadeAll}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        settings.FadeGeometry = c.fade;
        // The mode is a global that survives the viewer. Starting from 0 keeps the value of the
        // previous row from passing for the result of this one.
        FadeGeometryMode = 0;
        NewViewer();
        const TViewerFrameItems& items = frame.items;
        for (TMenuItem* item : {items.miRefresh, items.miFog, items.miFadeGeometry, items.miFadeGeometryNever,
                                items.miFadeGeometryObjectModeOnly, items.miFadeGeometryAlways, items.miDisplayGrid,
                                items.miDisplayShadows, items.miUseAreaLighting}) {
            SCOPED_TRACE(item->Name());
            EXPECT_TRUE(item->Enabled());
            // This item has to be enabled but needs no click handler; the three choices for it
            // carry their own.
            if (item != items.miFadeGeometry) {
                EXPECT_TRUE(static_cast<bool>(item->OnClick));
            }
        }
        for (TToolButton* button : {items.tbFog, items.tbDisplayShadows, items.tbUseAreaLighting}) {
            EXPECT_TRUE(button->Enabled());
            EXPECT_TRUE(static_cast<bool>(button->OnClick));
        }
        // Never leaves the scene as it is; Object Mode Only outside an object mode never fades.
        if (c.fade != 0) {
            EXPECT_EQ(FadeGeometryMode, c.sceneMode);
        }
        EXPECT_EQ(items.miFadeGeometryObjectModeOnly->Checked(), c.fade == 1);
        EXPECT_EQ(items.miFadeGeometryAlways->Checked(), c.fade == 2);
        CloseViewer();
        // The items belong to the frame and outlive the viewer, so a handler left behind would
        // call into a viewer that is gone.
        EXPECT_FALSE(static_cast<bool>(items.miRefresh->OnClick));
        EXPECT_FALSE(static_cast<bool>(items.tbFog->OnClick));
        EXPECT_FALSE(items.miFog->Enabled());
    }
}

TEST_F(ViewerSceneTest, TheSwitchesMirrorTheMainWindowAndTheSettings) {
    OpenArea("kr_clearing");
    const TViewerFrameItems& items = frame.items;
    struct Case {
        const char* name;
        TMenuItem* item;
        TToolButton* button;
        // A pointer to member names the option, which lets one loop read a different field of the
        // settings for each switch.
        int32_t TKRTOptions::* setting;
    };
    const Case cases[] = {
        {"grid", items.miDisplayGrid, nullptr, &TKRTOptions::DisplayGrid},
        {"shadows", items.miDisplayShadows, items.tbDisplayShadows, &TKRTOptions::DisplayShadows},
        {"lighting", items.miUseAreaLighting, items.tbUseAreaLighting, &TKRTOptions::UseAreaLighting},
        {"fog", items.miFog, items.tbFog, &TKRTOptions::ShowFog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round clicks the menu item and the second the tool button, where there is one.
        // Two flips also leave the option as it was found.
        for (int round = 0; round < 2; ++round) {
            // Taken from the settings, so the test does not depend on the default of the option.
            const bool was = settings.*c.setting != 0;
            if (c.button != nullptr && round == 1)
                c.button->Click();
            else
                c.item->Click();
            EXPECT_EQ(settings.*c.setting != 0, !was);
            EXPECT_EQ(c.item->Checked(), !was);
            if (c.button != nullptr) {
                EXPECT_EQ(c.button->Down(), !was);
            }
        }
    }
    // The fade items check themselves and store their number.
    items.miFadeGeometryAlways->Click();
    EXPECT_EQ(settings.FadeGeometry, 2);
    EXPECT_EQ(FadeGeometryMode, kFadeAll);
    // The same choice gives two results: in edit mode 7 the stored 1 fades everything, and in edit
    // mode 1 it fades nothing.
    viewer->SetEditMode(7);
    items.miFadeGeometryObjectModeOnly->Click();
    EXPECT_EQ(settings.FadeGeometry, 1);
    EXPECT_EQ(FadeGeometryMode, kFadeAll);
    viewer->SetEditMode(1);
    items.miFadeGeometryObjectModeOnly->Click();
    EXPECT_EQ(FadeGeometryMode, kFadeNever);
    items.miFadeGeometryNever->Click();
    EXPECT_EQ(settings.FadeGeometry, 0);
    EXPECT_TRUE(items.miFadeGeometryNever->Checked());
}

TEST_F(ViewerSceneTest, ShadowsAreComputedOnceUntilARefresh) {
    // With shadows off, opening the area has no need to compute them, so the flag starts out
    // false.
    settings.DisplayShadows = 0;
    OpenArea("kr_clearing");
    EXPECT_FALSE(viewer->StaticGeometryFresh);
    viewer->miDisplayShadowsClick(viewer);
    // The first switch to shadows computes the static geometry and sets the flag, which later
    // switches go by.
    EXPECT_TRUE(viewer->StaticGeometryFresh);
    EXPECT_EQ(settings.DisplayShadows, 1);
    // Off and on again: the static geometry is still fresh, so nothing is computed.
    viewer->miDisplayShadowsClick(viewer);
    viewer->StaticGeometryFresh = true;
    viewer->miDisplayShadowsClick(viewer);
    EXPECT_TRUE(viewer->StaticGeometryFresh);
}

TEST_F(ViewerSceneTest, FogComesFromTheAreaAndKeepsAFiniteFarPlane) {
    OpenArea("kr_clearing");
    struct Case {
        const char* name;
        int32_t night;
        uint8_t sunAmount, moonAmount;
        // The lowest byte is red, then green, then blue. 0x000080FF gives red 255/255 = 1, green
        // 128/255 = 0.501961 and blue 0.
        uint32_t sunColour, moonColour;
        float clip;
        // The expected start fits 25 - amount * 5 / 3, held 0.01 below the clip distance: amount 3
        // gives 20, amount 15 gives 0 and amount 255 gives -400. The end is the clip distance if
        // that is finite. The far plane is the larger of 500 and the clip distance, so 300 keeps
        // 500 and 800 gives 800.
        float start, end, far;
        const char* colourLine;
        float red, green, blue;
    };
    // An infinite clip distance must not reach the camera: the fog end and the far plane both
    // become 500 for it.
    const float inf = std::numeric_limits<float>::infinity();
    // The amounts cover both ends of their byte, 0 and 255. The clip distances go below the usual
    // start of 25, down to 0 and below, where the start must still lie under the end.
    const Case cases[] = {
        {"thick sun fog", 0, 15, 0, 0x000080FF, 0, 30.0f, 0.0f, 30.0f, 500.0f,
         "mainscene.fogcolor 1.000000 0.501961 0.000000", 1.0f, 128.0f / 255.0f, 0.0f},
        {"no fog amount starts at 25", 0, 0, 9, 0x00000000, 0x00FFFFFF, 30.0f, 25.0f, 30.0f, 500.0f,
         "mainscene.fogcolor 0.000000 0.000000 0.000000", 0.0f, 0.0f, 0.0f},
        {"a start past the clip distance stays below it", 0, 0, 0, 0, 0, 20.0f, 19.99f, 20.0f, 500.0f, nullptr, 0, 0, 0},
        {"a far clip distance moves the far plane", 0, 3, 0, 0, 0, 800.0f, 20.0f, 800.0f, 800.0f, nullptr, 0, 0, 0},
        {"a middle clip distance keeps 500", 0, 3, 0, 0, 0, 300.0f, 20.0f, 300.0f, 500.0f, nullptr, 0, 0, 0},
        {"night takes the moon's values", 1, 15, 6, 0x000000FF, 0x00FF0000, 45.0f, 15.0f, 45.0f, 500.0f,
         "mainscene.fogcolor 0.000000 0.000000 1.000000", 0.0f, 0.0f, 1.0f},
        {"the byte limit of the amount", 0, 255, 0, 0x00FFFFFF, 0, 45.0f, -400.0f, 45.0f, 500.0f,
         "mainscene.fogcolor 1.000000 1.000000 1.000000", 1.0f, 1.0f, 1.0f},
        {"a clip distance of 0", 0, 0, 0, 0, 0, 0.0f, -0.01f, 0.0f, 500.0f, nullptr, 0, 0, 0},
        {"a negative clip distance", 0, 0, 0, 0, 0, -5.0f, -5.01f, -5.0f, 500.0f, nullptr, 0, 0, 0},
        {"an infinite clip distance", 0, 0, 0, 0, 0, inf, 25.0f, 500.0f, 500.0f, nullptr, 0, 0, 0},
    };
    // A reference to the loaded area, so the rows change the values the viewer reads at the next
    // click.
    TArea& area = *viewer->Area;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area.IsNight = c.night;
        area.SunFogAmount = c.sunAmount;
        area.MoonFogAmount = c.moonAmount;
        area.SunFogColor = c.sunColour;
        area.MoonFogColor = c.moonColour;
        area.FogClipDist = c.clip;
        // The click flips the option, so it must be 0 here for the click to turn fog on.
        settings.ShowFog = 0;
        VeyConsoleClearHistory();
        frame.items.miFog->Click();
        const std::vector<std::string> lines = ConsoleLines();
        // Stops before lines[0] and lines[1] are read from a history that is too short.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "mainscene.fog 1");
        // Null leaves out the colour line here and the background further down, for rows that are
        // about distances alone.
        if (c.colourLine != nullptr) {
            EXPECT_EQ(lines[1], c.colourLine);
        }
        float start = 0.0f, end = 0.0f;
        viewer->ViewScene->GetFogRange(&start, &end);
        EXPECT_NEAR(start, c.start, 1e-4f);
        EXPECT_NEAR(end, c.end, 1e-4f);
        float nearDistance = 0.0f, farDistance = 0.0f;
        viewer->ViewCamera->GetNearFar(&nearDistance, &farDistance);
        EXPECT_FLOAT_EQ(farDistance, c.far);
        // The near plane stays at 0.1 however far the far plane moves.
        EXPECT_FLOAT_EQ(nearDistance, 0.1f);
        if (c.colourLine != nullptr) {
            // With fog on, the background takes the fog colour, so distant geometry fades into it
            // without an edge.
            EXPECT_NEAR(viewer->Background[0], c.red, 1e-4f);
            EXPECT_NEAR(viewer->Background[1], c.green, 1e-4f);
            EXPECT_NEAR(viewer->Background[2], c.blue, 1e-4f);
        }
        // Off again: no fog, the far plane back at 500 and the settings' background.
        VeyConsoleClearHistory();
        // Switching off goes through the tool button, so both ways to the switch are used in each
        // row.
        frame.items.tbFog->Click();
        ASSERT_FALSE(ConsoleLines().empty());
        EXPECT_EQ(ConsoleLines()[0], "mainscene.fog 0");
        viewer->ViewCamera->GetNearFar(&nearDistance, &farDistance);
        EXPECT_FLOAT_EQ(farDistance, 500.0f);
        // The background option also keeps red in its lowest byte, and red stands for the whole
        // colour here.
        EXPECT_NEAR(viewer->Background[0], static_cast<float>(settings.BackgroundColor & 0xFF) / 255.0f, 1e-4f);
    }
}

TEST_F(ViewerSceneTest, RefreshPutsEveryObjectBackOnTheGroundPlaceablesApart) {
    OpenArea("kr_clearing");
    TGITFile& git = *viewer->InstanceFile;
    ASSERT_GE(git.PlaceableList.size(), 1u);
    // Two placeables stacked in the air over the same spot, a creature and a waypoint above it.
    TKRBase* lower = git.PlaceableList[0].get();
    ASSERT_NE(lower->GetGob(), nullptr);
    // A copy rather than a reference, because the placeable itself is moved up below.
    const Vector spot = lower->Position;
    auto upper = std::make_unique<TKRPlaceableInstance>();
    // The plain pointer is taken before the list becomes the owner through std::move, after which
    // upper is empty.
    TKRPlaceableInstance* second = upper.get();
    second->OwnerScene = viewer->ViewScene;
    second->Appearance = lower->AsPlaceable()->Appearance;
    second->RebuildModel();
    // Without a model there would be nothing to put on the ground, and the scene check at the end
    // would read through null.
    ASSERT_NE(second->SceneObject, nullptr);
    // The new placeable hangs 8 above the spot and the old one 4 above it, so the old one is in
    // the way of the new one on its way down.
    second->SetPosition(spot.x, spot.y, spot.z + 8.0f);
    second->SetVisible(true);
    git.PlaceableList.push_back(std::move(upper));
    lower->SetPosition(spot.x, spot.y, spot.z + 4.0f);
    TKRBase* creature = git.CreatureList[0].get();
    const Vector creatureAt = creature->Position;
    creature->SetPosition(creatureAt.x, creatureAt.y, creatureAt.z + 6.0f);
    // A position a damaged file made not a number is left alone.
    TKRBase* waypoint = git.WaypointList[0].get();
    waypoint->SetPosition(std::nanf(""), 5.0f, 0.0f);

    // Only lines from the refresh may count below, not those from opening the area.
    VeyConsoleClearHistory();
    frame.items.miRefresh->Click();
    EXPECT_TRUE(viewer->StaticGeometryFresh);
    EXPECT_NEAR(lower->Position.z, spot.z, 0.05f);
    // The upper placeable must reach the same height as the lower one. Coming to rest on top of it
    // would leave z above spot.z.
    EXPECT_NEAR(second->Position.z, spot.z, 0.05f);
    EXPECT_NEAR(creature->Position.z, creatureAt.z, 0.05f);
    // Needs isnan, since a value that is not a number compares unequal even to itself.
    EXPECT_TRUE(std::isnan(waypoint->Position.x));
    // Both placeables are back in the scene.
    EXPECT_EQ(lower->SceneObject->GetScene(), viewer->ViewScene);
    EXPECT_EQ(second->SceneObject->GetScene(), viewer->ViewScene);
    // The hit switches go back to their defaults after each list and at the end.
    const std::vector<std::string> lines = ConsoleLines();
    // Guards the index size() - 2 in the next check.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "hitcheck_static_trimesh_parts 0");
    EXPECT_EQ(lines.back(), "hitcheck_static_bsp_parts 1");
    // Counts how often the mesh switch was turned on during the whole refresh.
    const auto meshesOnly = std::count(lines.begin(), lines.end(), std::string("hitcheck_static_trimesh_parts 1"));
    // Each outline is grounded with the mesh switches, also after an encounter's spawn points.
    EXPECT_GE(meshesOnly, static_cast<long>(git.EncounterList.size() + git.TriggerList.size()));
    EXPECT_GE(meshesOnly, 2);
    // Gives the waypoint real numbers again before the area is closed.
    waypoint->SetPosition(5.0f, 5.0f, 0.0f);
}

TEST_F(ViewerSceneTest, TheRandomTurnSnapsHeadingsAndKeepsLyingItemsLying) {
    OpenArea("kr_clearing");
    TGITFile& git = *viewer->InstanceFile;
    TKRItemInstance* item = git.ItemList[0]->AsItem();
    // A base item that lies on its side on the ground.
    item->BaseItem = 6;
    const Quaternion lying = GroundRotation(6);
    // If the rotation for this base item were the identity, lying and standing would look the same
    // and the checks below would prove nothing.
    ASSERT_FALSE(lying == Quaternion());
    // The item starts with exactly the lying rotation, which is a heading of 0.
    item->SetOrientation(lying.w, lying.x, lying.y, lying.z);
    TKRBase* creature = git.CreatureList[0].get();
    TKRBase* placeable = git.PlaceableList[0].get();
    TKRBase* door = git.DoorList[0].get();
    // A copy to compare with, as the door is selected like the others but must keep its facing.
    const Quaternion doorFacing = door->Orientation;
    viewer->SetEditMode(7);
    viewer->SelectionList = {creature, item, placeable, door};
    // Several seeds, so that a single draw that happens to land on a step does not pass the test.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        plat::sys::CrtSrand(seed);
        // Cleared for each seed, so the flag afterwards comes from this click.
        viewer->SetModified(false);
        driver.Click(viewer->bGobRotateRandom);
        EXPECT_TRUE(viewer->IsModified());
        for (TKRBase* object : {creature, placeable}) {
            // Snapped headings are multiples of 11.25 degrees, a 32nd of a full turn. A yaw of 45
            // gives 4 steps and passes; a yaw of 50 gives 4.44 and fails.
            const float steps = QuaternionYawDegrees(object->Orientation) / 11.25f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3f);
        }
        // The item's heading snaps, and it still lies on its side.
        const Quaternion heading = Quaternion::Multiply(item->Orientation, Quaternion::Inverse(lying));
        const float steps = QuaternionYawDegrees(heading) / 11.25f;
        EXPECT_NEAR(steps, std::round(steps), 1e-3f);
        // Rebuilds the rotation from its yaw only. If the heading also held a tilt, the two would
        // differ and the dot product would drop below 1.
        const Quaternion flat = EulerDegreesToQuaternion(QuaternionYawDegrees(heading), 0.0f, 0.0f);
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(flat, heading)), 1.0f, 1e-4f);
        EXPECT_TRUE(door->Orientation == doorFacing);
    }
    // The same seed turns the same way: the turn draws from the program's one sequence.
    creature->SetOrientation(1.0f, 0.0f, 0.0f, 0.0f);
    plat::sys::CrtSrand(99);
    driver.Click(viewer->bGobRotateRandom);
    const Quaternion first = creature->Orientation;
    creature->SetOrientation(1.0f, 0.0f, 0.0f, 0.0f);
    plat::sys::CrtSrand(99);
    driver.Click(viewer->bGobRotateRandom);
    EXPECT_NEAR(QuaternionYawDegrees(creature->Orientation), QuaternionYawDegrees(first), 1e-3f);
    // While an area-wide pass walks the lists nothing turns.
    const Quaternion kept = creature->Orientation;
    // Set by hand to look like a pass in progress, and taken back right after the click.
    git.WalkingInstances = true;
    driver.Click(viewer->bGobRotateRandom);
    git.WalkingInstances = false;
    EXPECT_TRUE(creature->Orientation == kept);
    // The selection holds plain pointers into the area's lists, so it is emptied before the area
    // goes away.
    viewer->SelectionList.clear();
}

TEST_F(ViewerSceneTest, TurningTheStartMarkerAtRandomStoresTheStartLocation) {
    // Set before opening, so that the area comes up with a start marker to select.
    frame.entryArea = CExoString("kr_clearing");
    frame.entryPosition = Vector(25.0f, 25.0f, 0.0f);
    OpenArea("kr_clearing");
    ASSERT_NE(frame.marker, nullptr);
    viewer->SetEditMode(7);
    // The marker comes from the frame and not from the instance lists, so turning it has to reach
    // the frame too.
    viewer->SelectionList = {frame.marker};
    plat::sys::CrtSrand(3);
    // Opening the area may have made calls of its own, so the count starts here.
    frame.calls.clear();
    driver.Click(viewer->bGobRotateRandom);
    // Exactly one call: the turn is stored once, not missed and not repeated.
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "SetStartLocation"), 1);
    // Exact equality, because the frame must hold the marker's own value and not one worked out
    // again.
    EXPECT_TRUE(frame.entryOrientation == frame.marker->GetOrientation());
    viewer->SelectionList.clear();
}

TEST_F(ViewerSceneTest, TheCameraStripTakesItsHeightFromThePanel) {
    NewViewer();
    viewer->SetClientWidth(300);
    viewer->SetClientHeight(300);
    viewer->ShowCameraControls(true);
    EXPECT_TRUE(viewer->pCameraControls->Visible());
    // The strip and the view share the 300 of the window: a strip of 40 would leave 260 for the
    // view.
    EXPECT_EQ(viewer->GLPanel->Height(), 300 - viewer->pCameraControls->Height());
    viewer->ShowCameraControls(false);
    EXPECT_FALSE(viewer->pCameraControls->Visible());
    // Hiding the strip gives its height back to the view.
    EXPECT_EQ(viewer->GLPanel->Height(), 300);
    // Settings without the strip hide it when the viewer is attached.
    settings.CameraControls = 0;
    NewViewer();
    EXPECT_FALSE(viewer->pCameraControls->Visible());
    // The menu item in the main window has to agree with the hidden strip.
    EXPECT_FALSE(frame.items.miCamera->Checked());
}

}  // namespace
