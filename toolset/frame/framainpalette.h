// The blueprint palette pane at the right of the main window: nineteen trees (standard and
// custom per blueprint kind and the terrain of the current area's tileset), whose nodes arm the
// current area viewer for placing or painting; it loads the palettes with the module, keeps the
// custom trees in step with saved blueprints, writes them with the module, finds nodes by text
// and holds the plot manager's panel.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "exobase/exostring.h"
#include "palette/frablueprintselect.h"
#include "palette/paletteloader.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class CExoLocString;
class CExoStringList;
class CRes;
class TGITFile;
class TKRContainer;
class TKREncounter;
class TdlgProgress;
class TfrmFrame;

// The request with which an editor or wizard hands a saved blueprint to the pane.
struct TKRCustomPaletteDataStruct {
    const CResRef* ResRef = nullptr;
    plat::ui::TTreeNode* Node = nullptr;  // the node edited; none for a new blueprint or a copy
    uint8_t CategoryId = kNoCategory;
    int32_t PaletteIndex = 0;  // 10..18
    int32_t ResourceType = 0;
    const CExoLocString* Name = nullptr;
};

// The plot manager the pane hosts in its plot panel; installed by the plot subsystem.
class TPlotManagerPane {
public:
    virtual ~TPlotManagerPane() = default;
    virtual plat::ui::TControl* Control() = 0;
    virtual void Localize() = 0;
    // Called with the blueprint's resource type and resref the designer picks in a plot.
    virtual void SetBlueprintSelected(std::function<void(int32_t type, const CResRef& resRef)> callback) = 0;
    virtual void SetPlotsChanged(std::function<void()> callback) = 0;
    // The module's item-acquired script, then the tree rebuilt.
    virtual void Load(const CExoString& acquireScript) = 0;
    virtual void SavePlots() = 0;
    // Not empty when a plot uses the blueprint.
    virtual CExoString PlotsUsingBlueprint(const CResRef& resRef, int32_t type) = 0;
};

class TfraMainPalette : public plat::ui::TFrame, public TPaletteTreeSource {
    PLAT_CLASS(TfraMainPalette, plat::ui::TFrame)
public:
    explicit TfraMainPalette(plat::rtl::TComponent* owner);
    ~TfraMainPalette() override;

    // The main window's lists and loader (not owned), given at start-up.
    void AttachLists(PaletteCategoryList* const* lists, TKRPaletteLoader* loader);
    // Empties every tree (freeing its node data) and forgets the lists and the loader.
    void ReleaseLists();
    void LoadSettings();
    void LoadAllPalettes(CRes* moduleResource);
    void LoadPlotManager();
    void LoadTerrainPalette();
    void LoadDoorPalette();
    void ReloadAll();
    void ReloadCustomPalettes();
    void OnPlotsChanged();
    PaletteData* UpdateBlueprintNode(const TKRCustomPaletteDataStruct& request);
    bool SaveCustomPalettes(const CExoString& folder);
    plat::ui::TTreeNode* SelectBlueprint(int32_t resourceType, bool show, const CResRef& resRef);
    plat::ui::TTreeView* GetActiveTreeView() const;
    plat::ui::TTreeView* GetTreeView(int32_t index) const;
    bool IsCustomTree(const plat::ui::TControl* control) const;
    // The palette index of a tree; -1 for another control.
    int32_t IndexOfTree(const plat::ui::TControl* control) const;

    void LoadPaletteCombo();
    void LoadPaletteIndex(int32_t index, CRes* moduleResource);
    void ReloadCustomPalette(int32_t index, CRes* moduleResource);
    void RefreshCustomTree(plat::ui::TTreeView* tree);
    void ReloadPlotBlueprintPalettes(CRes* moduleResource);
    void ShowFindBox();
    plat::ui::TTreeNode* FindText(const CExoString& text, bool fromNext, bool show);
    void PreparePopupMenu();
    void ReleasePaintButtons();
    void SelectPlotBlueprint(int32_t resourceType, const CResRef& resRef);
    // Before a blueprint is deleted: when a plot uses it, asks "Remove Plot?"; false for No.
    bool ConfirmPlotBlueprintDelete(int32_t resourceType, const CResRef& resRef);
    // The selected blueprint of the active tree exported with what it needs; category nodes
    // export nothing.
    void miExportClick(plat::rtl::TObject* sender);
    // A blueprint file of the active custom tree's kind (any kind elsewhere) imported, then
    // every palette reloaded; true when it imported.
    bool ImportIntoCustomPalette();

