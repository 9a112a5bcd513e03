// The palette pane's design, its loads and saves, and the updates after a blueprint was saved.
#include "frame/framainpalette.h"

#include <algorithm>

#include "exobase/exolocstring.h"
#include "exobase/c2da.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/area.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/tileset.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

// Builds the palette pane and fills its trees: a standard and a custom one for each of nine kinds,
// and one for terrain. A palette index ties together a tree in trees_ and its category list in
// CategoryLists, and the single Loader is pointed at one such pair by Init before it loads, adds
// or saves. AttachLists must therefore come before any load, since without a loader the loads
// return at once. The loads share one Progress dialog, which is freed before a new one is made.
// After a blueprint is saved, UpdateBlueprintNode brings its custom tree up to date.
TfraMainPalette* MainPalettePane = nullptr;

namespace {

constexpr uint32_t kStrRefLoadTitle = 63842;
constexpr uint32_t kStrRefLoadStatus = 67146;
constexpr uint32_t kStrRefLoadCombo = 67147;
constexpr uint32_t kStrRefLoadStandard = 67148;
constexpr uint32_t kStrRefSaveTitle = 53134;
// The door palette's category of the doors of the area's tileset.
constexpr uint8_t kTileSetDoorCategory = 5;
constexpr int kAcquireScriptEvent = 6;  // "Mod_OnAcquirItem"

// By Tag; rows 11 to 19 are the kind buttons' hints.
constexpr LocalizationEntry kPaletteLocalization[] = {
    {-1, -1, -1},     {-1, -1, -1},     {5835, 7221, 7221}, {6593, 7222, 7222}, {7839, -1, -1},
    {7840, -1, -1},   {67380, -1, -1},  {7841, -1, -1},     {7188, -1, -1},     {7843, -1, -1},
    {7844, -1, -1},   {-1, 67681, 67681}, {-1, 67682, 67682}, {-1, 67683, 67683}, {-1, 67684, 67684},
    {-1, 67685, 67685}, {-1, 67687, 67687}, {-1, 67686, 67686}, {-1, 67688, 67688}, {-1, 67689, 67689},
    {-1, 67690, 67690}, {-1, 67691, 67691}, {2979, -1, -1},   {8791, -1, -1},     {7833, -1, -1},
    {7900, 7900, 7900},
};

// The hidden palette list: text and kind code.
struct PaletteComboItem {
    uint32_t StrRef;
    int Code;
};
// The position in this table is the row in the combo box. Row 2 has code 8, which
// PaletteKindOfCode turns into doors; code 0 in the first row belongs to no kind and gives -1.
constexpr PaletteComboItem kPaletteCombo[] = {{8282, 0}, {6585, 1}, {7366, 8}, {7367, 4}, {7368, 2},
                                              {6789, 12}, {7369, 9}, {7370, 15}, {7371, 5}, {6798, 6}};

// Kind positions (the order of kPaletteKinds).
enum Kind { kItem, kCreature, kEncounter, kDoor, kSound, kTrigger, kWaypoint, kPlaceable, kStore };

// The load order of the full load and the custom task texts.
struct CustomTask {
    int Kind;
    uint32_t TaskText;
};
// LoadAllPalettes numbers its tasks by position here, so creatures are task 3 and waypoints task
// 11. ReloadCustomPalette searches the same table by kind for its task text.
constexpr CustomTask kCustomLoads[] = {{kCreature, 67150}, {kDoor, 67153},  {kEncounter, 67152},
                                       {kItem, 67151},     {kStore, 67157}, {kPlaceable, 67154},
                                       {kSound, 67158},    {kTrigger, 67155}, {kWaypoint, 67156}};
// The save's task texts by custom index 10..18.
constexpr uint32_t kSaveTasks[kPaletteKindCount] = {53125, 53126, 53127, 53128, 53129, 53130, 53131, 53132, 53133};

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

CExoString Narrow(const UString& text) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

// Lets the progress dialog repaint and react while a load keeps the thread busy. Handlers can run
// inside this call, so the pane has to be in a consistent state wherever it is used.
void Pump() {
    if (Application) Application->ProcessMessages();
}

TTabSheet* AddPage(TComponent* owner, TPageControl* control, const char* name, int tag) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetTag(tag);
    page->SetPageControl(control);
    return page;
}

TMenuItem* AddItem(TComponent* owner, TPopupMenu* menu, const char* name, const char16_t* caption, int tag) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetTag(tag);
    menu->Items()->Add(item);
    return item;
}

}  // namespace

// A combo box with nothing selected reports row -1; that and any row past the end give code -1,
// which PaletteKindOfCode maps to no kind.
int PaletteComboCode(int item) {
    return item >= 0 && item < static_cast<int>(std::size(kPaletteCombo)) ? kPaletteCombo[item].Code : -1;
}

// These are the same codes that kFindKinds holds as list codes of an instance file, for example 8
// for doors and 12 for stores. They are not the positions in Kind, so the two must not be mixed.
int PaletteKindOfCode(int code) {
    switch (code) {
        case 1: return kCreature;
        case 2: return kItem;
        case 4: return kEncounter;
        case 5: return kTrigger;
        case 6: return kWaypoint;
        case 8: return kDoor;
        case 9: return kPlaceable;
        case 12: return kStore;
        case 15: return kSound;
        default: return -1;
    }
}

