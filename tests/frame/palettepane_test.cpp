// The palette pane in the running main window on the sample module with kr_clearing open: the
// trees the load fills and the tasks its progress dialog reports, arming the viewer for placing
// and painting, right clicks and searches that do not arm it, finding and selecting nodes, the
// updates after a saved blueprint, writing the custom palettes, the category chooser and the
// blueprint selection frame; and the window with the pane under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exobase/exolocstring.h"
#include "palette/dlgpalettechooser.h"
#include "palette/frablueprintselect.h"
#include "module/area.h"
#include "module/module.h"
#include "module/tileset.h"
#include "modulefixture.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "services/dlgprogress.h"
#include "viewer/frmpreview.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Text(const TTreeNode* node) { return node ? plat::rtl::ToAnsi(node->Text()) : "<none>"; }

// Walks the tree's flat item list, which runs through nested nodes as well as roots, and returns
// the first node whose caption matches exactly, or null. When captions repeat, the earlier one
// wins.
TTreeNode* Find(TTreeView* tree, const std::string& caption) {
    for (int i = 0; i < tree->Items().Count(); ++i)
        if (Text(tree->Items().Item(i)) == caption) return tree->Items().Item(i);
    return nullptr;
}

// The captions of a node's children, in order.
std::string Children(const TTreeNode* node) {
    // A null node gives an empty string, the same result as a node without children. Grandchildren
    // are not listed.
    std::string out;
    for (int i = 0; node && i < node->Count(); ++i) out += (i ? "," : "") + Text(node->Item(i));
    return out;
}

// Follows the sibling chain from the first node, so only top-level captions are joined, in display
// order and without spaces: "Beasts,Guards".
std::string Roots(TTreeView* tree) {
    std::string out;
    for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->getNextSibling())
        out += (out.empty() ? "" : ",") + Text(node);
    return out;
}

// Each test starts with the sample module loaded, kr_clearing selected and its viewer at hand. The
// pane and viewer pointers are borrowed from the frame and must not be used once it has closed.
class PalettePaneTest : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before the frame is started.
        if (HasFatalFailure()) return;
        StartFrame();
        frame->SetClientWidth(1100);
        frame->SetClientHeight(760);
        frame->Show();
        driver.ProcessMessages();
        pane = frame->fraPalettes;
        // The hook must be in place before OpenSampleModule, because the tasks are reported while
        // the module loads. Set later, it would leave the list empty.
        pane->OnLoadTask = [this](TdlgProgress& progress) {
            tasks.push_back(plat::rtl::ToAnsi(progress.lTask->Caption()));
            // Once the dialog has been seen visible the flag stays true, even if it is hidden at a
            // later task.
            progressShown = progressShown || progress.Visible();
        };
        OpenSampleModule(UserModule("kr_sample.mod"));
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
        viewer = frame->AreaViewer;
        ASSERT_NE(viewer, nullptr);
        driver.ProcessMessages();
    }
    // GoogleTest runs this even when SetUp failed, hence the null check. The modified marks are
    // cleared while the viewers still exist, so that the base class closes a frame with nothing
    // marked as unsaved.
    void TearDown() override {
        if (frame != nullptr) {
            for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
            frame->Modified = 0;
        }
        ModuleFrameTest::TearDown();
    }
    // Shows the kind's pages and selects the node as a left click does.
    void Pick(TToolButton* kind, TTreeView* tree, TTreeNode* node) {
        // A null kind leaves the buttons alone, for picking again on a page that already shows or
        // in the terrain tree, which has its own button below.
        if (kind) driver.Click(kind);
        if (tree == pane->tvTerrain) driver.Click(pane->sbTerrain);
        pane->pcMain->SetActivePage(IsCustom(tree) ? pane->tsCustom : pane->tsStandard);
        // A fatal assertion in this helper ends Pick but not the calling test, which goes on to
        // its own expectations.
        ASSERT_NE(node, nullptr);
        // A node in a collapsed branch has no row to click, so its parents are opened and the
        // messages handled before the selection.
        node->MakeVisible();
        driver.ProcessMessages();
        ASSERT_TRUE(driver.SelectNode(node)) << Text(node);
    }
    bool IsCustom(TTreeView* tree) const { return pane->IsCustomTree(tree); }
    // Turns the module's work directory into a host path. An empty file name gives the directory
    // itself with a trailing slash.
    std::string WorkHost(const std::string& file) const {
        return plat::sys::ToHost(std::string(frame->Module->WorkDirectory.Text())) + "/" + file;
    }

    TfraMainPalette* pane = nullptr;
    TfrmViewerArea* viewer = nullptr;
    std::vector<std::string> tasks;
    bool progressShown = false;
};

