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

}  // namespace