TfraMainPalette::TfraMainPalette(plat::rtl::TComponent* owner) : TFrame(owner) {
    BuildDesign();
    if (MainPalettePane == nullptr) MainPalettePane = this;
    if (g_pPaletteTreeSource == nullptr) g_pPaletteTreeSource = this;
}

TfraMainPalette::~TfraMainPalette() {
    // The path is set by LoadSettings. A pane whose settings were never loaded has an empty path
    // and writes nothing, so it cannot replace stored values with its design defaults.
    if (!SettingsPath.empty()) {
        plat::rtl::TIniFile ini(SettingsPath);
        ini.WriteInteger("General", "PlotManagerSize", pPlot->ClientHeight());
        ini.WriteBool("General", "PlotManager", xbShowPlot->Checked());
    }
    FreeProgress();
    // Has to happen while the tree controls still exist, because ReleaseLists walks their nodes to
    // delete them.
    ReleaseLists();
    // Each registration is withdrawn only if it is this pane's own; a second pane going away
    // leaves the first one registered.
    if (g_pPaletteTreeSource == this) g_pPaletteTreeSource = nullptr;
    if (MainPalettePane == this) MainPalettePane = nullptr;
}

TfrmFrame* TfraMainPalette::Frame() const { return frmFrame; }

void TfraMainPalette::BuildDesign() {
    // Tags choose rows of kPaletteLocalization, counted from 0: tsStandard's 2 takes {5835, 7221,
    // 7221}, and miFind's 25 is the last row. A control with tag -1 has no row and keeps the text
    // given here.
    SetTag(1);
    pTop = New<TPanel>(this, this, "pTop");
    pTop->SetTag(-1);
    pTop->SetAlign(alTop);
    pTop->SetHeight(52);
    pTop->SetCaption(u"");
    sbStartLocation = New<TSpeedButton>(this, pTop, "sbStartLocation");
    // Row 21 has -1 as its caption, so localising changes only the hints and the words set below
    // stay. Row 20, the terrain button's, works the same way.
    sbStartLocation->SetTag(21);
    // Wide enough for the words: a lone letter tells a designer nothing of what the tool paints.
    sbStartLocation->SetBounds(2, 2, 124, 22);
    // The terrain button is in group 1, so pressing one of the two does not release the other by
    // itself. Allowing all up lets a second click release a pressed button.
    sbStartLocation->SetGroupIndex(2);
    sbStartLocation->SetAllowAllUp(true);
    sbStartLocation->SetCaption(u"Paint Start Location");
    sbStartLocation->OnClick = [this](TObject* s) { sbStartLocationClick(s); };
    sbTerrain = New<TSpeedButton>(this, pTop, "sbTerrain");
    sbTerrain->SetTag(20);
    sbTerrain->SetBounds(128, 2, 84, 22);
    sbTerrain->SetGroupIndex(1);
    sbTerrain->SetAllowAllUp(true);
    sbTerrain->SetCaption(u"Paint Terrain");
    sbTerrain->OnClick = [this](TObject* s) { sbTerrainClick(s); };
    cbPalettes = New<TComboBox>(this, pTop, "cbPalettes");
    cbPalettes->SetTag(-1);
    cbPalettes->SetBounds(54, 2, 150, 22);
    cbPalettes->SetVisible(false);
    cbPalettes->OnChange = [this](TObject* s) { cbPalettesChange(s); };
    tbPaletteSwitcher = New<TToolBar>(this, pTop, "tbPaletteSwitcher");
    tbPaletteSwitcher->SetTag(-1);
    tbPaletteSwitcher->SetBounds(0, 26, 219, 24);
    tbPaletteSwitcher->SetShowCaptions(true);
    // Button points at the pane's member for each tool button, which lets the loop below create
    // the button and store it in one pass. Tags 11 to 19 select the hints, and the short captions
    // stay as written.
    const struct {
        TToolButton** Button;
        const char* Name;
        const char16_t* Caption;
        int Tag;
    } buttons[] = {{&tbCreatures, "tbCreatures", u"Cr", 11}, {&tbDoors, "tbDoors", u"Dr", 12},
                   {&tbEncounters, "tbEncounters", u"En", 13}, {&tbItems, "tbItems", u"It", 14},
                   {&tbStores, "tbStores", u"St", 15},         {&tbPlaceables, "tbPlaceables", u"Pl", 16},
                   {&tbSounds, "tbSounds", u"So", 17},         {&tbTriggers, "tbTriggers", u"Tr", 18},
                   {&tbWaypoints, "tbWaypoints", u"Wp", 19}};
    for (const auto& b : buttons) {
        auto* button = new TToolButton(this);
        button->SetName(b.Name);
        button->SetTag(b.Tag);
        button->SetCaption(b.Caption);
        button->SetStyle(tbsCheck);
        // Check style, grouping and all-up together allow at most one kind button down, and also
        // none.
        button->SetGrouped(true);
        button->SetAllowAllUp(true);
        button->SetParent(tbPaletteSwitcher);
        button->OnClick = [this](TObject* s) { tbPaletteClick(s); };
        *b.Button = button;
    }
    tbPaletteSwitcher->SetButtonWidth(24);

    pPlot = New<TPanel>(this, this, "pPlot");
    pPlot->SetTag(-1);
    pPlot->SetAlign(alBottom);
    pPlot->SetHeight(85);
    pPlot->SetCaption(u"");
    // No bevel: folded to the check box's row, the pane holds that row whole.
    pPlot->SetBevelOuter(bvNone);
    pPlotCheckbox = New<TPanel>(this, pPlot, "pPlotCheckbox");
    pPlotCheckbox->SetTag(-1);
    pPlotCheckbox->SetAlign(alTop);
    // This is also the height of the whole plot pane when folded: xbShowPlotClick shrinks pPlot to
    // it, so that just the check box remains in view.
    pPlotCheckbox->SetHeight(21);
    pPlotCheckbox->SetCaption(u"");
    pPlotCheckbox->OnResize = [this](TObject* s) { pPlotCheckboxResize(s); };
    xbShowPlot = New<TCheckBox>(this, pPlotCheckbox, "xbShowPlot");
    xbShowPlot->SetTag(22);
    xbShowPlot->SetCaption(u"Show Plots");
    xbShowPlot->SetBounds(2, 2, 215, 17);
    xbShowPlot->OnClick = [this](TObject* s) { xbShowPlotClick(s); };
    spPlot = New<TSplitter>(this, this, "spPlot");
    spPlot->SetTag(-1);
    spPlot->SetAlign(alBottom);

    pFind = New<TPanel>(this, this, "pFind");
    pFind->SetTag(-1);
    pFind->SetAlign(alTop);
    pFind->SetHeight(26);
    pFind->SetCaption(u"");
    pFind->SetVisible(false);
    lFind = New<TLabel>(this, pFind, "lFind");
    lFind->SetTag(24);
    lFind->SetCaption(u"Find What");
    lFind->SetBounds(4, 6, 60, 15);
    eFindText = New<TEdit>(this, pFind, "eFindText");
    eFindText->SetTag(-1);
    eFindText->SetBounds(66, 2, 148, 21);
    eFindText->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { eFindTextKeyDown(s, key, shift); };
    // The find row is hidden as soon as the edit box loses the focus, so it takes up space only
    // during a search.
    eFindText->OnExit = [this](TObject*) { pFind->SetVisible(false); };

    pcMain = New<TPageControl>(this, this, "pcMain");
    pcMain->SetTag(-1);
    pcMain->SetAlign(alClient);
    tsStandard = AddPage(this, pcMain, "tsStandard", 2);
    tsCustom = AddPage(this, pcMain, "tsCustom", 3);
    pcStandard = New<TPageControl>(this, tsStandard, "pcStandard");
    pcStandard->SetTag(-1);
    pcStandard->SetAlign(alClient);
    pcCustom = New<TPageControl>(this, tsCustom, "pcCustom");
    pcCustom->SetTag(-1);
    pcCustom->SetAlign(alClient);

    // The names and the two tables of tree members below all follow the order of Kind and
    // kPaletteKinds. An entry out of place would register a tree under the palette index of
    // another kind.
    static const char* const kKindNames[kPaletteKindCount] = {"Items", "Creatures", "Encounters", "Doors", "Sounds",
                                                               "Triggers", "Waypoints", "Placeables", "Stores"};
    TTreeView** standardTrees[kPaletteKindCount] = {&tvStandardItems,    &tvStandardCreatures, &tvStandardEncounters,
                                                    &tvStandardDoors,    &tvStandardSounds,    &tvStandardTriggers,
                                                    &tvStandardWaypoints, &tvStandardPlaceables, &tvStandardStores};
    TTreeView** customTrees[kPaletteKindCount] = {&tvCustomItems,     &tvCustomCreatures, &tvCustomEncounters,
                                                  &tvCustomDoors,     &tvCustomSounds,    &tvCustomTriggers,
                                                  &tvCustomWaypoints, &tvCustomPlaceables, &tvCustomStores};
    auto addTree = [this](TTabSheet* page, const std::string& name, bool custom) {
        auto* tree = New<TTreeView>(this, page, name);
        tree->SetTag(-1);
        tree->SetAlign(alClient);
        tree->SetReadOnly(!custom);
        // Custom trees are not read-only, so this refusal is what keeps their captions from being
        // edited in place.
        tree->OnEditing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
        tree->OnChange = [this](TObject* s, TTreeNode* n) { tvChange(s, n); };
        tree->OnClick = [this](TObject* s) { tvClick(s); };
        tree->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
            tvCustomMouseDown(s, b, shift, x, y);
        };
        tree->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { tvKeyDown(s, key, shift); };
        return tree;
    };
    for (int kind = 0; kind < kPaletteKindCount; ++kind) {
        const std::string suffix = kKindNames[kind];
        StandardPages[kind] = AddPage(this, pcStandard, ("tsStandard" + suffix).c_str(), -1);
        StandardPages[kind]->SetCaption(plat::rtl::ToUString(suffix));
        *standardTrees[kind] = addTree(StandardPages[kind], "tvStandard" + suffix, false);
        CustomPages[kind] = AddPage(this, pcCustom, ("tsCustom" + suffix).c_str(), -1);
        CustomPages[kind]->SetCaption(plat::rtl::ToUString(suffix));
        *customTrees[kind] = addTree(CustomPages[kind], "tvCustom" + suffix, true);
        // The index leads from here to the tree and, through IndexOfTree, back again. The category
        // list with the same index belongs to this tree.
        trees_[kPaletteKinds[kind].StandardIndex] = *standardTrees[kind];
        trees_[kPaletteKinds[kind].CustomIndex] = *customTrees[kind];
    }
    tsTerrain = AddPage(this, pcStandard, "tsTerrain", -1);
    tsTerrain->SetCaption(u"Terrain");
    tvTerrain = New<TTreeView>(this, tsTerrain, "tvTerrain");
    tvTerrain->SetTag(-1);
    tvTerrain->SetAlign(alClient);
    tvTerrain->SetReadOnly(true);
    tvTerrain->OnEditing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    tvTerrain->OnChange = [this](TObject* s, TTreeNode* n) { tvTerrainChange(s, n); };
    tvTerrain->OnClick = [this](TObject* s) { tvTerrainClick(s); };
    tvTerrain->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        tvTerrainMouseDown(s, b, shift, x, y);
    };
    tvTerrain->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { tvKeyDown(s, key, shift); };
    trees_[kTerrainPalette] = tvTerrain;
    // The inner pages show no tabs, so the page on top is chosen from code, as the calls below do
    // for the first display.
    for (int i = 0; i < pcStandard->PageCount(); ++i) pcStandard->Pages(i)->SetTabVisible(false);
    for (int i = 0; i < pcCustom->PageCount(); ++i) pcCustom->Pages(i)->SetTabVisible(false);
    pcStandard->SetActivePage(tsTerrain);
    pcCustom->SetActivePage(CustomPages[kCreature]);
    pcMain->SetActivePage(tsStandard);

    pmFrame = new TPopupMenu(this);
    pmFrame->SetName("pmFrame");
    pmFrame->SetAutoPopup(false);
    miEdit = AddItem(this, pmFrame, "miEdit", u"&Edit", 4);
    miCopy = AddItem(this, pmFrame, "miCopy", u"Edit &Copy", 5);
    miNew = AddItem(this, pmFrame, "miNew", u"&New", 6);
    miDelete = AddItem(this, pmFrame, "miDelete", u"&Delete", 7);
    N2 = AddItem(this, pmFrame, "N2", u"-", -1);
    miUpdateInstances = AddItem(this, pmFrame, "miUpdateInstances", u"Update Instances", 8);
    miUpdateInstances->OnClick = [this](TObject* s) { miUpdateInstancesClick(s); };
    miExport = AddItem(this, pmFrame, "miExport", u"Export", 9);
    miImport = AddItem(this, pmFrame, "miImport", u"Import", 10);
    N3 = AddItem(this, pmFrame, "N3", u"-", -1);
    miDefault = AddItem(this, pmFrame, "miDefault", u"&Restore Default", -1);
    miFind = AddItem(this, pmFrame, "miFind", u"Find Text", 25);
    miFind->OnClick = [this](TObject* s) { miFindClick(s); };
    miRefreshPalette = AddItem(this, pmFrame, "miRefreshPalette", u"Refresh Palette", 23);
    miRefreshPalette->OnClick = [this](TObject* s) { miRefreshPaletteClick(s); };
    miEdit->OnClick = [this](TObject* s) { miEditClick(s); };
    // Edit and Edit Copy share a handler; the sender is all that differs between the two calls.
    miCopy->OnClick = [this](TObject* s) { miEditClick(s); };
    miNew->OnClick = [this](TObject* s) { miNewClick(s); };
    miDelete->OnClick = [this](TObject* s) { miDeleteClick(s); };
}