// The load has already run in SetUp, so this test only reads what it left in the trees and in the
// recorded tasks.
TEST_F(PalettePaneTest, OpeningTheModuleAndAnAreaFillsEveryTree) {
    for (int index = 0; index < kPaletteCount; ++index)
        EXPECT_GT(pane->GetTreeView(index)->Items().Count(), 0) << index;
    EXPECT_TRUE(progressShown);
    const std::vector<std::string> expected = {
        "Building the palette list",           "Loading the standard palettes",
        "Loading the custom creature palette", "Loading the custom door palette",
        "Loading the custom encounter palette", "Loading the custom item palette",
        "Loading the custom store palette",    "Loading the custom placeable palette",
        "Loading the custom sound palette",    "Loading the custom trigger palette",
        "Loading the custom waypoint palette"};
    // Comparing the whole list fixes the order and catches a task reported twice: two general
    // steps, then one for each of the nine custom palettes.
    EXPECT_EQ(tasks, expected);
    // Ten entries are the nine blueprint kinds plus terrain, which stands at index 0.
    EXPECT_EQ(pane->cbPalettes->Items().Count(), 10);
    // Categories sorted, the empty unsorted ones pruned; TYPE 1 nowhere, TYPE 2 only in custom.
    EXPECT_EQ(Roots(pane->tvStandardItems), "Armour,Creature Items,Items,Weapons");
    EXPECT_EQ(Roots(pane->tvCustomItems), "Armour,Creature Items,Module Only,Weapons");
    // The expected order ignores case: by byte value the lower-case kr_hide001 would come after
    // Stone Claw.
    EXPECT_EQ(Children(Find(pane->tvStandardItems, "Creature Items")), "kr_hide001,Padded Armour,Stone Claw");
    // The module's saved custom creature palette stands in for the game's.
    EXPECT_EQ(Roots(pane->tvCustomCreatures), "Beasts,Guards");
    // The standard door palette lists the doors of kr_clearing's tileset, not the other's.
    TTreeNode* tileSetDoors = Find(pane->tvStandardDoors, "Tileset Doors");
    EXPECT_EQ(Children(tileSetDoors), "Meadow Door,Plain Door");
    EXPECT_EQ(Roots(pane->tvTerrain), "Groups,Terrain,Tiles");
    EXPECT_EQ(Find(pane->tvTerrain, "Tiles")->Count(), 13);
}

// In these tests EditMode 10 means a blueprint is armed for placing and 7 means plain selection.
// Picking a leaf sets the first, picking a category goes back to the second.
TEST_F(PalettePaneTest, ALeafArmsTheViewerAndACategoryReturnsItToSelection) {
    TTreeNode* wayfarer = Find(pane->tvStandardCreatures, "Ansel the Wayfarer");
    Pick(pane->tbCreatures, pane->tvStandardCreatures, wayfarer);
    EXPECT_EQ(viewer->EditMode, 10);
    EXPECT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindCreature);
    EXPECT_EQ(std::string(frame->PlacementResRef.Text()), "kr_wayfarer");
    ASSERT_NE(frame->PlacementBlueprint, nullptr);
    // The frame owns the loaded blueprint and the viewer holds a plain pointer to the same object,
    // so the two have to change together.
    EXPECT_EQ(viewer->PlacementBlueprint, frame->PlacementBlueprint.get());
    EXPECT_FALSE(viewer->Ghosts.empty());
    EXPECT_TRUE(frame->sbDrawCreatures->Down());
    // The preview window shows it.
    TfrmPreview* preview = PreviewForm();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(plat::rtl::ToAnsi(preview->eResRef->Text()), "kr_wayfarer");
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsCreature);
    // The same creature again is not loaded again.
    const TKRTemplate* loaded = frame->PlacementBlueprint.get();
    driver.Click(pane->tvStandardCreatures);
    // The pointer is compared, not the contents: a reload would have put another object in its
    // place.
    EXPECT_EQ(frame->PlacementBlueprint.get(), loaded);
    EXPECT_EQ(viewer->EditMode, 10);
    // A door is loaded every time it is chosen.
    TTreeNode* door = Find(pane->tvStandardDoors, "Plain Door");
    Pick(pane->tbDoors, pane->tvStandardDoors, door);
    EXPECT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindDoor);
    EXPECT_EQ(std::string(frame->PlacementResRef.Text()), "kr_door_normal");
    EXPECT_EQ(preview->pcProperties->ActivePage(), preview->tsDoor);

    // The door page is already showing, so no kind button is passed. Tileset Doors is a category,
    // and choosing it has to disarm what Plain Door armed.
    Pick(nullptr, pane->tvStandardDoors, Find(pane->tvStandardDoors, "Tileset Doors"));
    EXPECT_EQ(viewer->EditMode, 7);
    EXPECT_EQ(frame->PlacementBlueprint, nullptr);
    // The viewer's pointer must be cleared along with the frame's, or it would refer to a
    // blueprint that has been released.
    EXPECT_EQ(viewer->PlacementBlueprint, nullptr);
    EXPECT_EQ(frame->PlacementResRef.GetLength(), 0);
}

