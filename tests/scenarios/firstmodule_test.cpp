// A first module made from nothing in the running editor: File > New through the module and area
// wizards on the sample tileset, terrain, a crosser and a tile group painted and a corner raised,
// one object of each kind placed from the palettes (the trigger and the encounter as outlines, the
// door on a tile's door hook), two items put into the chest through its popup's inventory editor
// and a spawn point into the encounter through its popup, the chest moved, turned, deleted and
// brought back by Undo, the area's lighting, fog and music set in its properties, the module
// saved, closed and opened again; the module file read back by its own layout and its area files
// field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "frame/framainpalette.h"
#include "item/dlginventory.h"
#include "item/itemtexts.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "veymath/quaternion.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "support/gffdump.h"
#include "viewer/dlgareaproperties.h"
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
    // The area's corner heights together.
    static int HeightSum(const TArea& area) {
        int sum = 0;
        for (int16_t h : area.m_lHeightGrid) sum += h;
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
    // The wheel draws the camera back until the whole area is in sight.
    void SeeWholeArea() {
        for (int notch = 0; notch < 6; ++notch) driver.Wheel(viewer->GLPanel, -120, 0, 200, 200);
        driver.ProcessMessages();
    }
    // A right click at the pixel; the object popup is answered with the entry of that name.
    void PopupChoose(int px, int py, const std::string& entry, const std::function<void(ModalScript&)>& more) {
        ModalScript script;
        script.Popup("pmViewerArea", entry);
        more(script);
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, px, py);
        driver.ProcessMessages();
        script.VerifyAllUsed();
    }
    // A blueprint of the inventory editor's standard item palette dragged into the backpack grid.
    static void DragIntoBackpack(Driver& d, TdlgInventory& dialog, const std::string& caption, TPoint at) {
        dialog.pcPalettes->SetActivePage(dialog.tsStandardPalette);
        TTreeNode* node = nullptr;
        for (TTreeNode* n = dialog.tvItems->Items().GetFirstNode(); n != nullptr && node == nullptr; n = n->GetNext())
            if (ItemAnsi(n->Text()) == caption) node = n;
        ASSERT_NE(node, nullptr) << caption;
        node->MakeVisible();
        const TRect row = dialog.tvItems->NodeRect(node);
        d.Drag(dialog.tvItems, {row.Left + 30, (row.Top + row.Bottom) / 2}, dialog.dgBackpack, at);
    }
    // The first painted cell whose tile has a door hook, with the hook's place in the world.
    bool FirstDoorHook(TTileDoorHook& hook, Vector& centre) const {
        const TArea& area = *viewer->GetArea();
        for (int r = 0; r < area.Height; ++r)
            for (int c = 0; c < area.Width; ++c) {
                const TAreaTile* tile = area.GetTile(r, c);
                if (tile == nullptr || tile->m_pTileSetTile == nullptr || tile->m_pTileSetTile->m_lDoors.empty()) continue;
                centre = Vector(c * 10.0f + 5.0f, r * 10.0f + 5.0f, 0.0f);
                hook = viewer->TileDoorHookAt(centre);
                if (hook.Door != nullptr) return true;
            }
        return false;
    }
    static std::vector<std::string> ItemResRefs(CResGFF& gff, const CResStruct& owner) {
        std::vector<std::string> names;
        for (const CResStruct& item : krtest::GffListElements(gff, owner, "ItemList"))
            names.push_back(krtest::FindGffField(krtest::DumpGffFields(gff, item), "TemplateResRef").value);
        return names;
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
    AnswerNewModuleWizards(wizards, u"kr_first", 6, 6, true);
    driver.Choose(frame->miFileNew);
    wizards.VerifyAllUsed();
    ASSERT_NE(frame->Module, nullptr);
    viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    TArea& area = *viewer->GetArea();
    const std::string areaName = plat::rtl::ToAnsi(plat::rtl::ToUString(area.ResRef.CopyToString().Text()));
    SeeWholeArea();
    Milestone("01-new-module");

    // Terrain, a crosser and a tile group painted; a corner raised. The rim is the tileset's
    // rock, so each goes where the grass inside leaves it room: rock at a corner, the road
    // across the edge between two cells, the pond's 2 x 2 from the cell clicked, the corner
    // raised among four grass cells.
    const std::vector<int> start = Layout(area);
    ChooseTerrain("Rock");
    ClickGround(10.0f, 10.0f);
    ChooseTerrain("Road");
    ClickGround(20.0f, 25.0f);
    {
        TTreeNode* groups = FindNode(frame->fraPalettes->tvTerrain, "Groups");
        ASSERT_NE(groups, nullptr);
        ASSERT_TRUE(groups->HasChildren());
        groups->Expand(false);
        ChooseTerrain(Text(groups->getFirstChild()->Text()));
        ClickGround(35.0f, 35.0f);
    }
    ChooseTerrain("Raise/Lower");
    ClickGround(40.0f, 20.0f);
    EXPECT_EQ(HeightSum(area), 1) << "the raised corner";
    const std::vector<int> layout = Layout(area);
    const auto tileAt = [&](int row, int column) { return layout[static_cast<size_t>(row * 6 + column)] / 4; };
    EXPECT_NE(layout[7], start[7]) << "the rock corner changed the cell beside it";
    for (const auto& [row, column, tiles, what] :
         {std::tuple{2, 1, std::vector<int>{13}, "road"}, {2, 2, {13}, "road"}, {3, 3, {9, 10, 11, 12}, "pond"},
          {3, 4, {9, 10, 11, 12}, "pond"}, {4, 3, {9, 10, 11, 12}, "pond"}, {4, 4, {9, 10, 11, 12}, "pond"},
          {1, 3, {14}, "slope"}, {1, 4, {14}, "slope"}, {2, 3, {14}, "slope"}, {2, 4, {14}, "slope"}})
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), tileAt(row, column)), tiles.end())
            << what << " at row " << row << ", column " << column << ": tile " << tileAt(row, column);
    Milestone("02-terrain-painted");

    // One object of each kind from the palettes: the trigger and the encounter as closed
    // outlines, the sound last (it stays armed until Escape).
    TfraMainPalette* pane = frame->fraPalettes;
    Place(pane->tbCreatures, pane->tvStandardCreatures, "Ansel the Wayfarer", 12.0f, 22.0f);
    // The door snaps to the door hook of the tile clicked.
    TTileDoorHook hook;
    Vector centre;
    ASSERT_TRUE(FirstDoorHook(hook, centre)) << "a painted tile with a door hook";
    Place(pane->tbDoors, pane->tvStandardDoors, "Plain Door", centre.x + (hook.Position.x - centre.x) * 0.6f,
          centre.y + (hook.Position.y - centre.y) * 0.6f);
    const Vector doorAt = hook.Position;
    const float doorYaw = QuaternionYawDegrees(hook.Orientation);
    const int32_t doorType = hook.Door->m_nType;  // the hook's door type replaces the blueprint's appearance
    ASSERT_EQ(Count(kInstanceDoor), 1u);
    EXPECT_NEAR(viewer->InstanceFile->DoorList.front()->Position.x, doorAt.x, 1e-3f);
    EXPECT_NEAR(viewer->InstanceFile->DoorList.front()->Position.y, doorAt.y, 1e-3f);
    Place(pane->tbPlaceables, pane->tvStandardPlaceables, "Chest", 16.0f, 16.0f);
    Place(pane->tbWaypoints, pane->tvStandardWaypoints, "Note Waypoint", 24.0f, 14.0f);
    Outline(pane->tbTriggers, pane->tvStandardTriggers, "Generic Trigger", {{6.0f, 6.0f}, {12.0f, 6.0f}, {12.0f, 10.0f}});
    Outline(pane->tbEncounters, pane->tvStandardEncounters, "Beasts of the Wood",
            {{6.0f, 34.0f}, {16.0f, 34.0f}, {16.0f, 44.0f}});
    const size_t tileSounds = Count(kInstanceSound);  // what the painted tiles brought
    Place(pane->tbSounds, pane->tvStandardSounds, "Birdsong", 28.0f, 24.0f);
    driver.Focus(viewer->GLPanel);
    driver.Key(viewer->GLPanel, VK_ESCAPE);
    for (const auto& [kind, what] : {std::pair{kInstanceCreature, "creature"}, {kInstanceDoor, "door"},
                                     {kInstancePlaceable, "placeable"}, {kInstanceWaypoint, "waypoint"},
                                     {kInstanceTrigger, "trigger"}, {kInstanceEncounter, "encounter"},
                                     {kInstanceSound, "sound"}})
        EXPECT_EQ(Count(kind), kind == kInstanceSound ? tileSounds + 1 : 1u) << what;

    // Two items into the chest through its popup's inventory editor, dragged from the editor's
    // item palette; a spawn point in the encounter through the encounter's popup.
    ASSERT_EQ(Count(kInstancePlaceable), 1u);
    int px = 0, py = 0, mx = 0, my = 0;
    size_t chestItems = 0;  // the blueprint's own, then the two added
    {
        TKRBase* placed = viewer->InstanceFile->PlaceableList.front().get();
        ASSERT_NE(placed->AsPlaceable(), nullptr);
        chestItems = placed->AsPlaceable()->Items->size() + 2;
        ASSERT_TRUE(PixelOver(placed->Position.x, placed->Position.y, px, py));
        PopupChoose(px, py, "pmiInventoryEdit", [&](ModalScript& script) {
            script.Form("dlgInventory", Match::Any(), [&](TForm& form, Driver& d) {
                auto& dialog = static_cast<TdlgInventory&>(form);
                DragIntoBackpack(d, dialog, "Traveller's Blade", {20, 10});
                DragIntoBackpack(d, dialog, "Open Helm", {20, dialog.dgBackpack->ClientHeight() - 4});
                EXPECT_EQ(dialog.WorkContainer()->Items->size(), chestItems);
                d.Click(dialog.mbOk);
            });
        });
        EXPECT_EQ(placed->AsPlaceable()->Items->size(), chestItems);
    }
    ASSERT_EQ(Count(kInstanceEncounter), 1u);
    auto* encounter = viewer->InstanceFile->EncounterList.front()->AsEncounter();
    ASSERT_NE(encounter, nullptr);
    const size_t spawnPoints = encounter->SpawnPoints.size();
    ASSERT_TRUE(PixelOver(13.0f, 37.0f, px, py));
    PopupChoose(px, py, "pmiEncounterAddSpawnPoint", [](ModalScript&) {});
    EXPECT_EQ(encounter->SpawnPoints.size(), spawnPoints + 1);
    Milestone("03-objects-placed");

    // The chest moved by a drag, turned with Shift and the right button, deleted and brought
    // back by Undo.
    ASSERT_EQ(Count(kInstancePlaceable), 1u);
    TKRBase* chest = viewer->InstanceFile->PlaceableList.front().get();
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
    EXPECT_EQ(chest->AsPlaceable()->Items->size(), chestItems) << "Undo brings the chest back with its items";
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
        // The sounds generated for the area's ambience were not edited: OK replaces them without
        // asking whether to keep them.
        driver.Choose(frame->miEditAreaProperties);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(sunFog ? area.SunFogAmount : area.MoonFogAmount, 12);
    const size_t sounds = Count(kInstanceSound);  // the new music's ambience regenerates its sounds
    Milestone("05-area-properties");

    // Saved (a new module is named on its first save), closed and opened again through the menus.
    SaveNewModuleAs(u"kr_first");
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
    SeeWholeArea();
    for (const auto& [kind, what] : {std::pair{kInstanceCreature, "creature"}, {kInstanceDoor, "door"},
                                     {kInstancePlaceable, "placeable"}, {kInstanceWaypoint, "waypoint"},
                                     {kInstanceTrigger, "trigger"}, {kInstanceEncounter, "encounter"},
                                     {kInstanceSound, "sound"}})
        EXPECT_EQ(Count(kind), kind == kInstanceSound ? sounds : 1u) << what << " after reopening";
    if (Count(kInstancePlaceable) == 1) {
        EXPECT_EQ(viewer->InstanceFile->PlaceableList.front()->AsPlaceable()->Items->size(), chestItems);
    }
    if (Count(kInstanceEncounter) == 1) {
        EXPECT_EQ(viewer->InstanceFile->EncounterList.front()->AsEncounter()->SpawnPoints.size(), spawnPoints + 1);
    }
    EXPECT_EQ(Layout(*viewer->GetArea()), layout) << "every tile is back";
    EXPECT_EQ(HeightSum(*viewer->GetArea()), 1) << "the raised corner is back";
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
        EXPECT_EQ(krtest::FindGffField(fields, "Width").value, "6");
        EXPECT_EQ(krtest::FindGffField(fields, "Height").value, "6");
        EXPECT_EQ(krtest::FindGffField(fields, sunFog ? "SunFogAmount" : "MoonFogAmount").value, "12");
        EXPECT_EQ(krtest::FindGffField(fields, "LightingScheme").value, std::to_string(scheme));
        const std::vector<CResStruct> tiles = krtest::GffListElements(are, top, "Tile_List");
        ASSERT_EQ(tiles.size(), 36u);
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
        for (const auto& [list, count] : {std::pair{"Creature List", size_t{1}}, {"Door List", size_t{1}},
                                          {"Placeable List", size_t{1}}, {"WaypointList", size_t{1}},
                                          {"TriggerList", size_t{1}}, {"Encounter List", size_t{1}},
                                          {"SoundList", sounds}})
            EXPECT_EQ(krtest::GffListElements(git, top, list).size(), count) << list;
        const std::vector<CResStruct> doors = krtest::GffListElements(git, top, "Door List");
        ASSERT_EQ(doors.size(), 1u);
        const std::vector<krtest::GffDumpField> doorFields = krtest::DumpGffFields(git, doors[0]);
        EXPECT_EQ(krtest::FindGffField(doorFields, "TemplateResRef").value, "kr_door_normal");
        EXPECT_EQ(krtest::FindGffField(doorFields, "Tag").value, "KR_DOOR_NORMAL");
        EXPECT_NEAR(std::stof(krtest::FindGffField(doorFields, "X").value), doorAt.x, 1e-3f);
        EXPECT_NEAR(std::stof(krtest::FindGffField(doorFields, "Y").value), doorAt.y, 1e-3f);
        EXPECT_NEAR(std::stof(krtest::FindGffField(doorFields, "Bearing").value) * 57.29578f, doorYaw, 1e-2f);
        EXPECT_EQ(krtest::FindGffField(doorFields, "Appearance").value, std::to_string(doorType));
        const std::vector<CResStruct> placeables = krtest::GffListElements(git, top, "Placeable List");
        ASSERT_EQ(placeables.size(), 1u);
        const std::vector<krtest::GffDumpField> chestFields = krtest::DumpGffFields(git, placeables[0]);
        EXPECT_NEAR(std::stof(krtest::FindGffField(chestFields, "X").value), 20.0f, 1.0f);
        EXPECT_NEAR(std::stof(krtest::FindGffField(chestFields, "Y").value), 18.0f, 1.0f);
        std::vector<std::string> items = ItemResRefs(git, placeables[0]);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<std::string>{"kr_amulet001", "kr_blade001", "kr_helm001"}))
            << "the chest's own item and the two added";
        const std::vector<CResStruct> encounters = krtest::GffListElements(git, top, "Encounter List");
        ASSERT_EQ(encounters.size(), 1u);
        const std::vector<CResStruct> points = krtest::GffListElements(git, encounters[0], "SpawnPointList");
        ASSERT_EQ(points.size(), spawnPoints + 1);
        const std::vector<krtest::GffDumpField> point = krtest::DumpGffFields(git, points.back());
        EXPECT_NEAR(std::stof(krtest::FindGffField(point, "X").value), 13.0f, 1.0f);
        EXPECT_NEAR(std::stof(krtest::FindGffField(point, "Y").value), 37.0f, 1.0f);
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