// lists must hold kPaletteCount pointers in palette index order. The pane borrows them and the
// loader: ReleaseLists empties the lists and forgets the pointers, but deletes neither.
void TfraMainPalette::AttachLists(PaletteCategoryList* const* lists, TKRPaletteLoader* loader) {
    for (int i = 0; i < kPaletteCount; ++i) CategoryLists[i] = lists[i];
    Loader = loader;
}

void TfraMainPalette::ReleaseLists() {
    for (TTreeView* tree : trees_) {
        if (tree == nullptr) continue;
        for (TTreeNode* node = tree->Items().GetFirstNode(); node != nullptr;) {
            // Fetched before the deletion, after which the node can no longer be asked for its
            // neighbour.
            TTreeNode* next = node->getNextSibling();
            DeletePaletteNode(node);
            node = next;
        }
    }
    // Taken by reference, so that the null is stored in the member itself. A second call then
    // finds nothing left to clear.
    for (auto*& list : CategoryLists) {
        if (list != nullptr) list->clear();
        list = nullptr;
    }
    // The loader may outlive the pane, so it must not keep pointers to a tree and a list that are
    // about to go.
    if (Loader != nullptr) Loader->Init(nullptr, nullptr);
    Loader = nullptr;
}

// An index out of range gives null instead of reading past trees_, and LoadPaletteIndex relies on
// that to ignore it.
TTreeView* TfraMainPalette::GetTreeView(int32_t index) const {
    return index >= 0 && index < kPaletteCount ? trees_[index] : nullptr;
}