// Terrains and crossers are numbered in separate lists of the tileset, so PaintIndex means
// something only together with ObjectKind. The expected indexes are looked up in the area's own
// tileset instead of being written as numbers.
TEST_F(PalettePaneTest, TerrainLeavesArmPainting) {
    TTileSet* tileSet = viewer->GetArea()->m_pTileSet;
    Pick(nullptr, pane->tvTerrain, Find(pane->tvTerrain, "Grass"));
    EXPECT_TRUE(frame->sbModeTerrain->Down());
    EXPECT_EQ(viewer->PaintIndex, tileSet->IndexOfTerrain(CExoString("Grass")));
    EXPECT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindTerrain);
    Pick(nullptr, pane->tvTerrain, Find(pane->tvTerrain, "Road"));
    EXPECT_EQ(viewer->PaintIndex, tileSet->IndexOfCrosser(CExoString("Road")));
    EXPECT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindCrosser);
    Pick(nullptr, pane->tvTerrain, Find(pane->tvTerrain, "Eraser"));
    EXPECT_EQ(viewer->EditMode, 4);
    // The eraser paints no terrain or crosser, so the index left by Road must be reset to -1.
    EXPECT_EQ(viewer->PaintIndex, -1);
    Pick(nullptr, pane->tvTerrain, Find(pane->tvTerrain, "Raise/Lower"));
    EXPECT_EQ(viewer->EditMode, 3);
    Pick(nullptr, pane->tvTerrain, Find(pane->tvTerrain, "Straight Road"));
    EXPECT_EQ(viewer->EditMode, 0);
    EXPECT_EQ(viewer->ObjectKind, TfrmViewerArea::kKindTileGroup);
    ASSERT_NE(viewer->PaintTile, nullptr);
    // The preview shows the very tile object the viewer will paint, not a second one built from
    // the same node.
    EXPECT_EQ(PreviewForm()->TerrainTile, viewer->PaintTile);
}

// The viewer has to stay in mode 7 through a right click and a search, although both change the
// selection. Only the left click at the end may arm it.
TEST_F(PalettePaneTest, RightClicksSearchesAndOutsideSelectionsNeverArmTheViewer) {
    driver.Click(pane->tbItems);
    driver.ProcessMessages();
    TTreeNode* blade = Find(pane->tvStandardItems, "Traveller's Blade");
    ASSERT_NE(blade, nullptr);
    blade->MakeVisible();
    driver.ProcessMessages();
    {
        // The popup opens inside the mouse calls, so the script that answers it must exist before
        // they are made.
        ModalScript script;
        script.Popup("pmFrame", std::nullopt);
        const TRect row = pane->tvStandardItems->NodeRect(blade);
        // The offsets put the pointer inside the node's row, which is why the node was made
        // visible first.
        driver.MouseDown(pane->tvStandardItems, mbRight, 0, row.Left + 30, row.Top + 4);
        driver.MouseUp(pane->tvStandardItems, mbRight, 0, row.Left + 30, row.Top + 4);
    }
    EXPECT_EQ(pane->tvStandardItems->Selected(), blade);
    EXPECT_EQ(pane->SuppressSelection, 1);
    EXPECT_EQ(viewer->EditMode, 7);
    // A search selects without arming; a left click then arms.
    pane->tvStandardItems->SetSelected(nullptr);
    // "BLADE" finds "Traveller's Blade": the search ignores case and accepts a match within the
    // caption.
    EXPECT_EQ(pane->FindText(CExoString("BLADE"), false, true), blade);
    EXPECT_EQ(viewer->EditMode, 7);
    // The search has already selected this node, so arming must not depend on the selection
    // changing.
    ASSERT_TRUE(driver.SelectNode(blade));
    EXPECT_EQ(viewer->EditMode, 10);
    EXPECT_EQ(std::string(frame->PlacementResRef.Text()), "kr_blade001");
}

