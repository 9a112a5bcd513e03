// The editor's main window: it brings the program-wide services up in a fixed
// order, holds the menus, actions, tool bars and panes, keeps the commands'
// enabled states, stores its layout in the settings and gives the services
// back at shutdown.
#pragma once

namespace spelling { class TKRTSpelling; }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "build/buildhost.h"
#include "conversationeditor/conversationhost.h"
#include "dialogs/dialoghost.h"
#include "exobase/exostring.h"
#include "frame/contentsframelink.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "item/itemdialoghost.h"
#include "objects/instancelinks.h"
#include "objects/template.h"
#include "plat/rtl/classes.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/strings.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plotforms/plothost.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "viewer/viewerframelink.h"

class CExoSound;
class TdlgProgress;
class TdlgVerifyModule;
class TdlgFindInstance;
class CVeyraInterface;
class TModule;
class TKRStartPositionInstance;
class TArea;
class TfrmViewerArea;
class TMainClipBoard;
template <class Data> class TCommand;
namespace plat::ui {
class TPageControl;
class TTabSheet;
}  // namespace plat::ui

// What the main routine hands the main window: the process's arguments after
// the program name, and the folder of the program file (Windows form, no
// trailing backslash). Tests fill it in before they create a main window.
struct TStartUpArguments {
    std::vector<std::string> Arguments;
    std::string ProgramFolder;
};
extern TStartUpArguments StartUpArguments;

// The main window's talk-table caption (StrRef 7791), also the application title.
extern plat::ui::UString ProgramCaption;
// Whether the sound system started; the saved device values are valid only then.
extern bool SoundStarted;
// The engine resource bridge, made by the main window; null before and after.
extern CVeyraInterface* g_pVeyraInterface;

// The key of the game's registry entry the start-up looks for.
inline constexpr const char* kGameRegistryKey = "SOFTWARE\\Halcyte\\KRV\\Korvessa";
inline constexpr int kCategoryListCount = 19;

