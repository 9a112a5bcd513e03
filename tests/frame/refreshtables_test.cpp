// Refresh (F5) with an area open reads the rule tables again from the files as they stand: a
// copy of appearance put into the override folder behind the editor's back, changed there and
// taken out again, each time followed by F5, while the area stays open and its objects keep
// standing in the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "areaframefixture.h"
#include "exobase/c2da.h"
#include "objects/gitfile.h"
#include "objects/ruletables.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;

int AppearanceRowCount() {
    return g_pTwoDimArrays && g_pTwoDimArrays->AppearanceTable ? g_pTwoDimArrays->AppearanceTable->m_nNumRows : -1;
}

CExoString AppearanceLabel(int row) {
    CExoString label;
    ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString("LABEL"), label);
    return label;
}

// The game's appearance has 7 rows; this copy has `rows`, every one labelled `label`.
void WriteAppearanceCopy(const std::string& folder, int rows, const char* label) {
    std::string text = "2DA V2.0\n\n  LABEL STRING_REF RACE MODELTYPE ENVMAP MOVERATE SIZECATEGORY PORTRAIT "
                       "HELMET_SCALE_M HELMET_SCALE_F WEAPONSCALE WING_TAIL_SCALE\n";
    for (int row = 0; row < rows; ++row)
        text += std::to_string(row) + " " + label + " **** H P default NORM 3 **** 1.0 1.0 1.0 1.0\n";
    std::ofstream(folder + "/appearance.2da", std::ios::binary | std::ios::trunc) << text;
}

class RefreshTablesTest : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    // F5 as a person presses it over the main window; the view's own refresh runs with it.
    void PressRefresh() {
        const int before = viewer->RefreshCount;
        driver.Key(frame, VK_F5);
        ASSERT_EQ(viewer->RefreshCount, before + 1) << "F5 did not reach the view's Refresh";
    }
    size_t PlacedObjects() const {
        const TGITFile* file = viewer->GetInstanceFile();
        return file->CreatureList.size() + file->PlaceableList.size() + file->DoorList.size();
    }
};

TEST_F(RefreshTablesTest, F5ReadsTheOverrideFolderAsItStandsWithTheAreaOpen) {
    ASSERT_EQ(AppearanceRowCount(), 7);
    const size_t placed = PlacedObjects();
    ASSERT_GT(placed, 0u);
    const std::string folder = user + "/override";
    fs::create_directories(folder);

    WriteAppearanceCopy(folder, 9, "Added");
    PressRefresh();
    EXPECT_EQ(AppearanceRowCount(), 9) << "the override folder's new file is not read";
    EXPECT_EQ(std::string(AppearanceLabel(8).Text()), "Added");

    // Same name, other contents: the file written since its last read is read again.
    WriteAppearanceCopy(folder, 10, "Changed");
    PressRefresh();
    EXPECT_EQ(AppearanceRowCount(), 10) << "the changed file is not read again";
    EXPECT_EQ(std::string(AppearanceLabel(9).Text()), "Changed");

    fs::remove(folder + "/appearance.2da");
    PressRefresh();
    EXPECT_EQ(AppearanceRowCount(), 7) << "the removed file is still read";

    // The area stayed open through it, its objects in the scene and drawn.
    EXPECT_EQ(frame->AreaViewer, viewer);
    EXPECT_EQ(PlacedObjects(), placed);
    for (const auto& creature : viewer->GetInstanceFile()->CreatureList) EXPECT_NE(creature->SceneObject, nullptr);
    viewer->FormPaint(nullptr);
    driver.ProcessMessages();
}

}  // namespace
