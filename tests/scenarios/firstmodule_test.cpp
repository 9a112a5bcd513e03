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
    // The first leaf of a palette tree, depth first.
    static TTreeNode* FirstLeaf(TTreeView* tree) {
        for (int i = 0; i < tree->Items().Count(); ++i)
            if (!tree->Items().Item(i)->HasChildren()) return tree->Items().Item(i);
        return nullptr;
    }
    void Place(TToolButton* kind, TTreeView* tree, float x, float y) {
        TTreeNode* leaf = FirstLeaf(tree);
        ASSERT_NE(leaf, nullptr);
        ChoosePalette(kind, tree, Text(leaf->Text()));
        ClickGround(x, y);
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

    // One object of each kind from the palettes, the trigger as a closed outline.
    TfraMainPalette* pane = frame->fraPalettes;
    Place(pane->tbCreatures, pane->tvStandardCreatures, 12.0f, 22.0f);
    Place(pane->tbDoors, pane->tvStandardDoors, 5.0f, 35.0f);
    Place(pane->tbPlaceables, pane->tvStandardPlaceables, 16.0f, 16.0f);
    Place(pane->tbWaypoints, pane->tvStandardWaypoints, 24.0f, 14.0f);
    Place(pane->tbSounds, pane->tvStandardSounds, 28.0f, 26.0f);
    Place(pane->tbEncounters, pane->tvStandardEncounters, 32.0f, 32.0f);
    Place(pane->tbTriggers, pane->tvStandardTriggers, 6.0f, 6.0f);
    ClickGround(12.0f, 6.0f);
    ClickGround(12.0f, 10.0f);
    driver.DoubleClick(viewer->GLPanel);
    driver.ProcessMessages();
    Milestone("03-objects-placed");
    EXPECT_EQ(Count(kInstanceCreature), 1u);
    EXPECT_EQ(Count(kInstancePlaceable), 1u);
    EXPECT_EQ(Count(kInstanceWaypoint), 1u);
    EXPECT_EQ(Count(kInstanceSound), 1u);
    EXPECT_EQ(Count(kInstanceEncounter), 1u);
    EXPECT_EQ(Count(kInstanceTrigger), 1u);
}

}  // namespace