    // Published handlers.
    void tvChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvClick(plat::rtl::TObject* sender);
    void tvTerrainChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvTerrainClick(plat::rtl::TObject* sender);
    void tvTerrainMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                            int x, int y);
    void tvCustomMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                           int x, int y);
    void tvKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void tbPaletteClick(plat::rtl::TObject* sender);
    void sbTerrainClick(plat::rtl::TObject* sender);
    void sbStartLocationClick(plat::rtl::TObject* sender);
    void cbPalettesChange(plat::rtl::TObject* sender);
    void eFindTextKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void miFindClick(plat::rtl::TObject* sender);
    void miRefreshPaletteClick(plat::rtl::TObject* sender);
    void miUpdateInstancesClick(plat::rtl::TObject* sender);
    void xbShowPlotClick(plat::rtl::TObject* sender);
    void pPlotCheckboxResize(plat::rtl::TObject* sender);

    // What the blueprint selection frames read.
    plat::ui::TTreeView* PaletteTree(uint16_t resourceType, bool custom) override;
    bool CustomPageShown() override;
    bool BlueprintCommandsAvailable() override;
    bool HasBlueprintWizard(uint16_t resourceType) override;
    bool RunBlueprintWizard(uint16_t resourceType) override;
    int EditBlueprintCopy(plat::ui::TTreeNode* node) override;

    // The blueprint commands of the popup menu and the keys: Edit and Edit Copy, Enter on a
    // custom tree, New, and Delete with the references of items and creatures.
    void miEditClick(plat::rtl::TObject* sender);
    void miNewClick(plat::rtl::TObject* sender);
    void EditNode(plat::ui::TTreeNode* node);
    void EditSelected();
    void NewBlueprint();
    void miDeleteClick(plat::rtl::TObject* sender);
    // False when the designer declines (and, for creatures, for an empty resref).
    bool RemoveItemReferences(const CResRef& resRef);
    bool RemoveCreatureReferences(const CResRef& resRef);
    // True when the container (blueprint form only) held the item.
    static bool RemoveItemFromContainer(const CResRef& resRef, TKRContainer* container);
    // Deletes the node's blueprint file from the work folder and rescans it; the node then goes
    // back to the game blueprint it shadowed, or goes. A name that is no plain resref, or a file
    // that cannot be deleted, is reported and leaves the node. From the pane the module is marked
    // modified and a removed node disarms the viewer.
    bool DeleteBlueprintFile(plat::ui::TTreeNode* node, bool fromPane);
    // False, with a warning, for a name that is no plain resref (letters, digits and
    // underscores, at most 16).
    bool CheckDeletableName(const CResRef& resRef);
    // The kind's tool button clicked, by blueprint type.
    void ClickKindButton(int32_t resourceType);
    // Selects the node (none for no selection) without arming the viewer, and shows it.
    void SelectQuietly(plat::ui::TTreeView* tree, plat::ui::TTreeNode* node);

    // Members.
    PaletteCategoryList* CategoryLists[kPaletteCount] = {};  // not owned: the main window's
    TKRPaletteLoader* Loader = nullptr;                       // not owned: the main window's
    TdlgProgress* Progress = nullptr;                         // the load that runs; owned
    // The button of the last press on a tree (0 left, 1 right, 2 middle), 1 while the pane
    // selects by itself; while not 0 a selection change does not arm the viewer.
    uint8_t SuppressSelection = 0;
    std::string SettingsPath;
    TPlotManagerPane* PlotManager = nullptr;  // not owned; none until the plot pane comes
    // Hosts the plot manager's control in the plot panel, under the check box; before LoadSettings.
    void InstallPlotManager(TPlotManagerPane* manager);
    // Called with a full load's progress dialog as each task begins; for observers in tests.
    std::function<void(TdlgProgress&)> OnLoadTask;

    plat::ui::TPanel* pTop;
    plat::ui::TSpeedButton *sbStartLocation, *sbTerrain;
    plat::ui::TComboBox* cbPalettes;
    plat::ui::TToolBar* tbPaletteSwitcher;
    plat::ui::TToolButton *tbCreatures, *tbDoors, *tbEncounters, *tbItems, *tbStores, *tbPlaceables, *tbSounds,
        *tbTriggers, *tbWaypoints;
    plat::ui::TPageControl *pcMain, *pcStandard, *pcCustom;
    plat::ui::TTabSheet *tsStandard, *tsCustom, *tsTerrain;
    plat::ui::TTabSheet* StandardPages[kPaletteKindCount];
    plat::ui::TTabSheet* CustomPages[kPaletteKindCount];
    plat::ui::TTreeView* tvTerrain;
    plat::ui::TTreeView *tvStandardItems, *tvStandardCreatures, *tvStandardEncounters, *tvStandardDoors,
        *tvStandardSounds, *tvStandardTriggers, *tvStandardWaypoints, *tvStandardPlaceables, *tvStandardStores;
    plat::ui::TTreeView *tvCustomItems, *tvCustomCreatures, *tvCustomEncounters, *tvCustomDoors, *tvCustomSounds,
        *tvCustomTriggers, *tvCustomWaypoints, *tvCustomPlaceables, *tvCustomStores;
    plat::ui::TSplitter* spPlot;
    plat::ui::TPanel *pPlot, *pPlotCheckbox;
    plat::ui::TCheckBox* xbShowPlot;
    plat::ui::TPanel* pFind;
    plat::ui::TLabel* lFind;
    plat::ui::TEdit* eFindText;
    plat::ui::TPopupMenu* pmFrame;
    plat::ui::TMenuItem *miEdit, *miCopy, *miNew, *miDelete, *N2, *miUpdateInstances, *miExport, *miImport, *N3,
        *miDefault, *miFind, *miRefreshPalette;