// Slots without a tree are skipped, so a null control yields -1 and not the first empty slot.
int32_t TfraMainPalette::IndexOfTree(const TControl* control) const {
    for (int i = 0; i < kPaletteCount; ++i)
        if (trees_[i] != nullptr && trees_[i] == control) return i;
    return -1;
}

// A control that is none of the trees has index -1, which lies below the first custom index and so
// counts as not custom.
bool TfraMainPalette::IsCustomTree(const TControl* control) const {
    return IndexOfTree(control) >= kFirstCustomPalette;
}

TTreeView* TfraMainPalette::PaletteTree(uint16_t resourceType, bool custom) {
    const PaletteKind* kind = PaletteKindOfType(resourceType);
    return kind ? GetTreeView(custom ? kind->CustomIndex : kind->StandardIndex) : nullptr;
}

bool TfraMainPalette::CustomPageShown() { return pcMain->ActivePage() == tsCustom; }

TToolButton* TfraMainPalette::KindButton(int kind) const {
    switch (kind) {
        case kItem: return tbItems;
        case kCreature: return tbCreatures;
        case kEncounter: return tbEncounters;
        case kDoor: return tbDoors;
        case kSound: return tbSounds;
        case kTrigger: return tbTriggers;
        case kWaypoint: return tbWaypoints;
        case kPlaceable: return tbPlaceables;
        case kStore: return tbStores;
        default: return nullptr;
    }
}

