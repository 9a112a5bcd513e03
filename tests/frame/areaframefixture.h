// The main window with the user's copy of the sample module open on one of its areas: the
// fixture of the tests that edit an area, or what stands in it, in the running editor.
#pragma once
#include <string>

#include "modulefixture.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"

class TfrmViewerArea;

namespace krtest {

class AreaFrameTest : public ModuleFrameTest {
protected:
    // Starts and shows the main window, opens the sample module and the area.
    void StartOnSampleArea(const char* area);
    // Opens the area in place of the current one, whose changes are let go.
    void Open(const char* area);
    // Lets the open areas' and the module's changes go, so that shutdown asks nothing.
    void TearDown() override;
    // A pixel of the view whose ground point lies within a unit of the world point.
    bool PixelOver(float x, float y, int& px, int& py);
    static plat::ui::TTreeNode* FindNode(plat::ui::TTreeView* tree, const std::string& caption);
    // Shows the palette of the button and chooses its leaf, which arms the view for placing.
    void Choose(plat::ui::TToolButton* button, plat::ui::TTreeView* tree, const std::string& leaf);
    // Terrain mode with the leaf of the terrain tree chosen.
    void ChooseTerrain(const std::string& leaf);

    TfrmViewerArea* viewer = nullptr;
};

}  // namespace krtest