private:
    void BuildDesign();
    TfrmFrame* Frame() const;
    // The kind's tool button by kind position (the order of kPaletteKinds).
    plat::ui::TToolButton* KindButton(int kind) const;
    void ShowKindPages(int kind);
    // Object selection mode; without `again` only when objects are not selected already.
    void EnterObjectMode(bool again);
    void EnterTerrainMode();
    TdlgProgress* NewProgress(plat::ui::TWinControl* owner, bool taskPanel, int taskCount);
    void FreeProgress();
    int32_t StoredPlotHeight() const;
    plat::ui::TTreeView* trees_[kPaletteCount] = {};
    // The height the load's fold of the plot panel stands for, kept here instead of stored:
    // the close stores the panel's height over it, so a start that changes nothing leaves
    // the settings file as it was. -1 once a store replaced it.
    int32_t heldPlotHeight_ = -1;
    bool loadingSettings_ = false;
};

// The code of an item of the hidden palette list (-1 outside it), and the kind position (the
// order of kPaletteKinds) a code shows, -1 for the terrain and unknown codes.
int PaletteComboCode(int item);
int PaletteKindOfCode(int code);

// Every creature entry of the encounter naming the resref goes; true whenever an encounter was given.
bool RemoveEncounterCreature(const CResRef& resRef, TKREncounter* encounter);
// The pass over an area's instance file: the creature (a CResRef as the user data) leaves every
// placed encounter; a file holding an encounter counts as changed.
bool RemoveCreatureFromAreaEncounters(void* userData, TGITFile* file, CExoStringList* userList, bool& stop);

// The pane of the main window; null while there is none.
extern TfraMainPalette* MainPalettePane;
