// The module's start location in the running editor: its marker in the entry area, the command
// that brings the camera to it, and the palette tool that paints it.
#include <gtest/gtest.h>

#include <cmath>

#include "areaframefixture.h"
#include "frame/framainpalette.h"
#include "frame/frame.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/startposition.h"
#include "plat/ui/stdctrls.h"
#include "viewer/viewerarea.h"

// After the program's headers: Qt's keyword macros would clash with their names.
#include <QApplication>
#include <QFontMetrics>

using namespace krtest;

namespace {

class StartLocationInArea : public AreaFrameTest {};

TEST_F(StartLocationInArea, TheMarkerStandsWhereTheModuleInformationPutsItAndTheCameraGoesThere) {
    StartOnSampleArea("kr_clearing");
    ASSERT_NE(viewer, nullptr);
    const TIFO& info = *frame->Module->ModuleInfo;
    ASSERT_EQ(info.EntryX, 15.0f);
    ASSERT_EQ(info.EntryY, 15.0f);
    TKRStartPositionInstance* marker = frame->StartLocationMarker;
    ASSERT_NE(marker, nullptr);
    // Seen from the camera above the area, the marker covers more than a speck of ground.
    EXPECT_GE(marker->BoundsMax.x - marker->BoundsMin.x, 1.0f);
    EXPECT_GE(marker->BoundsMax.y - marker->BoundsMin.y, 1.0f);
    EXPECT_TRUE(frame->actFindStart->Execute());
    EXPECT_EQ(viewer->CameraLookAt.x, 15.0f);
    EXPECT_EQ(viewer->CameraLookAt.y, 15.0f);
}

TEST_F(StartLocationInArea, ThePaletteToolsSayWhatTheyPaint) {
    StartOnSampleArea("kr_clearing");
    TfraMainPalette& pane = *frame->fraPalettes;
    struct Case {
        plat::ui::TSpeedButton* tool;
        const char16_t* caption;
        uint32_t tipStrRef;
    };
    const Case cases[] = {{pane.sbStartLocation, u"Paint Start Location", 67691}, {pane.sbTerrain, u"Paint Terrain", 67690}};
    const QFontMetrics metrics(QApplication::font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool->Name());
        EXPECT_EQ(c.tool->Caption(), c.caption);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdU16String(c.caption)), c.tool->Width() - 4) << "clipped";
        const plat::ui::UString hint = c.tool->Hint();
        EXPECT_EQ(hint.substr(0, hint.find(u'|')), Tlk(c.tipStrRef));
        EXPECT_TRUE(c.tool->ShowHint());
    }
    // The two tools side by side, clear of the kind buttons below them.
    EXPECT_LE(pane.sbStartLocation->Left() + pane.sbStartLocation->Width(), pane.sbTerrain->Left());
    EXPECT_LE(pane.sbTerrain->Top() + pane.sbTerrain->Height(), pane.tbPaletteSwitcher->Top());
    EXPECT_LE(pane.sbTerrain->Left() + pane.sbTerrain->Width(), pane.Width());
}

}  // namespace