TEST_F(PalettePaneTest, FindTextWalksBlueprintsFromTheSelectionAndF3GoesOn) {
    driver.Click(pane->tbItems);
    TTreeView* tree = pane->tvStandardItems;
    // FindText searches the active tree, so the results below hold only if the item button has
    // brought up the standard items.
    ASSERT_EQ(pane->GetActiveTreeView(), tree);
    // Category nodes never match ("Armour" holds no "armour" blueprint caption but one does).
    EXPECT_EQ(Text(pane->FindText(CExoString("armour"), false, false)), "Padded Armour");
    // Weapons exists only as a category, so the result is null. No box is scripted here, unlike
    // for the miss further down, which passes true as the last argument.
    EXPECT_EQ(pane->FindText(CExoString("weapons"), false, false), nullptr);
    // F3 takes its text from the find box, not from the previous call, so the box must hold the
    // same "o" that is searched for directly.
    pane->eFindText->SetText(u"o");
    EXPECT_EQ(Text(pane->FindText(CExoString("o"), false, true)), "Open Helm");
    // 114 is the virtual key code of F3. The search resumes after the selected node: from Open
    // Helm it reaches Travel Cloak, the next blueprint with an "o".
    uint16_t f3 = 114;
    pane->tvKeyDown(tree, f3, 0);
    EXPECT_EQ(Text(tree->Selected()), "Travel Cloak");
    // Enter in the find box starts at the selection itself; Ctrl+F in a tree opens the box.
    uint16_t ctrlF = 70;
    pane->tvKeyDown(tree, ctrlF, ssCtrl);
    EXPECT_TRUE(pane->pFind->Visible());
    pane->eFindText->SetText(u"cloak");
    // 13 is Enter. Travel Cloak is already selected and matches "cloak", so the selection stays
    // where it is and the box closes.
    driver.Key(pane->eFindText, 13);
    EXPECT_FALSE(pane->pFind->Visible());
    EXPECT_EQ(Text(tree->Selected()), "Travel Cloak");
    {
        // A miss with the last argument true opens a modal box naming the text, so its answer has
        // to be scripted before the call.
        ModalScript script;
        script.Box(Match::Exact(u"The blueprint nothing-like-it could not be found."), Match::Exact(u"Search"), IDOK);
        EXPECT_EQ(pane->FindText(CExoString("nothing-like-it"), false, true), nullptr);
    }
    // None of the searches above, by call, F3 or Enter, may have armed the viewer.
    EXPECT_EQ(viewer->EditMode, 7);
}

// The list's entries and the page arrays are ordered differently: entry 2, doors, belongs to page
// 3 and entry 5, stores, to page 8.
TEST_F(PalettePaneTest, TheHiddenPaletteListShowsTheKindsPages) {
    struct Case {
        int item;
        TTabSheet* standard;
        TTabSheet* custom;
        bool customEnabled;
    };
    // The order of the rows matters. Terrain has no custom page, so the custom side keeps the page
    // of the row before it: index 6, left there by waypoints.
    const Case cases[] = {
        {1, pane->StandardPages[1], pane->CustomPages[1], true},  // creatures
        {2, pane->StandardPages[3], pane->CustomPages[3], true},  // doors
        {9, pane->StandardPages[6], pane->CustomPages[6], true},  // waypoints
        {0, pane->tsTerrain, pane->CustomPages[6], false},        // terrain
        {5, pane->StandardPages[8], pane->CustomPages[8], true},  // stores
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        pane->cbPalettes->SetItemIndex(c.item);
        // The index was set by code and not by a user's choice, so the change handler is called
        // directly.
        pane->cbPalettesChange(pane->cbPalettes);
        EXPECT_EQ(pane->pcStandard->ActivePage(), c.standard);
        EXPECT_EQ(pane->pcCustom->ActivePage(), c.custom);
        EXPECT_EQ(pane->tsCustom->Enabled(), c.customEnabled);
    }
}

