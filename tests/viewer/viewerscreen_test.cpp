// The area viewer on the sample area as the display server shows it, saved for a person to
// look at (AreaViewerUnderXvfb runs this under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>

#include "plat/testkit/displaygrab.h"
#include "services/krtoptions.h"
#include "viewerfixture.h"

namespace {

class AreaViewerScreen : public krtest::ViewerTest {};

TEST_F(AreaViewerScreen, SavesTheSampleArea) {
    if (!std::getenv("KRT_AREAVIEWER_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    frame.entryArea = CExoString("kr_clearing");
    frame.entryPosition = Vector(25.0f, 25.0f, 0.0f);
    NewViewer();
    viewer->SetClientWidth(800);
    viewer->SetClientHeight(600);
    ASSERT_TRUE(plat::testkit::WaitForExposed(viewer));
    ASSERT_TRUE(viewer->OpenFile(CExoString(AreaFile("kr_clearing").c_str())));
    viewer->FormResize(viewer);
    viewer->SetEditMode(7);
    viewer->SelectionList.push_back(viewer->InstanceFile->PlaceableList[0].get());
    for (int i = 0; i < 3; ++i) {
        viewer->FormPaint(viewer);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(viewer);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_AREAVIEWER_SCREENSHOT));
    viewer->SelectionList.clear();
}

// Orbited and zoomed from the keypad, fog and grid switched through the main window's items,
// with the camera strip under the view.
TEST_F(AreaViewerScreen, SavesTheFoggedAreaDrivenFromTheKeypad) {
    if (!std::getenv("KRT_AREAVIEWER_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    TKRTOptions settings;
    settings.ShowFog = 0;
    settings.DisplayGrid = 0;
    settings.CameraControls = 1;
    KRTOptions = &settings;
    NewViewer();
    viewer->SetClientWidth(800);
    viewer->SetClientHeight(600);
    ASSERT_TRUE(plat::testkit::WaitForExposed(viewer));
    ASSERT_TRUE(viewer->OpenFile(CExoString(AreaFile("kr_clearing").c_str())));
    viewer->FormResize(viewer);
    ASSERT_TRUE(viewer->pCameraControls->Visible());
    // A pale blue sun fog that thins out towards the clip distance.
    viewer->Area->IsNight = 0;
    viewer->Area->SunFogAmount = 6;
    viewer->Area->SunFogColor = 0x00E0C0A0;
    viewer->Area->FogClipDist = 80.0f;
    driver.Focus(viewer->GLPanel);
    for (int i = 0; i < 15; ++i) driver.Key(viewer->GLPanel, 99);  // towards the horizon
    for (int i = 0; i < 10; ++i) driver.Key(viewer->GLPanel, 103);  // yaw
    for (int i = 0; i < 4; ++i) driver.Key(viewer->GLPanel, 107);   // zoom in
    EXPECT_FLOAT_EQ(viewer->CameraPitch, 45.0f);
    EXPECT_FLOAT_EQ(viewer->CameraYaw, 30.0f);
    EXPECT_LT(viewer->CameraDistance, 50.0f);
    frame.items.miFog->Click();
    frame.items.miDisplayGrid->Click();
    EXPECT_EQ(settings.ShowFog, 1);
    EXPECT_EQ(settings.DisplayGrid, 1);
    for (int i = 0; i < 3; ++i) {
        viewer->FormPaint(viewer);
        driver.ProcessMessages();
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(viewer);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_AREAVIEWER_FOG_SCREENSHOT));
    CloseViewer();
    KRTOptions = nullptr;
}

}  // namespace