// Goes down from the outer page to the inner page control and from its active page to the tree.
// Right after BuildDesign that is tsStandard, pcStandard, tsTerrain and tvTerrain. A missing step
// gives null.
TTreeView* TfraMainPalette::GetActiveTreeView() const {
    // typeTag is a null pointer that is never read; it only tells the lambda which class to look
    // for. The search covers direct children and returns the first match.
    auto firstOf = [](TWinControl* parent, auto* typeTag) -> std::remove_pointer_t<decltype(typeTag)>* {
        using Wanted = std::remove_pointer_t<decltype(typeTag)>;
        if (parent == nullptr) return nullptr;
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* found = dynamic_cast<Wanted*>(parent->Controls(i))) return found;
        return nullptr;
    };
    TPageControl* inner = firstOf(pcMain->ActivePage(), static_cast<TPageControl*>(nullptr));
    if (inner == nullptr) return nullptr;
    return firstOf(inner->ActivePage(), static_cast<TTreeView*>(nullptr));
}

// The caller owns the dialog. Tasks count from 1, so the first one is already current when the
// dialog is returned.
TdlgProgress* TfraMainPalette::NewProgress(TWinControl* owner, bool taskPanel, int taskCount) {
    auto* progress = new TdlgProgress(owner, taskPanel);
    progress->TaskCount = taskCount;
    progress->CurrentTask = 1;
    return progress;
}

// Setting the member to null matters as much as freeing it, since LoadPaletteCombo tests it and
// LoadPaletteIndex passes it on. Calling this without a dialog does nothing.
void TfraMainPalette::FreeProgress() {
    if (Progress != nullptr) {
        Progress->Free();
        Progress = nullptr;
    }
}

void TfraMainPalette::LoadSettings() {
    LocalizeControls(this, kPaletteLocalization);
    // The plot manager gets its texts and callbacks here, so InstallPlotManager has to be called
    // before LoadSettings.
    if (PlotManager != nullptr) {
        PlotManager->Localize();
        PlotManager->SetBlueprintSelected(
            [this](int32_t type, const CResRef& resRef) { SelectPlotBlueprint(type, resRef); });
        PlotManager->SetPlotsChanged([this] { OnPlotsChanged(); });
    }
    const CExoString settings = SettingsFilePath();
    SettingsPath = settings.Text() ? settings.Text() : "";
    plat::rtl::TIniFile ini(SettingsPath);
    xbShowPlot->SetChecked(ini.ReadBool("General", "PlotManager", false));
    // While the flag is up, folding the plot pane holds its height in heldPlotHeight_ and does not
    // write it, so starting up leaves the size in the settings file alone.
    loadingSettings_ = true;
    xbShowPlotClick(xbShowPlot);
    loadingSettings_ = false;
}

void TfraMainPalette::InstallPlotManager(TPlotManagerPane* manager) {
    PlotManager = manager;
    // A null manager just clears the member. Otherwise the control moves into pPlot and fills what
    // the check box row leaves free.
    if (TControl* control = manager ? manager->Control() : nullptr) {
        control->SetParent(pPlot);
        control->SetAlign(alClient);
    }
}

int32_t TfraMainPalette::StoredPlotHeight() const {
    // A height held from the fold at start-up goes before the one in the file. The value 80 serves
    // when there is no settings path or the file has no entry.
    if (heldPlotHeight_ >= 0) return heldPlotHeight_;
    if (SettingsPath.empty()) return 80;
    plat::rtl::TIniFile ini(SettingsPath);
    return ini.ReadInteger("General", "PlotManagerSize", 80);
}