// The first argument is a resource type: 2027 finds creatures and 2025 items. The second says
// whether to show and select the node that is found.
TEST_F(PalettePaneTest, SelectBlueprintShowsTheCustomNodeFirstAndArmsTheViewer) {
    TTreeNode* guard = pane->SelectBlueprint(2027, true, CResRef("kr_dep_guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(pane->pcMain->ActivePage(), pane->tsCustom);
    EXPECT_EQ(pane->GetActiveTreeView(), pane->tvCustomCreatures);
    EXPECT_EQ(pane->tvCustomCreatures->Selected(), guard);
    EXPECT_TRUE(pane->tbCreatures->Down());
    EXPECT_EQ(viewer->EditMode, 10);
    EXPECT_EQ(std::string(frame->PlacementResRef.Text()), "kr_dep_guard");
    // Without show nothing changes; standard nodes are found after the custom ones.
    EXPECT_EQ(Text(pane->SelectBlueprint(2025, false, CResRef("kr_blade001"))), "Traveller's Blade");
    // The item was found but not shown, so the creature tree from the first call must still be the
    // active one.
    EXPECT_EQ(pane->GetActiveTreeView(), pane->tvCustomCreatures);
    // The same blueprint was found under 2025. Under 2024, which is none of the pane's kinds, the
    // result is null.
    EXPECT_EQ(pane->SelectBlueprint(2024, true, CResRef("kr_blade001")), nullptr);
    EXPECT_EQ(pane->SelectBlueprint(2027, true, CResRef("kr_nobody")), nullptr);
}

// Runs one request through three outcomes in turn: the node stays, it moves, and the whole tree is
// rebuilt. Each step starts from the tree the previous one left.
TEST_F(PalettePaneTest, ASavedBlueprintKeepsMovesOrRebuildsItsNode) {
    TTreeView* tree = pane->tvCustomCreatures;
    const int32_t mode = viewer->EditMode;
    TTreeNode* guard = Find(tree, "Brannoc");
    ASSERT_NE(guard, nullptr);
    CExoLocString name;
    name.AddString(0, CExoString("Brannoc"), 0);
    const CResRef resRef("kr_dep_guard");
    // The request points at resRef and name without holding them, so both must outlive it. 1 is
    // the category, Guards; 11 is the index of the custom creature palette.
    TKRCustomPaletteDataStruct request{&resRef, guard, 1, 11, 2027, &name};
    PaletteData* data = NodeData(guard);
    // Neither the category nor the name differs from what the tree shows, so the same data and the
    // same node must come back.
    EXPECT_EQ(pane->UpdateBlueprintNode(request), data);
    EXPECT_EQ(Find(tree, "Brannoc"), guard);

    // Another category moves it.
    request.CategoryId = 2;
    PaletteData* moved = pane->UpdateBlueprintNode(request);
    ASSERT_NE(moved, nullptr);
    // The move is checked by resource name, not by pointer, so the node and its data may be
    // recreated under the new category.
    EXPECT_TRUE(moved->ResRef == resRef);
    EXPECT_EQ(Children(Find(tree, "Stone Beasts")), "Brannoc");
    // A move leaves the emptied category in the tree; Guards disappears only with the rebuild
    // below.
    EXPECT_EQ(Find(tree, "Guards")->Count(), 0);

    // A new blueprint of a category the tree lacks rebuilds the palette from the game's and the
    // module's blueprints, where the guard's own category (1, "People") takes it.
    request.Node = nullptr;
    request.CategoryId = 77;
    PaletteData* rebuilt = pane->UpdateBlueprintNode(request);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Roots(tree), "Beasts,People");
    EXPECT_EQ(Children(Find(tree, "People")), "Brannoc");
    // The rebuild replaces the tree's contents, so the node is looked up again by caption; the old
    // guard pointer must not be used from here on.
    EXPECT_EQ(tree->Selected(), Find(tree, "Brannoc"));
    // The pane's own selections do not arm the viewer.
    EXPECT_EQ(viewer->EditMode, mode);
}

TEST_F(PalettePaneTest, SavingTheCustomPalettesStopsAtTheFirstFailure) {
    const std::string work = WorkHost("");
    // With the old file gone, its presence after a save can only come from that save.
    std::filesystem::remove(WorkHost("creaturepalcus.itp"));
    // A folder where the item palette goes: the first write fails.
    std::filesystem::create_directory(WorkHost("itempalcus.itp"));
    EXPECT_FALSE(pane->SaveCustomPalettes(frame->Module->WorkDirectory));
    // Items are written before creatures, so a failure on the item palette must leave the creature
    // palette unwritten.
    EXPECT_FALSE(std::filesystem::exists(WorkHost("creaturepalcus.itp")));
    // The folder is empty, so a plain remove deletes it and frees the name for the real file.
    std::filesystem::remove(WorkHost("itempalcus.itp"));
    EXPECT_TRUE(pane->SaveCustomPalettes(frame->Module->WorkDirectory));
    for (const char* file : {"itempalcus.itp", "creaturepalcus.itp", "storepalcus.itp"})
        EXPECT_TRUE(std::filesystem::is_regular_file(WorkHost(file))) << file;
}

// Unwritten custom palettes cost the user a warning, not the save: SaveModule still returns true
// and clears the modified mark.
TEST_F(PalettePaneTest, AModuleSaveWarnsOfUnwrittenPalettesAndGoesOn) {
    std::filesystem::create_directory(WorkHost("itempalcus.itp"));
    // Without this mark, Modified being 0 afterwards would say nothing about the save.
    frame->SetModified(1);
    {
        ModalScript script;
        script.Box(Match::Exact(u"The custom palettes could not be written."), Match::Any(), IDOK);
        EXPECT_TRUE(frame->SaveModule());
    }
    EXPECT_EQ(frame->Modified, 0);
    std::filesystem::remove(WorkHost("itempalcus.itp"));
    // The second save has no script, because with the folder gone no warning is expected.
    frame->SetModified(1);
    EXPECT_TRUE(frame->SaveModule());
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkHost("storepalcus.itp")));
}

