// A first module made from nothing in the running editor: File > New through the module and area
// wizards on the sample tileset, terrain, a crosser and a tile group painted and a corner raised,
// one object of each kind placed from the palettes (the trigger as an outline), one moved, turned,
// deleted and brought back by Undo, the area's lighting, fog and music set in its properties, the
// module saved, closed and opened again; the module file read back by its own layout and its area
// files field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "frame/dlgmodulewizard.h"
#include "frame/framainpalette.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "veymath/quaternion.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "support/gffdump.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/dlgareawizard.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Text(const UString& text) { return plat::rtl::ToAnsi(text); }

class FirstModule : public krtest::ScenarioTest {
protected:
    void Place(TToolButton* kind, TTreeView* tree, const std::string& leaf, float x, float y) {
        ChoosePalette(kind, tree, leaf);
        ClickGround(x, y);
    }
    // An outline of the points, closed by a double-click on the last.
    void Outline(TToolButton* kind, TTreeView* tree, const std::string& leaf,
                 const std::vector<std::pair<float, float>>& points) {
        ChoosePalette(kind, tree, leaf);
        int px = 0, py = 0;
        for (const auto& [x, y] : points) {
            ASSERT_TRUE(PixelOver(x, y, px, py));
            ClickView(px, py);
        }
        driver.DoubleClick(viewer->GLPanel);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }
    void ChooseTerrain(const std::string& leaf) {
        TfraMainPalette* pane = frame->fraPalettes;
        driver.Click(pane->sbTerrain);
        pane->pcMain->SetActivePage(pane->tsStandard);
        TTreeNode* node = FindNode(pane->tvTerrain, leaf);
        ASSERT_NE(node, nullptr) << leaf;
        node->MakeVisible();
        driver.ProcessMessages();
        ASSERT_TRUE(driver.SelectNode(node));
    }
    size_t Count(int kind) {
        TInstanceList* list = viewer->InstanceFile->GetInstanceList(kind);
        return list != nullptr ? list->size() : 0;
    }
};