void TfraMainPalette::xbShowPlotClick(TObject*) {
    if (xbShowPlot->Checked()) {
        pPlot->SetClientHeight(StoredPlotHeight());
    } else {
        if (loadingSettings_) {
            heldPlotHeight_ = pPlot->ClientHeight();
        } else if (!SettingsPath.empty()) {
            plat::rtl::TIniFile ini(SettingsPath);
            ini.WriteInteger("General", "PlotManagerSize", pPlot->ClientHeight());
            // The file now has the latest height, so the held one is given up. Folding a pane 120
            // high writes 120, and the next tick of the box reads 120 back.
            heldPlotHeight_ = -1;
        }
        pPlot->SetClientHeight(pPlotCheckbox->Height());
    }
}

void TfraMainPalette::pPlotCheckboxResize(TObject*) {
    xbShowPlot->SetLeft(2);
    // Leaves 2 pixels free on each side: a row 219 wide gives a check box of 215, the width it has
    // in the design.
    xbShowPlot->SetWidth(pPlotCheckbox->Width() - 4);
}

void TfraMainPalette::LoadPlotManager() {
    TfrmFrame* frame = Frame();
    // Without a plot manager, a frame or an open module with its info, nothing is loaded and the
    // plot pane stays as it was.
    if (PlotManager == nullptr || frame == nullptr || frame->Module == nullptr || !frame->Module->ModuleInfo) return;
    PlotManager->Load(frame->Module->ModuleInfo->EventScripts[kAcquireScriptEvent].CopyToString());
}

void TfraMainPalette::LoadPaletteCombo() {
    cbPalettes->Items().Clear();
    int added = 0;
    for (const PaletteComboItem& item : kPaletteCombo) {
        cbPalettes->Items().Add(Wide(GetTlkString(item.StrRef)));
        // There are ten entries but nine steps: added reaches 10 at the last entry, and the bar is
        // not stepped for it. Without a dialog the list is filled just the same.
        if (Progress != nullptr && ++added < 10) Progress->StepTask();
    }
}

void TfraMainPalette::LoadPaletteIndex(int32_t index, CRes* moduleResource) {
    if (Loader == nullptr || GetTreeView(index) == nullptr) return;
    // The loader works on whichever tree and list it was last given, so it must be pointed at this
    // palette before loading.
    Loader->Init(GetTreeView(index), CategoryLists[index]);
    Loader->LoadPalette(index, moduleResource, true, Progress);
    // Comes after the load, because until blueprints hang below it every category looks empty and
    // would be removed.
    Loader->PruneEmptyCategories();
}

void TfraMainPalette::LoadAllPalettes(CRes* moduleResource) {
    FreeProgress();
    // Eleven tasks: the combo list is the first, the standard palettes together the second, and
    // the nine custom palettes are 3 to 11.
    Progress = NewProgress(this, true, 11);
    Progress->SetTitle(FormatTlkString(kStrRefLoadTitle));
    cbPalettes->Items().Clear();
    Progress->CurrentTask = 1;
    Progress->SetStatusText(GetTlkString(kStrRefLoadStatus));
    Progress->SetTaskText(GetTlkString(kStrRefLoadCombo));
    Progress->SetTaskRange(0, 10);
    Progress->SetTaskPosition(0);
    Progress->Show();
    // An optional hook that runs as each task begins, after the dialog has been given the task's
    // text.
    if (OnLoadTask) OnLoadTask(*Progress);
    LoadPaletteCombo();

    Progress->CurrentTask = 2;
    Progress->UpdateTotal();
    Progress->SetTaskText(GetTlkString(kStrRefLoadStandard));
    Progress->SetTaskRange(0, 9);
    Progress->SetTaskPosition(0);
    if (OnLoadTask) OnLoadTask(*Progress);
    Pump();
    const int standardOrder[] = {kCreature, kDoor, kEncounter, kItem, kStore, kPlaceable, kSound, kTrigger, kWaypoint};
    // The bar counts finished palettes, so it is stepped before each palette except the first:
    // eight steps for nine palettes.
    bool first = true;
    for (int kind : standardOrder) {
        if (!first) {
            Progress->StepTask();
            Pump();
        }
        first = false;
        // Doors have their own load because an open area adds the doors of its tileset to the
        // standard ones.
        if (kind == kDoor)
            LoadDoorPalette();
        else
            LoadPaletteIndex(kPaletteKinds[kind].StandardIndex, nullptr);
    }
    int task = 3;
    for (const CustomTask& load : kCustomLoads) {
        Progress->CurrentTask = task++;
        Progress->UpdateTotal();
        Progress->SetTaskText(GetTlkString(load.TaskText));
        if (OnLoadTask) OnLoadTask(*Progress);
        Pump();
        // Only the custom palettes are read with the module's resource; the standard ones above
        // get null.
        LoadPaletteIndex(kPaletteKinds[load.Kind].CustomIndex, moduleResource);
    }
    // Terrain has no task of its own in the dialog, and without an open area this call does
    // nothing.
    LoadTerrainPalette();
    FreeProgress();
}