// Follows PlotManagerSize in the settings file: collapsing the panel stores its open height,
// opening restores it, and closing the window stores the current height whatever it is.
TEST_F(PalettePaneTest, ThePlotPanelKeepsItsHeightAndTheCollapsedOneIsStoredAtClose) {
    EXPECT_FALSE(pane->xbShowPlot->Checked());
    EXPECT_EQ(pane->pPlot->ClientHeight(), pane->pPlotCheckbox->Height());
    // Start-up stored the designed height when it collapsed the panel.
    driver.Click(pane->xbShowPlot);
    // The panel opens at 85, the designed height.
    EXPECT_EQ(pane->pPlot->ClientHeight(), 85);
    pane->pPlot->SetClientHeight(120);
    driver.Click(pane->xbShowPlot);
    EXPECT_EQ(pane->pPlot->ClientHeight(), pane->pPlotCheckbox->Height());
    // The path is copied because the pane goes away with the frame, and the file is read again
    // after CloseFrame.
    const std::string settings = pane->SettingsPath;
    // The fallback of 0 differs from 120, so a missing entry fails the check too.
    EXPECT_EQ(plat::rtl::TIniFile(settings).ReadInteger("General", "PlotManagerSize", 0), 120);
    driver.Click(pane->xbShowPlot);
    EXPECT_EQ(pane->pPlot->ClientHeight(), 120);
    driver.Click(pane->xbShowPlot);
    // The frame is closed within the test, before TearDown could clear the marks, so they are
    // cleared here.
    for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
    frame->Modified = 0;
    CloseFrame();
    const plat::rtl::TIniFile ini(settings);
    // The panel was collapsed at close, so its height of 21 replaces the stored 120.
    EXPECT_EQ(ini.ReadInteger("General", "PlotManagerSize", 0), 21);
    // The fallback is true, so false proves that the entry was really written.
    EXPECT_FALSE(ini.ReadBool("General", "PlotManager", true));
}

