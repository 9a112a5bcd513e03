/*
 * Drives the running main window for tests that edit an area: the frame is started, sized and
 * shown, the sample module opened and an area selected, and the viewer this yields is kept in a
 * shared field. PixelOver works through that viewer, so an area must be open first. The palette
 * helpers click a mode button before they look for a tree node.
 */
#include "areaframefixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/framainpalette.h"
#include "plat/rtl/sysutils.h"
#include "viewer/viewerarea.h"

namespace krtest {

void AreaFrameTest::StartOnSampleArea(const char* area) {
    StartFrame();
    frame->SetClientWidth(1100);
    frame->SetClientHeight(760);
    frame->Show();
    driver.ProcessMessages();
    OpenSampleModule(UserModule("kr_sample.mod"));
    Open(area);
}

void AreaFrameTest::Open(const char* area) {
    for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
    // A failed ASSERT leaves only this helper: the calling test runs on, and `viewer` keeps its
    // earlier value.
    ASSERT_TRUE(frame->SelectArea(CExoString(area))) << area;
    viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    driver.ProcessMessages();
}

void AreaFrameTest::TearDown() {
    if (frame != nullptr) {
        for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
        frame->Modified = 0;
    }
    ModuleFrameTest::TearDown();
}

bool AreaFrameTest::PixelOver(float x, float y, int& px, int& py) {
    const int saved = viewer->EditMode;
    viewer->EditMode = 10;  // the ground only
    const int width = viewer->GLPanel->ClientWidth(), height = viewer->GLPanel->ClientHeight();
    // Starting at 1 makes the strict comparison reject any pixel a full unit or more away. With
    // 0.6 and later 0.4 the second wins. If none qualifies, px and py stay as they were.
    float best = 1.0f;
    bool found = false;
    for (int j = 0; j < height; j += 3)
        for (int i = 0; i < width; i += 3) {
            viewer->UpdateGroundPoint(i, j);
            const float d = std::hypot(viewer->GroundPoint.x - x, viewer->GroundPoint.y - y);
            if (d < best) best = d, px = i, py = j, found = true;
        }
    viewer->EditMode = saved;
    return found;
}

plat::ui::TTreeNode* AreaFrameTest::FindNode(plat::ui::TTreeView* tree, const std::string& caption) {
    // The first match in item order wins, so a later node with the same caption is not reached.
    for (int i = 0; i < tree->Items().Count(); ++i)
        if (plat::rtl::ToAnsi(tree->Items().Item(i)->Text()) == caption) return tree->Items().Item(i);
    return nullptr;
}

void AreaFrameTest::Choose(plat::ui::TToolButton* button, plat::ui::TTreeView* tree, const std::string& leaf) {
    TfraMainPalette* pane = frame->fraPalettes;
    driver.Click(button);
    pane->pcMain->SetActivePage(pane->tsStandard);
    plat::ui::TTreeNode* node = FindNode(tree, leaf);
    ASSERT_NE(node, nullptr) << leaf;
    node->MakeVisible();
    driver.ProcessMessages();
    ASSERT_TRUE(driver.SelectNode(node));
}

void AreaFrameTest::ChooseTerrain(const std::string& leaf) {
    TfraMainPalette* pane = frame->fraPalettes;
    driver.Click(pane->sbTerrain);
    pane->pcMain->SetActivePage(pane->tsStandard);
    plat::ui::TTreeNode* node = FindNode(pane->tvTerrain, leaf);
    ASSERT_NE(node, nullptr) << leaf;
    node->MakeVisible();
    driver.ProcessMessages();
    ASSERT_TRUE(driver.SelectNode(node));
}

}  // namespace krtest