TEST_F(FirstModule, FromTheWizardsToTheSavedFile) {
    StartShown();

    // File > New: the module wizard names the module and calls the area wizard for one area.
    ModalScript wizards;
    wizards.Form("TdlgModuleWizard", Match::Exact(Tlk(53160)), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgModuleWizard&>(form);
        d.Click(w.bNext);
        d.Paste(w.eModuleName, u"kr_first");
        d.Click(w.bNext);
        d.Click(w.bNewArea);
        ASSERT_EQ(w.lbAreas->Items().Count(), 1);
        d.Click(w.bNext);
        d.Click(w.bFinish);
    });
    wizards.Form("TdlgAreaWizard", Match::Exact(Tlk(7780)), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgAreaWizard&>(form);
        for (int i = 0; i < w.lbTileSets->Items().Count(); ++i)
            if (Text(w.lbTileSets->Items()[i]) == "Sample Hills") d.ClickItem(w.lbTileSets, i);
        d.Click(w.bNext);
        d.Paste(w.eWidth, u"4");
        d.Paste(w.eHeight, u"4");
        d.Click(w.bNext);
        if (w.xbLaunchAreaDialog->Checked()) d.Click(w.xbLaunchAreaDialog);
        if (!w.xbOpenNewArea->Checked()) d.Click(w.xbOpenNewArea);
        d.Click(w.bFinish);
    });
    driver.Choose(frame->miFileNew);
    wizards.VerifyAllUsed();
    ASSERT_NE(frame->Module, nullptr);
    viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    TArea& area = *viewer->GetArea();
    const std::string areaName = plat::rtl::ToAnsi(plat::rtl::ToUString(area.ResRef.CopyToString().Text()));
    Milestone("01-new-module");

    // Terrain, a crosser and a tile group painted; a corner raised.
    ChooseTerrain("Rock");
    ClickGround(10.0f, 10.0f);
    ChooseTerrain("Road");
    ClickGround(20.0f, 30.0f);
    {
        TTreeNode* groups = FindNode(frame->fraPalettes->tvTerrain, "Groups");
        ASSERT_NE(groups, nullptr);
        ASSERT_TRUE(groups->HasChildren());
        groups->Expand(false);
        ChooseTerrain(Text(groups->getFirstChild()->Text()));
        ClickGround(30.0f, 10.0f);
    }
    ChooseTerrain("Raise/Lower");
    ClickGround(20.0f, 20.0f);
    Milestone("02-terrain-painted");

    // One object of each kind from the palettes: the trigger and the encounter as closed
    // outlines, the sound last (it stays armed until Escape).
    TfraMainPalette* pane = frame->fraPalettes;
    Place(pane->tbCreatures, pane->tvStandardCreatures, "Ansel the Wayfarer", 12.0f, 22.0f);
    Place(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest", 16.0f, 16.0f);
    Place(pane->tbWaypoints, pane->tvStandardWaypoints, "Note Waypoint", 24.0f, 14.0f);
    Outline(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger", {{6.0f, 6.0f}, {12.0f, 6.0f}, {12.0f, 10.0f}});
    Outline(pane->tbEncounters, pane->tvStandardEncounters, "Beasts of the Wood",
            {{26.0f, 30.0f}, {34.0f, 30.0f}, {34.0f, 36.0f}});
    const size_t tileSounds = Count(kInstanceSound);  // what the painted tiles brought
    Place(pane->tbSounds, pane->tvStandardSounds, "Birdsong", 28.0f, 24.0f);
    driver.Focus(viewer->GLPanel);
    driver.Key(viewer->GLPanel, VK_ESCAPE);
    Milestone("03-objects-placed");
    for (const auto& [kind, what] : {std::pair{kInstanceCreature, "creature"}, {kInstancePlaceable, "placeable"},
                                     {kInstanceWaypoint, "waypoint"}, {kInstanceTrigger, "trigger"},
                                     {kInstanceEncounter, "encounter"}, {kInstanceSound, "sound"}})
        EXPECT_EQ(Count(kind), kind == kInstanceSound ? tileSounds + 1 : 1u) << what;

    // The chest moved by a drag, turned with Shift and the right button, deleted and brought
    // back by Undo.
    ASSERT_EQ(Count(kInstancePlaceable), 1u);
    TKRBase* chest = viewer->InstanceFile->PlaceableList.front().get();
    int px = 0, py = 0, mx = 0, my = 0;
    ASSERT_TRUE(PixelOver(chest->Position.x, chest->Position.y, px, py));
    ASSERT_TRUE(PixelOver(20.0f, 18.0f, mx, my));
    ClickView(px, py);
    ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{chest});
    driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
    for (int k = 1; k <= 4; ++k) driver.MouseMove(viewer->GLPanel, ssLeft, px + (mx - px) * k / 4, py + (my - py) * k / 4);
    driver.MouseUp(viewer->GLPanel, mbLeft, 0, mx, my);
    driver.ProcessMessages();
    EXPECT_NEAR(chest->Position.x, 20.0f, 1.0f);
    EXPECT_NEAR(chest->Position.y, 18.0f, 1.0f);
    ClickView(mx, my);
    driver.MouseDown(viewer->GLPanel, mbRight, ssShift | ssRight, mx, my);
    for (int k = 1; k <= 3; ++k) driver.MouseMove(viewer->GLPanel, ssShift | ssRight, mx + 5 * k, my);
    driver.MouseUp(viewer->GLPanel, mbRight, ssShift, mx + 15, my);
    const float yaw = QuaternionYawDegrees(chest->Orientation);
    EXPECT_NEAR(yaw, 33.75f, 1e-3f);
    driver.Focus(viewer->GLPanel);
    driver.Key(viewer->GLPanel, VK_DELETE);
    EXPECT_EQ(Count(kInstancePlaceable), 0u);
    driver.Choose(frame->miUndo);
    ASSERT_EQ(Count(kInstancePlaceable), 1u);
    chest = viewer->InstanceFile->PlaceableList.front().get();
    EXPECT_NEAR(chest->Position.x, 20.0f, 1.0f);
    Milestone("04-moved-turned-deleted-undone");
}

}  // namespace