// ChosenId changes only when a leaf is accepted, by double click or by OK. Moving the selection
// alone does not touch it, so a cancelled dialog keeps the last accepted id.
TEST_F(PalettePaneTest, TheChooserTakesOnlyLeavesAndKeepsTheIdOnCancel) {
    auto* chooser = new TdlgPaletteChooser(frame);
    chooser->LoadPalette(11);
    // The module's saved palette, as the pane shows it: the creature the wizard filed under
    // Guards shows Guards.
    EXPECT_EQ(Roots(chooser->tvPalette), Roots(pane->tvCustomCreatures));
    EXPECT_EQ(Roots(chooser->tvPalette), "Beasts,Guards");
    {
        // Every category a blueprint may hold is named: the shown palette's first, then the
        // game's default custom and standard palettes' (the sample's amulet-staff is filed in
        // the standard item category 2, which no custom item palette has).
        auto* items = new TdlgPaletteChooser(frame);
        items->LoadPalette(10);
        struct Case {
            TdlgPaletteChooser* chooser;
            uint8_t id;
            const char* name;
        };
        // Id 1 shows which source wins: the palette on show names it Guards, while the game's
        // creature palette calls it People. 255 stands for no category and is kept apart from an
        // id that no palette knows.
        const Case cases[] = {
            {chooser, 255, "(none)"},        {chooser, 77, "(unknown category)"},
            {chooser, 2, "Stone Beasts"},    {chooser, 1, "Guards"},
            {chooser, 3, "Winged Beasts"},   {items, 1, "Weapons"},
            {items, 2, "Items"},             {items, 7, "(unknown category)"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(std::string(c.chooser->GetCategoryName(c.id).Text()), c.name) << int(c.id);
        items->Free();
    }
    // 9 is neither of the ids chosen below, so each later value must come from the dialog.
    chooser->ChosenId = 9;
    {
        ModalScript script;
        // The callback runs inside ShowModal, so everything in it happens while the dialog is
        // open, and one of its clicks has to close it.
        script.Form("TdlgPaletteChooser", Match::Exact(u"Select Category"), [&](TForm&, plat::testkit::Driver& d) {
            TTreeNode* beasts = Find(chooser->tvPalette, "Beasts");
            ASSERT_TRUE(d.SelectNode(beasts));
            // Beasts only groups other categories, so it cannot be accepted.
            EXPECT_FALSE(chooser->bOk->Enabled());
            beasts->Expand(false);
            TTreeNode* stone = Find(chooser->tvPalette, "Stone Beasts");
            ASSERT_TRUE(d.SelectNode(stone));
            EXPECT_TRUE(chooser->bOk->Enabled());
            d.DoubleClick(chooser->tvPalette);
            // The double click takes id 2 at once but leaves the dialog open.
            EXPECT_EQ(chooser->ChosenId, 2);
            EXPECT_TRUE(chooser->Visible());
            // Guards, id 1, is selected but not accepted before Cancel, so ChosenId must still be
            // 2 afterwards.
            ASSERT_TRUE(d.SelectNode(Find(chooser->tvPalette, "Guards")));
            d.Click(chooser->bCancel);
        });
        chooser->ClearSelection();
        EXPECT_EQ(chooser->ShowModal(), mrCancel);
    }
    EXPECT_EQ(chooser->ChosenId, 2);
    {
        ModalScript script;
        script.Form("TdlgPaletteChooser", Match::Any(), [&](TForm&, plat::testkit::Driver& d) {
            EXPECT_FALSE(chooser->bOk->Enabled());
            ASSERT_TRUE(d.SelectNode(Find(chooser->tvPalette, "Guards")));
            d.Click(chooser->bOk);
        });
        // The dialog is reused with Guards still selected from the cancelled run. Clearing the
        // selection is what makes OK start out disabled again.
        chooser->ClearSelection();
        EXPECT_EQ(chooser->ShowModal(), mrOk);
    }
    EXPECT_EQ(chooser->ChosenId, 1);
    chooser->Free();
}

TEST_F(PalettePaneTest, TheSelectionFrameCopiesThePaneAndReportsTheChoice) {
    // The form has no owner, so the test must free it, and the selection frame goes with it. This
    // happens before calls and owner, which the callback uses, leave scope.
    auto* form = new TForm(nullptr);
    form->SetClientWidth(300);
    form->SetClientHeight(400);
    auto* select = New<TfraBlueprintSelect>(form, form, "fraBlueprintSelectShopkeeper");
    select->SetAlign(alClient);
    std::vector<std::string> calls;
    // Only the address matters: it is handed to the frame as opaque data and must come back
    // unchanged in every call.
    int owner = 0;
    select->SetOnSelect(
        [&](void* data, uint8_t chosen, const CExoString& resRef) {
            EXPECT_EQ(data, &owner);
            // Each report is kept as flag and name: "0:kr_wayfarer" for a selection,
            // "1:kr_wayfarer" for a final choice.
            calls.push_back(std::to_string(chosen) + ":" + resRef.Text());
        },
        &owner);
    select->SetBlueprintType(2027);
    form->Show();
    driver.ProcessMessages();
    EXPECT_EQ(Roots(select->tvStandard), Roots(pane->tvStandardCreatures));
    EXPECT_EQ(Roots(select->tvCustom), "Beasts,Guards");
    EXPECT_TRUE(select->actNew->Enabled()) << "the creature wizard stands";
    // The copies share the pane's data.
    TTreeNode* wayfarer = Find(select->tvStandard, "Ansel the Wayfarer");
    // Equal pointers show that the copied nodes refer to the pane's data, so the copies must not
    // free it.
    EXPECT_EQ(NodeData(wayfarer), NodeData(Find(pane->tvStandardCreatures, "Ansel the Wayfarer")));
    ASSERT_TRUE(driver.SelectNode(wayfarer));
    EXPECT_EQ(std::string(select->GetSelectedResRef().Text()), "kr_wayfarer");
    EXPECT_TRUE(select->miSelect->Visible());
    // Double click and Enter both report the selected blueprint as chosen, which gives the two
    // "1:" entries below.
    driver.DoubleClick(select->tvStandard);
    driver.Key(select->tvStandard, 13);
    ASSERT_TRUE(driver.SelectNode(Find(select->tvStandard, "People")));
    EXPECT_FALSE(select->miSelect->Visible());
    EXPECT_FALSE(select->miEditCopy->Visible());
    driver.SelectTab(select->pcPalettes, select->tsCustom);
    // The tab change may add reports of its own, so only a minimum is required. The assertion is
    // fatal because the next line takes the first four entries.
    ASSERT_GE(calls.size(), 4u);
    const std::vector<std::string> head(calls.begin(), calls.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"0:kr_wayfarer", "1:kr_wayfarer", "1:kr_wayfarer", "0:"}));
    // After the tab change nothing counts as selected, so the last report has an empty name.
    EXPECT_EQ(calls.back(), "0:");
    // A type outside the nine kinds empties both trees.
    select->SetBlueprintType(2024);
    EXPECT_EQ(select->tvStandard->Items().Count(), 0);
    EXPECT_EQ(select->tvCustom->Items().Count(), 0);
    // Emptying the copies must leave the pane's own tree filled.
    EXPECT_NE(pane->tvStandardCreatures->Items().Count(), 0);
    form->Free();
}

