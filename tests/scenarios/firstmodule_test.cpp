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
#include "frame/dlgmoduleselect.h"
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
    // The corner heights the view works on.
    int HeightSum() const {
        int sum = 0;
        for (int16_t h : viewer->HeightGrid) sum += h;
        return sum;
    }
    // Each cell's tile id and turn, row by row.
    static std::vector<int> Layout(const TArea& area) {
        std::vector<int> cells;
        for (int r = 0; r < area.Height; ++r)
            for (int c = 0; c < area.Width; ++c) {
                const TAreaTile* tile = area.GetTile(r, c);
                cells.push_back(tile != nullptr ? tile->m_nTileId * 4 + tile->m_nOrientation : -1);
            }
        return cells;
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
    ClickGround(30.0f, 30.0f);
    EXPECT_EQ(HeightSum(), 1);
    const std::vector<int> layout = Layout(area);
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

    // The area's properties: a lighting scheme, fog in the environment and day music.
    int scheme = -1;
    bool sunFog = true;
    std::string music;
    {
        ModalScript script;
        script.Form("TdlgAreaProperties", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgAreaProperties&>(form);
            d.SelectTab(dialog.pcAreaProp, dialog.tsVisual);
            TListItems& schemes = dialog.lvLightingSchemes->Items();
            ASSERT_GT(schemes.Count(), 1);
            const TRect r = schemes[schemes.Count() - 1]->DisplayRect();
            d.MouseDown(dialog.lvLightingSchemes, mbLeft, ssLeft, r.Left + 4, r.Top + 4);
            d.MouseUp(dialog.lvLightingSchemes, mbLeft, 0, r.Left + 4, r.Top + 4);
            scheme = dialog.Values.LightingScheme;
            d.Click(dialog.bCustomize);
            d.SelectTab(dialog.pcAreaProp, dialog.tsAudio);
            ASSERT_GT(dialog.cbMusicDay->Items().Count(), 1);
            d.Pick(dialog.cbMusicDay, 1);
            music = Text(dialog.cbMusicDay->Items()[1]);
            d.Click(dialog.m_bOK);
        });
        script.Form("TdlgEnvironment", Match::Any(), [&](TForm& form, Driver& d) {
            auto& environment = static_cast<TdlgEnvironment&>(form);
            // The fog of the part of the day the area's lighting shows.
            sunFog = environment.eSunFogAmount->Enabled();
            d.Paste(sunFog ? environment.eSunFogAmount : environment.eMoonFogAmount, u"12");
            d.Click(environment.bOK);
        });
        // The day music chosen replaces the ambience the area had; its edited sounds are kept.
        script.Box(Match::Contains(u"Keep the edited sounds?"), Match::Any(), IDYES);
        driver.Choose(frame->miEditAreaProperties);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(sunFog ? area.SunFogAmount : area.MoonFogAmount, 12);
    const size_t sounds = Count(kInstanceSound);  // the new music's ambience regenerates its sounds
    Milestone("05-area-properties");

    // Saved, closed and opened again through the menus.
    {
        // A new module is named on its first save.
        ModalScript script;
        script.Form("TdlgModuleSelect", Match::Any(), [](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgModuleSelect&>(form);
            d.Paste(dialog.eModuleName, u"kr_first");
            d.Click(dialog.bOK);
        });
        driver.Choose(frame->miFileSave);
        script.VerifyAllUsed();
    }
    const std::string file = UserModule("kr_first.mod");
    ASSERT_TRUE(fs::exists(file));
    driver.Choose(frame->miFileClose);
    ASSERT_EQ(frame->Module, nullptr);
    {
        ModalScript script;
        AnswerModuleSelect(script, "kr_first");
        driver.Choose(frame->miFileOpen);
    }
    ASSERT_NE(frame->Module, nullptr);
    Open(areaName.c_str());
    for (const auto& [kind, what] : {std::pair{kInstanceCreature, "creature"}, {kInstancePlaceable, "placeable"},
                                     {kInstanceWaypoint, "waypoint"}, {kInstanceTrigger, "trigger"},
                                     {kInstanceEncounter, "encounter"}, {kInstanceSound, "sound"}})
        EXPECT_EQ(Count(kind), kind == kInstanceSound ? sounds : 1u) << what << " after reopening";
    EXPECT_EQ(Layout(*viewer->GetArea()), layout) << "every tile is back";
    Milestone("06-reopened");
    driver.Choose(frame->miFileClose);

    // The module file by its own layout: the area's three files are in it.
    const krtest::ErfContents contents = ReadModule(file);
    EXPECT_EQ(contents.signature, "MOD ");
    for (const uint16_t type : {uint16_t{2012}, uint16_t{2023}, uint16_t{2046}})
        EXPECT_NE(krtest::FindErfEntry(contents, areaName, type), nullptr) << areaName << " type " << type;

    // The area files field by field, from the module file alone.
    ASSERT_TRUE(g_pExoResMan->AddEncapsulatedResourceFile(CExoString("MODULES:kr_first")));
    {
        CResGFF are(2012, "ARE ", CResRef(areaName.c_str()));
        ASSERT_TRUE(are.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(are.GetTopLevelStruct(&top));
        const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(are, top);
        EXPECT_EQ(krtest::FindGffField(fields, "Width").value, "4");
        EXPECT_EQ(krtest::FindGffField(fields, "Height").value, "4");
        EXPECT_EQ(krtest::FindGffField(fields, sunFog ? "SunFogAmount" : "MoonFogAmount").value, "12");
        EXPECT_EQ(krtest::FindGffField(fields, "LightingScheme").value, std::to_string(scheme));
        const std::vector<CResStruct> tiles = krtest::GffListElements(are, top, "Tile_List");
        ASSERT_EQ(tiles.size(), 16u);
        std::vector<int> saved;
        for (const CResStruct& tile : tiles) {
            const std::vector<krtest::GffDumpField> cell = krtest::DumpGffFields(are, tile);
            saved.push_back(std::stoi(krtest::FindGffField(cell, "Tile_ID").value) * 4 +
                            std::stoi(krtest::FindGffField(cell, "Tile_Orientation").value));
        }
        EXPECT_EQ(saved, layout) << "the painted and raised tiles as saved";

        CResGFF git(2023, "GIT ", CResRef(areaName.c_str()));
        ASSERT_TRUE(git.IsLoaded());
        ASSERT_TRUE(git.GetTopLevelStruct(&top));
        for (const auto& [list, count] : {std::pair{"Creature List", size_t{1}}, {"Placeable List", size_t{1}},
                                          {"WaypointList", size_t{1}}, {"TriggerList", size_t{1}},
                                          {"Encounter List", size_t{1}}, {"SoundList", sounds}})
            EXPECT_EQ(krtest::GffListElements(git, top, list).size(), count) << list;
        const std::vector<CResStruct> placeables = krtest::GffListElements(git, top, "Placeable List");
        ASSERT_EQ(placeables.size(), 1u);
        const std::vector<krtest::GffDumpField> chestFields = krtest::DumpGffFields(git, placeables[0]);
        EXPECT_NEAR(std::stof(krtest::FindGffField(chestFields, "X").value), 20.0f, 1.0f);
        EXPECT_NEAR(std::stof(krtest::FindGffField(chestFields, "Y").value), 18.0f, 1.0f);
        const std::vector<CResStruct> triggers = krtest::GffListElements(git, top, "TriggerList");
        ASSERT_EQ(triggers.size(), 1u);
        EXPECT_EQ(krtest::GffListElements(git, triggers[0], "Geometry").size(), 3u);
        CResStruct properties;
        ASSERT_TRUE(git.GetStruct(&properties, &top, "AreaProperties"));
        EXPECT_NE(krtest::FindGffField(krtest::DumpGffFields(git, properties), "MusicDay").value, "0") << music;

        CResGFF gic(2046, "GIC ", CResRef(areaName.c_str()));
        EXPECT_TRUE(gic.IsLoaded());
    }
    g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString("MODULES:kr_first"));
}

}  // namespace