void TfraMainPalette::LoadDoorPalette() {
    // The general doors are loaded whatever follows. Each early return below just leaves the tree
    // without the doors of a tileset.
    LoadPaletteIndex(kPaletteKinds[kDoor].StandardIndex, nullptr);
    TfrmFrame* frame = Frame();
    TfrmViewerArea* viewer = frame ? frame->AreaViewer : nullptr;
    TArea* area = viewer ? viewer->GetArea() : nullptr;
    if (area == nullptr || area->m_pTileSet == nullptr || Loader == nullptr) return;
    C2DA doorTypes{CResRef("doortypes")};
    if (!doorTypes.Load()) return;
    const int tileSetColumn = doorTypes.GetColumnIndex("TileSet");
    const int templateColumn = doorTypes.GetColumnIndex("TemplateResRef");
    if (tileSetColumn < 0 || templateColumn < 0) return;
    // Both sides are compared in lower case, so a table entry TTX01 matches a tileset named ttx01.
    const CExoString tileSet = area->m_pTileSet->GetResRef().LowerCase();
    Loader->Init(tvStandardDoors, CategoryLists[kPaletteKinds[kDoor].StandardIndex]);
    bool added = false;
    for (int row = 0; row < doorTypes.m_nNumRows; ++row) {
        CExoString value;
        if (!doorTypes.GetString(row, tileSetColumn, value)) continue;
        // Only the doors made for the area's own tileset join its standard door palette.
        if (value.LowerCase() != tileSet) continue;
        CExoString resRef;
        // A matching row with no blueprint name has nothing to place and is passed over.
        if (!doorTypes.GetString(row, templateColumn, resRef) || resRef.IsEmpty()) continue;
        if (Loader->AddBlueprintNode(kTileSetDoorCategory, kPaletteKinds[kDoor].ResourceType, true, CResRef(resRef)))
            added = true;
    }
    // One sort after the loop puts the new doors in order among those already loaded; if no row
    // matched, the order is left alone.
    if (added) tvStandardDoors->AlphaSort(true);
}

void TfraMainPalette::LoadTerrainPalette() {
    TfrmFrame* frame = Frame();
    TfrmViewerArea* viewer = frame ? frame->AreaViewer : nullptr;
    TArea* area = viewer ? viewer->GetArea() : nullptr;
    // The terrain tree depends on the tileset of the area in the viewer. Without one the tree
    // keeps what it holds.
    if (area == nullptr || area->m_pTileSet == nullptr || Loader == nullptr) return;
    Loader->Init(tvTerrain, CategoryLists[kTerrainPalette]);
    Loader->LoadTerrainPalette(*area->m_pTileSet);
    Loader->PruneEmptyCategories();
}

void TfraMainPalette::ReloadCustomPalettes() {
    TfrmFrame* frame = Frame();
    // Null when no module is open; the palettes are then loaded without a module resource.
    CRes* resource = frame && frame->Module && frame->Module->ModuleInfo ? frame->Module->ModuleInfo->m_pRes : nullptr;
    // Reading the palettes again changes nothing of the module; the Build that writes them
    // marks the module when the files it wrote differ.
    for (int kind : {kCreature, kDoor, kEncounter, kItem, kPlaceable, kSound, kStore, kTrigger, kWaypoint})
        LoadPaletteIndex(kPaletteKinds[kind].CustomIndex, resource);
}

void TfraMainPalette::ReloadCustomPalette(int32_t index, CRes* moduleResource) {
    const PaletteKind* kind = PaletteKindOfIndex(index);
    // A standard palette index also finds a kind, so the second test is needed to keep this method
    // to custom palettes.
    if (kind == nullptr || index < kFirstCustomPalette) return;
    FreeProgress();
    Progress = NewProgress(this, false, 1);
    Progress->SetTitle(FormatTlkString(kStrRefLoadTitle));
    // The match compares addresses, which relies on PaletteKindOfIndex returning a pointer into
    // kPaletteKinds itself and not a copy of the row.
    for (const CustomTask& load : kCustomLoads)
        if (&kPaletteKinds[load.Kind] == kind) Progress->SetTaskText(GetTlkString(load.TaskText));
    LoadPaletteIndex(index, moduleResource);
    FreeProgress();
}

void TfraMainPalette::RefreshCustomTree(TTreeView* tree) {
    // A standard tree, or a control that is no palette tree, is ignored, so a caller can pass
    // whichever tree is active.
    if (!IsCustomTree(tree)) return;
    TfrmFrame* frame = Frame();
    CRes* resource = frame && frame->Module && frame->Module->ModuleInfo ? frame->Module->ModuleInfo->m_pRes : nullptr;
    ReloadCustomPalette(IndexOfTree(tree), resource);
}

// Reloads only the custom creatures, doors, placeables and items, under the same task texts as the
// full load. OnPlotsChanged uses it to avoid reading all nine kinds again.
void TfraMainPalette::ReloadPlotBlueprintPalettes(CRes* moduleResource) {
    FreeProgress();
    Progress = NewProgress(this, true, 4);
    Progress->SetTitle(FormatTlkString(kStrRefLoadTitle));
    Progress->SetStatusText(GetTlkString(kStrRefLoadStatus));
    const CustomTask tasks[] = {{kCreature, 67150}, {kDoor, 67153}, {kPlaceable, 67154}, {kItem, 67151}};
    int task = 1;
    for (const CustomTask& load : tasks) {
        Progress->CurrentTask = task++;
        Progress->SetTaskText(GetTlkString(load.TaskText));
        LoadPaletteIndex(kPaletteKinds[load.Kind].CustomIndex, moduleResource);
    }
    FreeProgress();
}