class TfrmFrame : public plat::ui::TForm, public TInstanceFrameLink, public BuildHost, public PlotHost,
                  public TContentsFrameLink, public ConversationHost, public DialogHost,
                  public ItemDialogHost {
    PLAT_CLASS(TfrmFrame, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    explicit TfrmFrame(plat::rtl::TComponent* owner);
    ~TfrmFrame() override;

    // Start-up pieces.
    static CExoString SettleUserFolder(const std::vector<std::string>& arguments);
    // False after the "Aborting." box; the caller ends the process.
    static bool CreateUserSubfolders(const CExoString& folder);
    static bool CreateUserFolder(const CExoString& path);
    static bool WriteUserIni(const CExoString& folder, const CExoString& name);
    static void RegisterPatchFiles();
    void CheckSpellingLanguage();
    // The designer's spelling word list from the user folder; a damaged one is reported.
    void LoadSpellingWordList();
    void RunStartUpActions();
    void OpenDroppedFile(uintptr_t drop);
    // The whole first dropped path; "" when the drop holds none.
    static std::string FirstDroppedPath(uintptr_t drop);

    // Modified mark and caption.
    void SetModified(int32_t value);
    void SetModuleModified(int32_t value) override { SetModified(value); }
    int32_t GetModuleModified() override { return Modified; }
    void MarkModuleModified() override { SetModified(1); }
    // What the faction and journal editors ask, and the conversation editor after a save.
    void SetModified() override {
        ++SavesReported;
        SetModified(1);
    }
    int32_t EditorSavesReported() override { return SavesReported; }
    // The conversation editor's speaker tags: the instance file of the current area viewer.
    TGITFile* GetViewedInstanceFile() override;

    // The link of the area's instance file: the current viewer; the tree reports go to the
    // contents pane.
    TInstanceViewerLink* GetCurrentViewer() override;
    void InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& caption,
                         int32_t index) override;
    void InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag, const CExoLocString& name,
                                  int32_t index) override;
    void InstanceNodeRemove(int32_t kind, int32_t index) override;
    void MarkCurrentAreaModified() override;
    void ClickAreaViewButton(TAreaViewButton button) override;
    void SetAreaViewButtonDown(TAreaViewButton button, bool down) override;
    // Marks the current viewer modified, when there is one.
    void MarkAreaModified();

    // What the resource browser and its choosers ask (MarkModuleModified above serves both links).
    void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree) override;
    // What the object dialogs ask: the palette pane's creature trees and its blueprint editor.
    plat::ui::TTreeView* CreaturePaletteTree(bool custom) override;
    int EditBlueprint(plat::ui::TTreeNode* node, bool copy) override { return EditBlueprint(node, copy, false); }
    void RefreshContentsConversations() override;
    void RefreshContentsScripts() override;
    // The conversation and inventory editors of the door and placeable dialogs.
    std::unique_ptr<ConversationEditorLink> MakeConversationEditor(plat::rtl::TComponent* owner) override;
    int EditPlaceableInventory(plat::rtl::TComponent* owner, bool instanceForm,
                               std::vector<TKRItemInstance*>* droppedItems, TKRContainer& container) override;
    // The area transition dialog's calls: an open viewer's instance file by area, and the
    // contents pane's rename of a placed object's leaf and listing of a new script.
    TGITFile* OpenAreaInstanceFile(const CResRef& area) override;
    void RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) override;
    void AddScriptToInventory(const CResRef& script) override;
    bool DeleteScript(plat::ui::TWinControl* owner, const CExoString& name) override;
    bool DeleteConversation(plat::ui::TWinControl* owner, const CExoString& name) override;
    void RemoveScriptNode(const CExoString& name) override;
    void RemoveConversationNode(const CExoString& name) override;
    TModuleInfoHolder* ModuleInfoHolder() override;
    bool ConfirmExportOfOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* exportList) override;
    void UpdateCaption(const CExoString& fileName);
    void SetStatusMode(int mode);

    // What the item dialogs ask of the main window.
    void CopyPaletteTree(uint16_t resourceType, bool custom, plat::ui::TTreeView* target) override;
    void MakeViewerContextCurrent() override;
    // The palette pane files the blueprint (TfraMainPalette::UpdateBlueprintNode).
    bool UpdatePaletteBlueprint(const CResRef& resRef, uint8_t category, uint16_t resourceType) override;
    // Selects the node and hands it to EditBlueprint.
    int EditPaletteBlueprint(uint16_t resourceType, int palette, int absoluteIndex, bool copy) override;
    int SelectedPaletteNode(uint16_t resourceType, bool custom) override;

    // Design, settings and layout.
    void Localize();
    void ApplySettings() override;
    void StoreLayout();

    // Enabling groups.
    void EnableModuleActions();
    void DisableModuleActions();
    // Every command of an open area on: what opening the area viewer and opening an area switch on.
    void EnableViewerCommands();
    void EnableObjectFilters(bool on);
    void EnablePreviewActions(bool on);
    void EnableSelectMode(bool on);
    void EnableBlueprintWizards(bool on);
    void HidePaletteWithoutViewer();
    void SyncPaneActions();
    void SyncToolbarActions();
    void SyncSoundPreview();
    void SetAllObjectFilters(bool down);

    // The questions when a viewer closes (Yes, No or Cancel) and before the start area opens.
    int AskSaveArea();
    bool AskOpenStartArea();

    bool ApplicationHelp(uint16_t command, intptr_t data, bool& callHelp);
    void ApplicationHint(TObject* sender);

    // Idle loop.
    void RestoreIdleHandler() override;
    void RenderOnIdle(TObject* sender, bool& done);

    // Areas and editor tabs. The current viewer is AreaViewer: the single viewer in pArea, or
    // the viewer of the active tab.
    bool SelectArea(const CExoString& areaName) override;
    void OpenAreaViewer(plat::ui::TWinControl* host);
    bool CloseAreaViewer(bool ask);
    bool CloseViewer(TfrmViewerArea* viewer, bool ask);
    // With `discard` the tab's viewer goes without a question and without saving.
    void CloseEditorTab(plat::ui::TTabSheet* sheet, bool discard = false);
    int FindEditorTab(const CExoString& areaName);
    static TfrmViewerArea* GetTabViewer(plat::ui::TTabSheet* sheet);
    TfrmViewerArea* FindViewerByResRef(const CResRef& resRef);
    void UpdateTabCaptions();
    bool GetTabsEnabled() override { return TabsEnabled; }
    // Every open viewer: the tabs' in tab order, or the single one.
    std::vector<TfrmViewerArea*> OpenViewers();
    // The timed backups of the open areas into the module's work folder, at the settings'
    // backup interval, so that recovery after a crash brings them back; the module file is
    // not touched.
    plat::ui::TTimer* tAreaBackup = nullptr;
    void CreateAreaBackupTimer();
    void tAreaBackupTimer(plat::rtl::TObject* sender);
    void BackUpOpenAreas();
    // The undo history bound to the current viewer's area (none without one), so that Undo
    // never replays the steps of another area.
    void BindUndoToCurrentViewer();
    void pcEditorChange(TObject* sender);
    void miEditorTabCloseClick(TObject* sender);
    void pcEditorContextPopup(TObject* sender, plat::ui::TPoint mousePos, bool& handled);
    // A right click on the page control: the tab menu at the point when it lies on a tab.
    void pcEditorMouseUp(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    // The screen point the tab menu was last opened at.
    plat::ui::TPoint EditorTabMenuPoint{0, 0};

    // What the contents pane and the find window ask.
    void SuspendModuleCommands() override;
    void ResumeModuleCommands() override;
    plat::ui::TAction* OpenAction() override { return actOpen; }
    plat::ui::TAction* NewAction() override { return actNew; }
    plat::ui::TAction* SaveAction() override { return actSave; }
    void ShowInstanceKind(int32_t kind) override;
    bool ObjectModeDown() override;
    void SetObjectModeDown() override;
    void ClickObjectMode() override;
    void EnterObjectSelection() override;
    void ShowInPreview(TKRBase* object) override;
    void FocusViewerPanel() override;
    bool ViewCentreOnScreen(plat::ui::TPoint& at) override;

    // Shutdown and program-wide state of the open module.
    void Shutdown();
    // Gives the sound device the values it had before start-up.
    static void RestoreSoundDevice(CExoSound& sound);
    void GetModuleEntryArea(CExoString& name) const;
    Vector GetModuleEntryPosition() const;
    Quaternion GetModuleEntryOrientation() const;
    void SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y, float z);
    void CreateCategoryLists();
    void FreeCategoryLists();

    // The open module's cycle: close, open, new, save, the name checks, the
    // backup copy and the recent files.
    void CloseModule(bool ask);
    // Whether an open viewer has unsaved changes.
    bool AnyViewerModified();
    void OpenModule(const CExoString& path);
    void NewModule(const CExoString& name);
    void ShowOpenedModule();
    void ReleaseModule();
    // Also with an area open (its Refresh): no window keeps a pointer into the rule-table cache
    // or the base item table between two commands, and resource data still demanded is kept.
    void ReloadGameData();
    bool SaveModule();
    bool CheckModulePathLength(const CExoString& fileName);
    bool CheckModuleName(const CExoString& fileName);
    bool BackupModuleFile(const CExoString& path);
    static bool CopyFileBlocks(const CExoString& source, const CExoString& target, bool overwrite);
    void AddRecentFile(const CExoString& path);
    // A work directory left by a run that ended with its module open.
    bool CheckInterruptedWorkDirectory();
    bool RecoverWorkDirectory();
    // The module left in the recovery folder: its file's name, else (never saved) its own name
    // or tag, else the folder.
    std::string RecoveredModuleName(const std::string& folder);
    // The game on a module, and the texture packs the engine uses.
    void LaunchGame(const CExoString& moduleName);
    void SelectTexturePacks();

    // Published handlers.
    void actCloseExecute(TObject* sender);
    void actCloseSilentExecute(TObject* sender);
    void actOpenExecute(TObject* sender);
    void actSaveExecute(TObject* sender);
    void actSaveAsExecute(TObject* sender);
    void miMRUFileClick(TObject* sender);
    void slMRUListChange(TObject* sender);
    // The area clipboard's commands on the current viewer.
    void actCopyExecute(TObject* sender);
    // Copy and Cut are offered only while the view has something of its mode selected.
    void actCopyCutUpdate(TObject* sender);
    void actCutExecute(TObject* sender);
    void actPasteExecute(TObject* sender);
    void CopySelectedObjects();
    Vector GetClipboardCenter() const;
    TMainClipBoard* ClipBoard = nullptr;  // owned; made at start-up, freed at shutdown
    // Called with the paste's progress dialog once it shows; for observers in tests.
    std::function<void(TdlgProgress&)> OnPasteProgressShown;
    void miFileExitClick(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void miTestModuleClick(TObject* sender);
    void actSaveToSavegameExecute(TObject* sender);
    void actAboutExecute(TObject* sender);
    void actFindStartExecute(TObject* sender);
    // Shows or hides the find-instance window.
    void miFindInstanceClick(TObject* sender);
    void sbModeChange(TObject* sender) override;
    void FormActivate(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void FormKeyUp(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void FormMouseWheelDown(TObject* sender, plat::ui::TShiftState shift, bool& handled, plat::ui::TPoint mousePos);
    void FormMouseWheelUp(TObject* sender, plat::ui::TShiftState shift, bool& handled, plat::ui::TPoint mousePos);
    // The view switches.
    void sbDrawModeChange(TObject* sender);
    void miObjectFiltersClick(TObject* sender);
    // The ten filter items: the item's check toggled, its button set to match and applied.
    void miFilterClick(plat::ui::TMenuItem* item);
    void actViewFullScreenExecute(TObject* sender);
    void actShowPreviewWindowExecute(TObject* sender);
    void actSelectTerrainExecute(TObject* sender);
    void actSelectObjectsExecute(TObject* sender);
    void actSelectToggleExecute(TObject* sender);
    void actPreviewAmbientSoundExecute(TObject* sender);
    void actPreviewAmbientMusicExecute(TObject* sender);
    void actPreviewPlacedSoundsExecute(TObject* sender);
    void sbRecenterClick(TObject* sender);
    void actVerifyAreaExecute(TObject* sender);
    void FormDeactivate(TObject* sender);
    void FormResize(TObject* sender);
    // The deferred start-up (the recovery question, the module of the command line, the welcome
    // dialog), once: from the first resize or activation of the placed window.
    void RunPendingStartUp();
    void sbFrameResize(TObject* sender);
    void miViewClick(TObject* sender);
    void pmToolbarsPopup(TObject* sender);
    void actShowPaneModuleContentsExecute(TObject* sender);
    void actShowPaneMessageLogExecute(TObject* sender);
    void actShowPaneVisualCameraControlsExecute(TObject* sender);
    void actShowPanePaletteExecute(TObject* sender);
    void actShowPaneToolbarExecute(TObject* sender);
    void actShowToolbarFileExecute(TObject* sender);
    void actShowToolbarDisplayExecute(TObject* sender);
    void actShowToolbarSelectModeExecute(TObject* sender);
    void actShowToolbarFiltersExecute(TObject* sender);
    void actShowToolbarPreviewExecute(TObject* sender);

    // Members.
    CExoString AboutText;
    CExoString ModuleFileName;
    CExoString PlacementResRef;
    int32_t Modified = 0;
    // How many saves the editor windows have reported: a caller tells by it whether the editor it
    // opened saved, without touching the modified mark, which stays shown while the editor is up.
    int32_t SavesReported = 0;
    int32_t CloseAllowed = 1;
    bool StartUpPending = false;
    bool StartUpRunning = false;
    // Runs the start-up where no window manager ever activates the window.
    plat::ui::TTimer* StartUpFallback = nullptr;
    bool TabsEnabled = false;
    // No module, viewer, Build dialog or marker until the later parts of the
    // window bring them; the pointers are kept so that shutdown frees them in order.
    TModule* Module = nullptr;                                 // owned
    TfrmViewerArea* AreaViewer = nullptr;                      // owned; null when no area is shown
    plat::ui::TPageControl* EditorTabs = nullptr;              // owned as a component; made on first use
    TKRStartPositionInstance* StartLocationMarker = nullptr;  // owned
    // Holds the open module's file; none without a module.
    std::unique_ptr<plat::rtl::TFileStream> LockStream;
    // The spell checker of the editing language, opened at start-up; the editors reach it
    // through spelling::Speller().
    std::unique_ptr<spelling::TKRTSpelling> Speller;
    // Called with the progress dialog of ReloadGameData once it shows; for observers in tests.
    std::function<void(TdlgProgress&)> OnReloadProgressShown;
    int32_t UndoDepth = 32;
    // One list of palette categories per palette index; owned.
    PaletteCategoryList* CategoryLists[kCategoryListCount] = {};
    plat::rtl::TStringList* ImportedAreaNames = nullptr;  // owned; null outside an import
    bool ToolbarVisible = true, ContentsVisible = true, MessagesVisible = true, PaletteVisible = true;
    plat::ui::TShortCut PasteShortCut = 0, CopyShortCut = 0, CutShortCut = 0;
    // The module file the command line names, found by the start-up actions, and the
    // path of the last file dropped on the window; the module open takes them.
    std::string CommandLineModule;
    std::string DroppedModule;
    // The find-instance window the main routine made; not owned, null until Find Instance takes it.
    TdlgFindInstance* FindDialog = nullptr;
    // Start-up step 46: the hidden preview window, owned by this window, into PreviewWindow,
    // with this window's link for the viewer's windows; a failure ends the program.
    void CreatePreviewWindow();
    std::unique_ptr<TViewerFrameLink> ViewerLink;

    // Module commands: Options, the Build dialog, the module editors, the welcome dialog and
    // the Help menu's website item.
    void BindModuleCommands();
    // The plot pane in the palette's plot panel and the Plot Wizard command.
    void InstallPlotPane();
    void actWizardPlotExecute(TObject* sender);
    // What the plot wizard and pane ask: the area view's GL context and the module's
    // item-acquired script.
    plat::gl::Context* AreaShareContext() override;
    CResRef ModuleAcquireScript() override;
    void SetModuleAcquireScript(const CResRef& resRef) override;
    DialogHost* ObjectDialogHost() override { return this; }
    void actOptionsExecute(TObject* sender);
    void actVerifyModuleExecute(TObject* sender);
    void actEditorConversationExecute(TObject* sender);
    void actEditorFactionExecute(TObject* sender);
    void actEditorScriptExecute(TObject* sender);
    void actJournalEditExecute(TObject* sender);
    void miHelpWebsiteClick(TObject* sender);
    // Shows the website item only while an address is set, with its caption when one is set.
    void UpdateWebsiteItem();
    // Start-up step 3: the welcome dialog and the designer's choice.
    void ShowWelcome();
    // The Build check of the save and the module properties: false without a module. The
    // kept dialog is replaced; with `runAtOnce` the Build runs at once without modality.
    bool RunBuildCheck(bool runAtOnce);
    // Frees the kept Build dialog, clearing the pointer first.
    void FreeBuildDialog();
    // Opens the conversation editor on the work folder's conversation (a new one for "") and
    // answers the name of the conversation it opened first.
    CExoString OpenConversationEditor(const CExoString& name);
    // The Build dialog kept from the last check; owned, null until the first check.
    TdlgVerifyModule* BuildDialog = nullptr;

    // What the Build dialog's results ask of the main window.
    TModule* CurrentModule() override { return Module; }
    BuildAreaChoice AskSaveOpenArea() override;
    bool ViewerModified() override;
    void UpdatePalettePane() override;
    void ReloadCustomPalettes() override;
    void SaveCustomPalettes(const CExoString& directory) override;
    void SelectBlueprint(uint16_t type, const CExoString& resRef) override;
    // The viewer's own dialog for the area it shows, else the closed area's; false when no
    // area resource has that name.
    bool ShowAreaProperties(const CExoString& resRef) override;
    void SetObjectMode() override;
    TArea* ViewerArea() override;
    TGITFile* ViewerInstances() override;
    void SelectInstance(TKRBase* object) override;
    void CenterCameraOn(TKRBase* object) override;
    void ShowObjectProperties(TKRBase* object, const CExoString& textField) override;
    void EditScript(plat::ui::TWinControl* owner, const CExoString& name, bool compile) override;
    void EditConversation(plat::ui::TWinControl* owner, const CExoString& name) override;
    void EditJournal() override;
    void ShowModuleProperties() override;
    void miViewPropertiesClick(TObject* sender);

    // Design.
    plat::ui::TControlBar* ctlbFrame;
    plat::ui::TPopupMenu* pmToolbars;
    plat::ui::TToolBar *pModuleFile, *pModuleDisplay, *pSelectionMode, *pMode, *pPreviewPanel;
    plat::ui::TToolButton *sbFileNew, *sbFileOpen, *sbFileSave, *sbFileSeparator, *sbUndo, *sbRedo;
    plat::ui::TToolButton *sbFindStart, *sbRecenter;
    plat::ui::TToolButton *sbModeTerrain, *sbModeObject;
    plat::ui::TToolButton *sbDrawCreatures, *sbDrawDoors, *sbDrawEncounters, *sbDrawItems, *sbDrawStores,
        *sbDrawPlaceables, *sbDrawSounds, *sbDrawTriggers, *sbDrawWaypoints, *sbDrawStartLocation,
        *sbDrawSeparator, *tbDrawAll, *tbDrawNone;
    plat::ui::TToolButton *tbDisplayShadows, *tbFog, *tbUseAreaLighting, *tbAmbientSound, *tbAmbientMusic,
        *tbPlacedSounds, *tbPreviewSeparator, *tbPreview;
    plat::ui::TPanel* pFrame;
    // The module contents pane; the palette pane stays empty until its frame comes.
    TfraMainInventory* fraInventory;
    plat::ui::TSplitter* spInventory;
    plat::ui::TPanel* pArea;
    plat::ui::TSplitter* spPalettes;
    TfraMainPalette* fraPalettes;
    plat::ui::TSplitter* spBottom;
    plat::ui::TPanel* pBottom;
    plat::ui::TMemo* mMessages;
    plat::ui::TStatusBar* sbFrame;
    plat::ui::TOpenDialog *dlgOpen, *dlgOpenImport;
    plat::ui::TSaveDialog *dlgSaveAs, *dlgSaveExport, *sdSaveToSavegame;
    plat::ui::TPopupMenu* pmEditorTab;
    plat::ui::TMenuItem* miEditorTabClose;

    plat::ui::TMainMenu* mmFrame;
    plat::ui::TMenuItem *miFile, *miFileNew, *miFileOpen, *miFileClose, *miFileSave, *miFileSaveAs, *miFileSaveToSG,
        *miFileImport, *miFileExport, *miFileRecentSeparator, *miFileExitSeparator, *miFileExit;
    plat::ui::TMenuItem *Edit, *miUndo, *miRedo, *miEditCopy, *miCut, *miPaste, *miResize, *miRotateArea,
        *miFindInstance, *miViewProperties, *miEditAreaProperties, *miObjectProperties;
    plat::ui::TMenuItem *miView, *miSelectMode, *miSelectTerrain, *miSelectObjects, *miViewToolbars,
        *miToolbarFile, *miToolbarDisplay, *miToolbarSelectMode, *miToolbarFilters, *miToolbarPreview,
        *miViewControls, *miFeedback, *miModuleContents, *miPalette, *Toolbar1, *miCamera, *miObjectFilters,
        *miFilterAll, *miFilterNone, *miFilterCreatures, *miFilterDoors, *miFilterEncounters, *miFilterItems,
        *miFilterStores, *miFilterPlaceables, *miFilterSounds, *miFilterTriggers, *miFilterWaypoints,
        *miFilterStartLocation, *miFullScreen, *miShowPreviewWindow;
    plat::ui::TMenuItem *miScene, *miRefresh, *miDisplayGrid, *miDisplayShadows, *miFog, *miUseAreaLighting,
        *miFadeGeometry, *miFadeGeometryNever, *miFadeGeometryObjectModeOnly, *miFadeGeometryAlways,
        *miAmbientSound, *miAmbientMusic, *miPlacedSounds;
    plat::ui::TMenuItem *Build1, *miVerifyArea, *miVerifyModule, *miTestModule, *miAreaStats;
    plat::ui::TMenuItem *miTools, *miConvEditor, *miFactionEditor, *miScriptEditor, *JournalEditor1, *actOptions1;
    plat::ui::TMenuItem *Wizards, *miModuleWizard, *miAreaWizard, *miCreatureWizard, *miDoorWizard,
        *miEncounterWizard, *miItemWizard, *miStoreWizard, *miPlaceableWizard, *miSoundWizard, *miTriggerWizard,
        *miWaypointWizard, *miScriptWizard, *miWizardPlot;
    plat::ui::TMenuItem *miMainWindow, *miHelp, *miHelpWebsite, *miHelpAbout;
    plat::ui::TMenuItem *pmToolbarFile, *pmToolbarDisplay, *pmToolbarSelectMode, *pmToolbarFilters,
        *pmToolbarPreview;

    plat::ui::TActionList* alFrame;
    plat::ui::TAction *actNew, *actOpen, *actClose, *actSave, *actSaveAs, *actCloseSilent, *actFindStart, *actAbout,
        *actOptions, *actTemplateDelete, *actEditorConversation, *actEditorFaction, *actEditorScript,
        *actJournalEdit, *actVerifyModule, *actAreaImport, *actFileExport, *actFileImport, *actSaveToSavegame,
        *actCopy, *actCut, *actPaste, *actWizardArea, *actWizardModule, *actWizardCreature, *actWizardItem,
        *actWizardDoor, *actWizardEncounter, *actWizardPlaceable, *actWizardSound, *actWizardStore,
        *actWizardTrigger, *actWizardWaypoint, *actWizardScript, *actWizardPlot, *actShowAreaStats,
        *actAreaResize, *actAreaRotate, *actVerifyArea, *actShowToolbarFile, *actShowToolbarDisplay,
        *actShowToolbarSelectMode, *actShowToolbarFilters, *actShowToolbarPreview, *actShowPaneModuleContents,
        *actShowPaneMessageLog, *actShowPaneVisualCameraControls, *actShowPanePalette, *actShowPaneToolbar,
        *actViewFullScreen, *actShowPreviewWindow, *actSelectTerrain, *actSelectObjects, *actSelectToggle,
        *actPreviewAmbientSound, *actPreviewAmbientMusic, *actPreviewPlacedSounds, *actWindowSpeed,
        *actComputeStaticLighting;

    // The five tool-bar panels in the order of their settings.
    plat::ui::TToolBar* ToolPanel(int index) const;
    // The ten filter buttons in the order of the filter bits.
    std::vector<plat::ui::TToolButton*> FilterButtons() const;
    // The ten filter menu items, in the order of FilterButtons.
    std::vector<plat::ui::TMenuItem*> FilterItems() const;
    // The visibility bit of a filter button; 0 for any other button.
    int32_t FilterBit(const plat::ui::TToolButton* button) const;

    // The blueprint palettes: the loader of start-up step 42 (owned), the blueprint armed for
    // placing (owned; the viewer only points at it), the tree of the visible palette page, and
    // the reaction to a palette tree's selection, by blueprint type.
    TKRPaletteLoader* PaletteLoader = nullptr;
    std::unique_ptr<TKRTemplate> PlacementBlueprint;
    plat::ui::TTreeView* GetActivePaletteTree();
    void SelectPlacementBlueprint(const PaletteData* data);
    void FreePlacementBlueprint();
    void PaletteSelectionChanged(uint16_t resourceType, plat::ui::TTreeNode* node);
    void PaletteSelectionChangedItem(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2025, node); }
    void PaletteSelectionChangedCreature(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2027, node); }
    void PaletteSelectionChangedEncounter(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2040, node); }
    void PaletteSelectionChangedDoor(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2042, node); }
    void PaletteSelectionChangedSound(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2035, node); }
    void PaletteSelectionChangedTrigger(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2032, node); }
    void PaletteSelectionChangedWaypoint(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2058, node); }
    void PaletteSelectionChangedPlaceable(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2044, node); }
    void PaletteSelectionChangedStore(plat::ui::TTreeNode* node) { PaletteSelectionChanged(2051, node); }
    // The view filter button of a blueprint type; null for others.
    plat::ui::TToolButton* FilterButtonOfType(uint16_t resourceType) const;

    // Export and import. The area check of the import functions: false, with a warning, for an
    // area open in any viewer; otherwise the area is recorded in ImportedAreaNames while that
    // exists, marked 1 when the work folder held it before.
    bool CheckNewAreaName(const CExoString& name);
    // After a successful import: the module modified, the palettes and the Conversations and
    // Scripts branches reloaded, each recorded area refreshed or added; the list freed.
    void FinishImport();
    // A new area's node, and every area resource the module information lacks added to its list.
    bool AddImportedArea(const CResRef& resRef);
    // Exports the area with what it needs, asking first to save a viewer with unsaved changes
    // on it; false when stopped, cancelled or failed.
    bool ExportArea(const CExoString& areaName);
    // Before the review dialog goes on: each modified viewer whose area the list (names, types
    // as objects) holds asks to be saved first; false on No, keeping the dialog open.
    bool CheckImportOverOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* list);
    void actFileExportExecute(TObject* sender);
    void actFileImportExecute(TObject* sender);
    void actAreaImportExecute(TObject* sender);
    // The contents pane's Export Area, installed on its action.
    void actAreaExportExecute(TObject* sender);
    // Every open viewer, the current one first.
    std::vector<TfrmViewerArea*> ViewersCurrentFirst();
    TfrmViewerArea* FindOpenViewerOfArea(const CResRef& resRef);

    // Area commands: the Module Wizard (also File New) and the Area Wizard, deleting an area,
    // its properties open or closed, adding a new one, and resizing, rotating and the model
    // statistics of the open area.
    void BindAreaCommands();
    void actWizardModuleExecute(TObject* sender);
    void actWizardAreaExecute(TObject* sender);
    void actAreaResizeExecute(TObject* sender);
    void actAreaRotateExecute(TObject* sender);
    void actShowAreaStatsExecute(TObject* sender);
    // Asks first (No is the default); the area's files go, and its tab or single viewer closes
    // without saving. False when the designer did not say Yes.
    bool DeleteArea(const CExoString& resRef);
    void RenameAreaNode(const CResRef& resRef, const CExoString& name);
    // The Area Properties dialog on an area that is not open; OK writes its files back.
    void EditClosedAreaProperties(const CExoString& areaName);
    // The new area's files written and listed in the module and the contents pane; false, with
    // a warning, when the module refused it.
    bool AddArea(TArea* area, const CExoString& name, const CResRef& tileSet);

    // Blueprint editors and wizards. EditBlueprint opens the editor of the node's kind on a node
    // of the palette pane's trees (as a new custom copy with `copy`), files the saved blueprint in
    // the palette and returns the editor's modal result; 0 when no editor was opened (no viewer,
    // or a kind whose editor is not there).
    int EditBlueprint(plat::ui::TTreeNode* node, bool copy, bool hideUpdateInstances);
    // The new-blueprint wizard of the kind of the blueprint type, its result filed under the
    // category (255: none) of the kind's custom palette; false on Cancel and for a kind without a
    // wizard. The sound wizard is also given the palette node the pane had selected.
    bool RunBlueprintWizard(uint16_t resourceType, uint8_t category, plat::ui::TTreeNode* node = nullptr);
    // Whether the kind of the blueprint type has its wizard, or its editor.
    static bool HasBlueprintWizard(uint16_t resourceType);
    static bool HasBlueprintEditor(uint16_t resourceType);
    // The display name of a game blueprint loaded by resref and its default type.
    CExoString GetDefaultBlueprintName(const CResRef& resRef, uint16_t defaultType);
    void BindBlueprintCommands();
    void actWizardItemExecute(TObject* sender);
    void actWizardCreatureExecute(TObject* sender);
    void actWizardEncounterExecute(TObject* sender);
    void actWizardDoorExecute(TObject* sender);
    void actWizardSoundExecute(TObject* sender);
    void actWizardTriggerExecute(TObject* sender);
    void actWizardWaypointExecute(TObject* sender);
    void actWizardPlaceableExecute(TObject* sender);
    void actWizardStoreExecute(TObject* sender);
    void actWizardScriptExecute(TObject* sender);
    void actTemplateDeleteExecute(TObject* sender);
    // What the item dialogs' nested previews share their display lists with.
    void* ViewerRenderContext() override;

protected:
    // The window's message dispatch: dropped files go to OpenDroppedFile.
    void WndProc(plat::ui::TMessage& message) override;

private:
    void BuildDesign();
    void BuildMenus();
    void BuildActions();
    void BindHandlers();
    void BindViewHandlers();
    void BindExchangeHandlers();
    // Runs an import of the type with the list of imported areas alive around it.
    bool ImportIntoModule(uint16_t type);
    // Asks whether to save the viewer first; true once it saved.
    bool SaveViewerBeforeUse(TfrmViewerArea* viewer, plat::ui::TWinControl* owner);
    void StartSoundSystem();
    // Shows the box and ends the process with exit code 1.
    [[noreturn]] static void AbortStartUp(const std::string& text);
    void PlaceContentsSplitter();
    void PlacePaletteSplitter();
    void ShowMessagesPane(bool shown);
    // Gives the open module its work directory, haks and custom talk table back
    // after a second module took them.
    void RestoreModuleSources();
};

// The main window; null before it is created and after it is destroyed.
extern TfrmFrame* frmFrame;