// The main window with the palette pane showing, as the display server shows it.
TEST_F(PalettePaneTest, PaletteScreen) {
    // The test needs a real display server to grab from, so it is skipped unless the environment
    // variable is set.
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    driver.Click(pane->tbCreatures);
    Find(pane->tvStandardCreatures, "Beasts")->Expand(true);
    Find(pane->tvStandardCreatures, "People")->Expand(true);
    // Pending messages are handled and the viewer painted directly in each pass, so the grab
    // follows finished layout and drawing.
    for (int pass = 0; pass < 3; ++pass) {
        driver.ProcessMessages();
        viewer->FormPaint(viewer);
    }
    const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(plat::testkit::SaveImage(image, KR_PALETTEPANE_SCREENSHOT));

    // The category chooser and a form with the blueprint selection frame.
    auto* chooser = new TdlgPaletteChooser(frame);
    chooser->LoadPalette(11);
    chooser->tvPalette->Items().GetFirstNode()->Expand(true);
    // Shown without ShowModal, so the test keeps control and can take the picture.
    chooser->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(chooser));
    driver.ProcessMessages();
    EXPECT_TRUE(plat::testkit::SaveImage(plat::testkit::GrabFromDisplay(chooser), KR_PALETTECHOOSER_SCREENSHOT));
    chooser->Free();
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Blueprint");
    form->SetClientWidth(260);
    form->SetClientHeight(360);
    auto* select = New<TfraBlueprintSelect>(form, form, "fraBlueprintSelectStore");
    select->SetAlign(alClient);
    select->SetBlueprintType(2027);
    form->Show();
    // The grab reads what the display server shows, so the form must have appeared there first.
    ASSERT_TRUE(plat::testkit::WaitForExposed(form));
    driver.ProcessMessages();
    EXPECT_TRUE(plat::testkit::SaveImage(plat::testkit::GrabFromDisplay(form), KR_BLUEPRINTSELECT_SCREENSHOT));
    form->Free();
}

}  // namespace