void TfraMainPalette::ReloadAll() {
    TfrmFrame* frame = Frame();
    LoadAllPalettes(frame && frame->Module && frame->Module->ModuleInfo ? frame->Module->ModuleInfo->m_pRes : nullptr);
}

void TfraMainPalette::OnPlotsChanged() {
    // The plot manager is read again first, then the four palettes, and last the conversation and
    // script branches of the contents pane, which can be reached only through the frame.
    LoadPlotManager();
    TfrmFrame* frame = Frame();
    ReloadPlotBlueprintPalettes(frame && frame->Module && frame->Module->ModuleInfo ? frame->Module->ModuleInfo->m_pRes
                                                                                   : nullptr);
    if (frame) {
        frame->fraInventory->RefreshConversations();
        frame->fraInventory->RefreshScripts();
    }
}

void TfraMainPalette::SelectQuietly(TTreeView* tree, TTreeNode* node) {
    // Selecting from code raises the tree's change event just as a click does. The flag is up only
    // during that call, so the handler can tell the two apart.
    SuppressSelection = 1;
    tree->SetSelected(node);
    SuppressSelection = 0;
    // Shown, its folder open: the designer sees which blueprint was saved and can arm it.
    if (node != nullptr) node->MakeVisible();
}

// Brings one saved blueprint up to date in its tree and returns the data of its node. An unusable
// index, no loader or no blueprint name gives null with the tree unchanged.
PaletteData* TfraMainPalette::UpdateBlueprintNode(const TKRCustomPaletteDataStruct& request) {
    TTreeView* tree = GetTreeView(request.PaletteIndex);
    if (tree == nullptr || Loader == nullptr || request.ResRef == nullptr) return nullptr;
    Loader->Init(tree, CategoryLists[request.PaletteIndex]);
    TTreeNode* result = request.Node;
    if (request.Node != nullptr && !request.Node->Deleted()) {
        CExoString caption;
        // Without a name the caption stays empty, so a node that shows any text counts as renamed.
        if (request.Name) request.Name->GetText(EditingLanguage, caption, 0, true);
        const bool renamed = Narrow(request.Node->Text()) != caption;
        // A node that has kept both its caption and its category is left alone, and so is the
        // selection. Changing "Chest" to "Old Chest", or moving it to another category, replaces
        // the node.
        if (renamed || Loader->FindCategoryNode(request.CategoryId) != request.Node->Parent()) {
            // The node is deleted and added anew, so request.Node must not be used after this
            // line; result is the node that counts.
            DeletePaletteNode(request.Node);
            result = Loader->AddBlueprintNode(request.CategoryId, request.ResourceType, true, *request.ResRef);
            tree->AlphaSort(true);
            SelectQuietly(tree, result);
        }
    } else {
        result = Loader->AddBlueprintNode(request.CategoryId, request.ResourceType, false, *request.ResRef);
        // The category may be absent from the tree, since loading a palette prunes those that are
        // empty. Reloading the whole tree is the second attempt at getting the node.
        if (result == nullptr) {
            RefreshCustomTree(tree);
            // The rebuilt tree holds the blueprint when the default palette has its category.
            for (int i = 0; i < tree->Items().Count() && result == nullptr; ++i) {
                TTreeNode* node = tree->Items().Item(i);
                // Category nodes are passed over as well, because a match needs node data with the
                // blueprint's own name. The loop ends at the first one found.
                if (const PaletteData* data = NodeData(node); data && data->ResRef == *request.ResRef) result = node;
            }
        }
        tree->AlphaSort(true);
        SelectQuietly(tree, result);
    }
    return NodeData(result);
}

bool TfraMainPalette::SaveCustomPalettes(const CExoString& folder) {
    TfrmFrame* frame = Frame();
    FreeProgress();
    // Stays true when there is no loader, as the loop then writes nothing and nothing fails.
    bool ok = true;
    {
        // Within the Build the save is a stage of the Build's box; a module save shows its own.
        ProgressReport report(frame ? static_cast<TWinControl*>(frame) : this, true, 9);
        TdlgProgress& box = report.Box();
        report.Show(FormatTlkString(kStrRefSaveTitle));
        box.SetStatusText(GetTlkString(kStrRefSaveTitle));
        // Index 10 is the first custom palette, so index - 9 gives tasks 1 to 9. Index 13, for
        // example, is task 4 and takes the fourth text, 53128.
        for (int index = kFirstCustomPalette; index <= 18 && Loader != nullptr; ++index) {
            TTreeView* tree = GetTreeView(index);
            Loader->Init(tree, CategoryLists[index]);
            report.StartTask(index - 9);
            box.SetTaskRange(0, tree->Items().Count());
            box.SetTaskPosition(0);
            box.SetTaskText(GetTlkString(kSaveTasks[index - kFirstCustomPalette]));
            // The box's own refresh, not a pass of every pending message per palette: under a
            // window manager each pass waits on the display (a palette file took tens of seconds
            // in a Build).
            box.Refresh();
            // After the first failure the rest are not written.
            if (ok) ok = Loader->SaveCustomPalette(index, folder, &box);
        }
    }
    // Runs after the block has closed and the report is gone, and also when a palette failed. The
    // return value speaks for the palettes alone.
    if (PlotManager != nullptr) PlotManager->SavePlots();
    return ok;
}
