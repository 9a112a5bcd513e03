// The main window's design: panes, tool bars, menus and actions with their
// Tags (rows of the localisation table) and shortcuts.
#include "frame/frame.h"

#include "frame/frame_internal.h"

using namespace plat::ui;

namespace {

// Builds the window's component tree in code. BuildDesign makes the actions first, then the tool
// bars, the bottom and centre panes and the dialogs, and ends with the menus, because buttons and
// menu items are linked to actions through member pointers that must already be set. Where a
// command has an action, its button and menu items share it and so share its state; where it has
// none, they have just the tag in common and must be kept in step by their handlers. ToolPanel and
// FilterButtons hand out the stored pointers afterwards.
constexpr uint16_t kKeyF9 = 120, kKeyF11 = 122;
constexpr int kSeparatorTag = 74;
// Marks a component that has no row in the localisation table, such as a splitter or a layout
// panel. The real rows used here are all positive, so the two cannot be confused.
constexpr int kNoRow = -1;

// The form owns the button and the bar shows it. The tag need not be unique: it names a row of
// text, so the button, the action and the menu item of one command carry the same number, as Save
// does with 11 in all three. An action, where there is one, is linked by the caller afterwards.
TToolButton* AddButton(TfrmFrame* form, TToolBar* bar, const char* name, const char16_t* caption, int tag,
                       TToolButtonStyle style = tbsButton) {
    auto* button = New<TToolButton>(form, bar, name);
    button->SetCaption(caption);
    button->SetStyle(style);
    button->SetTag(tag);
    return button;
}

TToolBar* AddPanel(TfrmFrame* form, TControlBar* bar, const char* name, const char16_t* caption, int tag) {
    auto* panel = New<TToolBar>(form, bar, name);
    panel->SetCaption(caption);
    panel->SetShowCaptions(true);
    panel->SetTag(tag);
    return panel;
}

// With an action, the caption and tag passed here repeat those given in BuildActions, so a changed
// text or row has to be changed in both places. Without one, the item needs a click handler of its
// own.
TMenuItem* AddItem(TfrmFrame* form, TMenuItem* parent, const char* name, const char16_t* caption, int tag,
                   TAction* action = nullptr) {
    auto* item = new TMenuItem(form);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetTag(tag);
    parent->Add(item);
    if (action) item->SetAction(action);
    return item;
}

// The hyphen as caption is what makes the item a dividing line. Most separators pass no name, and
// SetName is then skipped: they all belong to the form, and two components of one owner cannot
// bear the same name.
TMenuItem* AddSeparator(TfrmFrame* form, TMenuItem* parent, const char* name = "") {
    auto* item = new TMenuItem(form);
    if (*name) item->SetName(name);
    item->SetCaption(u"-");
    item->SetTag(kSeparatorTag);
    parent->Add(item);
    return item;
}

// A shortcut of zero means no key. The action joins the list last, when its name, caption, tag and
// key are in place.
TAction* AddAction(TfrmFrame* form, TActionList* list, const char* name, const char16_t* caption, int tag,
                   TShortCut shortCut = 0) {
    auto* action = new TAction(form);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetTag(tag);
    action->SetShortCut(shortCut);
    action->SetActionList(list);
    return action;
}

}  // namespace

// One window must call this once: a second call would make another full set of components and
// overwrite the member pointers to the first. Inside it the order matters, since later steps read
// pointers that earlier ones set.
void TfrmFrame::BuildDesign() {
    SetName("frmFrame");
    SetCaption(u"Module Editor");
    SetTag(1);
    // Lets the window see a key before the focused control does.
    SetKeyPreview(true);
    SetClientWidth(1024);
    SetClientHeight(720);
    // The smallest size is 780 by 550, below the design size of 1024 by 720 set just above; the
    // two zeros leave the largest size open.
    SetConstraints({780, 550, 0, 0});
    BuildActions();

    // Made before the control bar, which takes it as its popup menu two steps on. It stays empty
    // until BuildMenus adds its five items.
    pmToolbars = new TPopupMenu(this);
    pmToolbars->SetName("pmToolbars");
    ctlbFrame = New<TControlBar>(this, this, "ctlbFrame");
    ctlbFrame->SetAlign(alTop);
    ctlbFrame->SetTag(kNoRow);
    ctlbFrame->SetPopupMenu(pmToolbars);

    pModuleFile = AddPanel(this, ctlbFrame, "pModuleFile", u"File", 3);
    sbFileNew = AddButton(this, pModuleFile, "sbFileNew", u"New", 9);
    // The button, the File menu item and Ctrl+N all go through this one action, so enabling or
    // disabling it is done in one place.
    sbFileNew->SetAction(actNew);
    sbFileOpen = AddButton(this, pModuleFile, "sbFileOpen", u"Open", 10);
    sbFileOpen->SetAction(actOpen);
    sbFileSave = AddButton(this, pModuleFile, "sbFileSave", u"Save", 11);
    sbFileSave->SetAction(actSave);
    sbFileSeparator = AddButton(this, pModuleFile, "sbFileSeparator", u"", kSeparatorTag, tbsSeparator);
    sbUndo = AddButton(this, pModuleFile, "sbUndo", u"Undo", 76);
    // Undo and redo have no action, so the buttons here and the items miUndo and miRedo in
    // BuildMenus are switched off separately. Code that enables one of a pair must enable the
    // other as well.
    sbUndo->SetEnabled(false);
    sbRedo = AddButton(this, pModuleFile, "sbRedo", u"Redo", 77);
    sbRedo->SetEnabled(false);

    pModuleDisplay = AddPanel(this, ctlbFrame, "pModuleDisplay", u"Display", 4);
    sbFindStart = AddButton(this, pModuleDisplay, "sbFindStart", u"Start Location", 13);
    sbFindStart->SetAction(actFindStart);
    sbRecenter = AddButton(this, pModuleDisplay, "sbRecenter", u"Reorient Camera", 96);

    pSelectionMode = AddPanel(this, ctlbFrame, "pSelectionMode", u"Selection Mode", 5);
    sbModeTerrain = AddButton(this, pSelectionMode, "sbModeTerrain", u"Terrain", 59, tbsCheck);
    // The two adjacent grouped check buttons exclude each other. Terrain starts down, which has to
    // agree with actSelectTerrain starting checked in BuildActions: the buttons use the same tags,
    // 59 and 60, but are not linked to those actions here.
    sbModeTerrain->SetGrouped(true);
    sbModeTerrain->SetDown(true);
    sbModeObject = AddButton(this, pSelectionMode, "sbModeObject", u"Objects", 60, tbsCheck);
    sbModeObject->SetGrouped(true);

    pMode = AddPanel(this, ctlbFrame, "pMode", u"Object Filters", 6);
    struct FilterButton {
        TToolButton** button;
        const char* name;
        const char16_t* caption;
        int tag;
    };
    // Each row pairs the address of a member with the arguments for AddButton: the first makes a
    // button tagged 99 and stores it in sbDrawCreatures. BuildMenus has a matching table with the
    // same tags, 99 to 108, so a new kind of object needs a row in both tables and an entry in
    // FilterButtons.
    const FilterButton filters[] = {
        {&sbDrawCreatures, "sbDrawCreatures", u"Creatures", 99},
        {&sbDrawDoors, "sbDrawDoors", u"Doors", 100},
        {&sbDrawEncounters, "sbDrawEncounters", u"Encounters", 101},
        {&sbDrawItems, "sbDrawItems", u"Items", 102},
        {&sbDrawStores, "sbDrawStores", u"Merchants", 103},
        {&sbDrawPlaceables, "sbDrawPlaceables", u"Placeables", 104},
        {&sbDrawSounds, "sbDrawSounds", u"Sounds", 105},
        {&sbDrawTriggers, "sbDrawTriggers", u"Triggers", 106},
        {&sbDrawWaypoints, "sbDrawWaypoints", u"Waypoints", 107},
        {&sbDrawStartLocation, "sbDrawStartLocation", u"Start Location", 108},
    };
    // These are not grouped, unlike the selection mode buttons, so several can be down together or
    // none at all. They start down, in agreement with the check marks of the filter items in
    // BuildMenus.
    for (const FilterButton& f : filters) {
        *f.button = AddButton(this, pMode, f.name, f.caption, f.tag, tbsCheck);
        (*f.button)->SetAllowAllUp(true);
        (*f.button)->SetDown(true);
    }
    sbDrawSeparator = AddButton(this, pMode, "sbDrawSeparator", u"", kSeparatorTag, tbsSeparator);
    // All and None are plain push buttons with no state of their own, and FilterButtons does not
    // return them.
    tbDrawAll = AddButton(this, pMode, "tbDrawAll", u"All", 97);
    tbDrawNone = AddButton(this, pMode, "tbDrawNone", u"None", 98);

    pPreviewPanel = AddPanel(this, ctlbFrame, "pPreviewPanel", u"Preview", 7);
    // Shadows, fog and area lighting share the tags 89 to 91 with their Environment menu items but
    // have no action, so button and item are separate switches to be set together. The sound
    // buttons and the object preview below take shared actions instead.
    tbDisplayShadows = AddButton(this, pPreviewPanel, "tbDisplayShadows", u"Shadows", 89, tbsCheck);
    tbFog = AddButton(this, pPreviewPanel, "tbFog", u"Fog", 90, tbsCheck);
    tbUseAreaLighting = AddButton(this, pPreviewPanel, "tbUseAreaLighting", u"Area Lighting", 91, tbsCheck);
    tbUseAreaLighting->SetEnabled(false);
    tbAmbientSound = AddButton(this, pPreviewPanel, "tbAmbientSound", u"Ambient Sound", 62, tbsCheck);
    tbAmbientSound->SetAction(actPreviewAmbientSound);
    tbAmbientMusic = AddButton(this, pPreviewPanel, "tbAmbientMusic", u"Ambient Music", 63, tbsCheck);
    tbAmbientMusic->SetAction(actPreviewAmbientMusic);
    tbPlacedSounds = AddButton(this, pPreviewPanel, "tbPlacedSounds", u"Placed Sounds", 64, tbsCheck);
    tbPlacedSounds->SetAction(actPreviewPlacedSounds);
    tbPreviewSeparator = AddButton(this, pPreviewPanel, "tbPreviewSeparator", u"", kSeparatorTag, tbsSeparator);
    tbPreview = AddButton(this, pPreviewPanel, "tbPreview", u"Object Preview", 57, tbsCheck);
    tbPreview->SetAction(actShowPreviewWindow);

    // The filters start on a second row; the preview switches, too wide for the rest of any row
    // of a window 1024 wide, on a third.
    ManualDock(pMode, ctlbFrame, TPoint{0, ctlbFrame->RowSize() + 1});
    // The rows are placed by the bar's row height. With a RowSize of 26, say, the filters dock at
    // y = 27 and the previews at y = 54; the added 1 carries each point past the lower edge of the
    // row above. All five panels must exist before this, or the first row would not be settled.
    ManualDock(pPreviewPanel, ctlbFrame, TPoint{0, 2 * (ctlbFrame->RowSize() + 1)});

    // The bottom first, so that the aligned centre takes what is left.
    pBottom = New<TPanel>(this, this, "pBottom");
    pBottom->SetTag(kNoRow);
    pBottom->SetAlign(alBottom);
    pBottom->SetBevelOuter(bvNone);
    pBottom->SetHeight(120);
    // Takes the lower edge of pBottom before the message memo is made, so the memo, aligned to the
    // client area, gets what remains of the 120 pixels.
    sbFrame = New<TStatusBar>(this, pBottom, "sbFrame");
    sbFrame->SetTag(kNoRow);
    sbFrame->SetAlign(alBottom);
    // The order of these two calls fixes the index of each status panel: the one 600 wide is
    // number 0, the one 200 wide number 1.
    sbFrame->AddPanel()->SetWidth(600);
    sbFrame->AddPanel()->SetWidth(200);
    mMessages = New<TMemo>(this, pBottom, "mMessages");
    mMessages->SetTag(2);
    mMessages->SetAlign(alClient);
    mMessages->SetReadOnly(true);
    // Belongs beside pBottom and not inside it: it is aligned to the same edge of the window, so
    // that dragging it shifts height between the bottom pane and the centre.
    spBottom = New<TSplitter>(this, this, "spBottom");
    spBottom->SetTag(kNoRow);
    spBottom->SetAlign(alBottom);

    pFrame = New<TPanel>(this, this, "pFrame");
    pFrame->SetTag(kNoRow);
    pFrame->SetAlign(alClient);
    pFrame->SetBevelOuter(bvNone);
    // The centre is filled from its edges inward: the contents pane and its splitter on the left,
    // the palette and its splitter on the right. pArea comes last and takes the width that is
    // left, so a pane added at an edge belongs before it.
    fraInventory = New<TfraMainInventory>(this, pFrame, "fraInventory");
    fraInventory->SetAlign(alLeft);
    fraInventory->SetWidth(kContentsDesignWidth);
    spInventory = New<TSplitter>(this, pFrame, "spInventory");
    spInventory->SetTag(kNoRow);
    spInventory->SetAlign(alLeft);
    fraPalettes = New<TfraMainPalette>(this, pFrame, "fraPalettes");
    fraPalettes->SetAlign(alRight);
    fraPalettes->SetWidth(kPaletteDesignWidth);
    spPalettes = New<TSplitter>(this, pFrame, "spPalettes");
    spPalettes->SetTag(kNoRow);
    spPalettes->SetAlign(alRight);
    pArea = New<TPanel>(this, pFrame, "pArea");
    pArea->SetTag(kNoRow);
    pArea->SetAlign(alClient);
    pArea->SetBevelOuter(bvLowered);

    dlgOpen = new TOpenDialog(this);
    dlgOpen->SetName("dlgOpen");
    dlgOpen->SetDefaultExt(u".mod");
    dlgSaveAs = new TSaveDialog(this);
    dlgSaveAs->SetName("dlgSaveAs");
    dlgSaveAs->SetDefaultExt(u".mod");
    dlgSaveExport = new TSaveDialog(this);
    dlgSaveExport->SetName("dlgSaveExport");
    dlgSaveExport->SetInitialDir("erf");
    dlgOpenImport = new TOpenDialog(this);
    dlgOpenImport->SetName("dlgOpenImport");
    dlgOpenImport->SetInitialDir("erf");
    sdSaveToSavegame = new TSaveDialog(this);
    sdSaveToSavegame->SetName("sdSaveToSavegame");
    sdSaveToSavegame->SetDefaultExt(u"sav");
    pmEditorTab = new TPopupMenu(this);
    pmEditorTab->SetName("pmEditorTab");
    // Built by hand because it has no row and no action. It must exist before BuildMenus runs,
    // since the loop at the end of that method reads this pointer to switch the item off while it
    // has no click handler.
    miEditorTabClose = new TMenuItem(this);
    miEditorTabClose->SetName("miEditorTabClose");
    miEditorTabClose->SetCaption(u"&Close");
    miEditorTabClose->SetTag(kNoRow);
    pmEditorTab->Items()->Add(miEditorTabClose);

    // Comes last because it reads the actions, pmToolbars and miEditorTabClose, all set above.
    BuildMenus();
}

// Runs before any button or menu item is made, as they take these pointers. Each action starts
// enabled and unchecked unless a line here says otherwise, and gets its click handler elsewhere.
void TfrmFrame::BuildActions() {
    alFrame = new TActionList(this);
    alFrame->SetName("alFrame");
    TActionList* l = alFrame;
    // A shortcut is a key code with modifier bits added by or. For letters the key code is the
    // upper-case character, so 'X' (88) with ctrl is Ctrl+X. A lower-case 'x' would be 120, the
    // code of F9. The same letter may appear under both sets, as C does for Copy and the creature
    // wizard, but a combination may be used once.
    const TShortCut ctrl = scCtrl, ctrlAlt = scCtrl | scAlt;
    actNew = AddAction(this, l, "actNew", u"&New", 9, ctrl | 'N');
    actOpen = AddAction(this, l, "actOpen", u"&Open...", 10, ctrl | 'O');
    actClose = AddAction(this, l, "actClose", u"&Close", 8);
    // No module is open while the window is being built, so Close, Save and Save As start
    // disabled, as do Copy, Cut and Paste below.
    actClose->SetEnabled(false);
    actSave = AddAction(this, l, "actSave", u"&Save", 11, ctrl | 'S');
    actSave->SetEnabled(false);
    actSaveAs = AddAction(this, l, "actSaveAs", u"Save &As...", 12);
    actSaveAs->SetEnabled(false);
    actCloseSilent = AddAction(this, l, "actCloseSilent", u"Close Silent", 40);
    actFindStart = AddAction(this, l, "actFindStart", u"Goto Start Location", 13);
    actAbout = AddAction(this, l, "actAbout", u"&About...", 14);
    actOptions = AddAction(this, l, "actOptions", u"&Options...", 15);
    actTemplateDelete = AddAction(this, l, "actTemplateDelete", u"Delete Blueprint", 16);
    actEditorConversation = AddAction(this, l, "actEditorConversation", u"&Conversation Editor", 17, ctrlAlt | 'V');
    actEditorFaction = AddAction(this, l, "actEditorFaction", u"&Faction Editor", 18, ctrlAlt | 'F');
    actEditorScript = AddAction(this, l, "actEditorScript", u"&Script Editor", 19, ctrlAlt | 'S');
    actJournalEdit = AddAction(this, l, "actJournalEdit", u"&Journal Editor", 24, ctrlAlt | 'J');
    actVerifyModule = AddAction(this, l, "actVerifyModule", u"&Build Module", 20);
    actAreaImport = AddAction(this, l, "actAreaImport", u"Import Area", 21);
    actFileExport = AddAction(this, l, "actFileExport", u"&Export...", 22);
    actFileImport = AddAction(this, l, "actFileImport", u"&Import...", 23);
    // Shown on the File menu, enabled with a module as the other module commands are.
    actSaveToSavegame = AddAction(this, l, "actSaveToSavegame", u"Save &To Savegame...", 41);
    actSaveToSavegame->SetEnabled(false);
    actCopy = AddAction(this, l, "actCopy", u"&Copy", 25, ctrl | 'C');
    actCopy->SetEnabled(false);
    actCut = AddAction(this, l, "actCut", u"Cu&t", 26, ctrl | 'X');
    actCut->SetEnabled(false);
    actPaste = AddAction(this, l, "actPaste", u"&Paste", 27, ctrl | 'V');
    actPaste->SetEnabled(false);
    actWizardArea = AddAction(this, l, "actWizardArea", u"&Area Wizard", 28, ctrlAlt | 'A');
    actWizardModule = AddAction(this, l, "actWizardModule", u"&Module Wizard", 29, ctrlAlt | 'M');
    actWizardCreature = AddAction(this, l, "actWizardCreature", u"&Creature Wizard", 30, ctrlAlt | 'C');
    // Tags follow the rows of the table and not the order of these calls: the item wizard has 33
    // although it stands between 30 and 31, and the plot wizard has 109. Moving a line must not
    // renumber it.
    actWizardItem = AddAction(this, l, "actWizardItem", u"&Item Wizard", 33, ctrlAlt | 'I');
    actWizardDoor = AddAction(this, l, "actWizardDoor", u"&Door Wizard", 31);
    actWizardEncounter = AddAction(this, l, "actWizardEncounter", u"&Encounter Wizard", 32);
    actWizardPlaceable = AddAction(this, l, "actWizardPlaceable", u"&Placeable Wizard", 34);
    actWizardSound = AddAction(this, l, "actWizardSound", u"S&ound Wizard", 36);
    actWizardStore = AddAction(this, l, "actWizardStore", u"&Merchant Wizard", 37);
    actWizardTrigger = AddAction(this, l, "actWizardTrigger", u"&Trigger Wizard", 38);
    actWizardWaypoint = AddAction(this, l, "actWizardWaypoint", u"&Waypoint Wizard", 39);
    actWizardScript = AddAction(this, l, "actWizardScript", u"Sc&ript Wizard", 35);
    actWizardPlot = AddAction(this, l, "actWizardPlot", u"P&lot Wizard", 109, ctrlAlt | 'P');
    actShowAreaStats = AddAction(this, l, "actShowAreaStats", u"Area &Statistics", 42);
    actAreaResize = AddAction(this, l, "actAreaResize", u"&Resize Area...", 55);
    actAreaRotate = AddAction(this, l, "actAreaRotate", u"R&otate Area...", 58);
    actVerifyArea = AddAction(this, l, "actVerifyArea", u"Verify &Area", 56);
    actShowToolbarFile = AddAction(this, l, "actShowToolbarFile", u"File", 44);
    actShowToolbarDisplay = AddAction(this, l, "actShowToolbarDisplay", u"Display", 45);
    actShowToolbarSelectMode = AddAction(this, l, "actShowToolbarSelectMode", u"Selection Mode", 46);
    actShowToolbarFilters = AddAction(this, l, "actShowToolbarFilters", u"Object Filters", 47);
    actShowToolbarPreview = AddAction(this, l, "actShowToolbarPreview", u"Preview", 48);
    actShowPaneModuleContents = AddAction(this, l, "actShowPaneModuleContents", u"Module Contents", 49);
    actShowPaneMessageLog = AddAction(this, l, "actShowPaneMessageLog", u"Message Log", 50);
    actShowPaneVisualCameraControls =
        AddAction(this, l, "actShowPaneVisualCameraControls", u"Visual Camera Controls", 51);
    actShowPanePalette = AddAction(this, l, "actShowPanePalette", u"Palette", 52);
    actShowPaneToolbar = AddAction(this, l, "actShowPaneToolbar", u"Tool Bar", 53);
    // Tool bars and panes start out visible, so their actions start checked. The visual camera
    // controls are the one exception among the actions tagged 44 to 53 and stay unchecked.
    for (TAction* a : {actShowToolbarFile, actShowToolbarDisplay, actShowToolbarSelectMode, actShowToolbarFilters,
                       actShowToolbarPreview, actShowPaneModuleContents, actShowPaneMessageLog, actShowPanePalette,
                       actShowPaneToolbar})
        a->SetChecked(true);
    actViewFullScreen = AddAction(this, l, "actViewFullScreen", u"&Full Screen", 54, kKeyF11);
    actShowPreviewWindow = AddAction(this, l, "actShowPreviewWindow", u"Object Preview", 57);
    actSelectTerrain = AddAction(this, l, "actSelectTerrain", u"&Terrain", 59);
    // Matches sbModeTerrain, which BuildDesign puts down; if the starting mode changes, both have
    // to change.
    actSelectTerrain->SetChecked(true);
    actSelectObjects = AddAction(this, l, "actSelectObjects", u"&Objects", 60);
    // Has no button or menu item in this design, so F10 is the way a user reaches it.
    actSelectToggle = AddAction(this, l, "actSelectToggle", u"Toggle Selection Mode", 61, VK_F10);
    actPreviewAmbientSound = AddAction(this, l, "actPreviewAmbientSound", u"Ambient Sound", 62);
    actPreviewAmbientMusic = AddAction(this, l, "actPreviewAmbientMusic", u"Ambient Music", 63);
    actPreviewPlacedSounds = AddAction(this, l, "actPreviewPlacedSounds", u"Placed Sounds", 64);
    // Carries no row, so its caption has no entry in the localisation table.
    actWindowSpeed = AddAction(this, l, "actWindowSpeed", u"Window Speed", kNoRow);
    actComputeStaticLighting = AddAction(this, l, "actComputeStaticLighting", u"Compute Static Lighting", 43);
}

// Items appear in the order of these calls, since AddItem puts each new one at the end of its
// parent. An item with an action follows that action; one without is either disabled where it is
// made or listed in the loop at the end, which disables it if it has no click handler yet. Code
// that installs such a handler afterwards must also enable the item.
void TfrmFrame::BuildMenus() {
    mmFrame = new TMainMenu(this);
    mmFrame->SetName("mmFrame");
    // The invisible top of the tree: its direct children are the titles on the menu bar.
    TMenuItem* root = mmFrame->Items();

    miFile = AddItem(this, root, "miFile", u"&File", 65);
    miFileNew = AddItem(this, miFile, "miFileNew", u"&New", 9, actNew);
    miFileOpen = AddItem(this, miFile, "miFileOpen", u"&Open...", 10, actOpen);
    miFileClose = AddItem(this, miFile, "miFileClose", u"&Close", 8, actClose);
    AddSeparator(this, miFile);
    miFileSave = AddItem(this, miFile, "miFileSave", u"&Save", 11, actSave);
    miFileSaveAs = AddItem(this, miFile, "miFileSaveAs", u"Save &As...", 12, actSaveAs);
    miFileSaveToSG = AddItem(this, miFile, "miFileSaveToSG", u"Save &To Savegame...", 41, actSaveToSavegame);
    AddSeparator(this, miFile);
    miFileImport = AddItem(this, miFile, "miFileImport", u"&Import...", 23, actFileImport);
    miFileExport = AddItem(this, miFile, "miFileExport", u"&Export...", 22, actFileExport);
    // The recent-files entries go between these two separators.
    miFileRecentSeparator = AddSeparator(this, miFile, "miFileRecentSeparator");
    // Kept in a member and named, like the separator before it, so that the place between the two
    // can be found again; the other separators need neither.
    miFileExitSeparator = AddSeparator(this, miFile, "miFileExitSeparator");
    miFileExit = AddItem(this, miFile, "miFileExit", u"E&xit", 75);
    // Exit has no action to hold a key, so the shortcut sits on the item itself. The same goes for
    // undo, redo, refresh and the module test.
    miFileExit->SetShortCut(scAlt | 'X');

    Edit = AddItem(this, root, "Edit", u"&Edit", 66);
    miUndo = AddItem(this, Edit, "miUndo", u"&Undo", 76);
    miUndo->SetShortCut(scCtrl | 'Z');
    miUndo->SetEnabled(false);
    miRedo = AddItem(this, Edit, "miRedo", u"&Redo", 77);
    miRedo->SetShortCut(scCtrl | scShift | 'Z');
    miRedo->SetEnabled(false);
    AddSeparator(this, Edit);
    miEditCopy = AddItem(this, Edit, "miEditCopy", u"&Copy", 25, actCopy);
    miCut = AddItem(this, Edit, "miCut", u"Cu&t", 26, actCut);
    miPaste = AddItem(this, Edit, "miPaste", u"&Paste", 27, actPaste);
    AddSeparator(this, Edit);
    miResize = AddItem(this, Edit, "miResize", u"&Resize Area...", 55, actAreaResize);
    miRotateArea = AddItem(this, Edit, "miRotateArea", u"R&otate Area...", 58, actAreaRotate);
    AddSeparator(this, Edit);
    miFindInstance = AddItem(this, Edit, "miFindInstance", u"&Find Instance...", 78);
    miViewProperties = AddItem(this, Edit, "miViewProperties", u"&Module Properties...", 79);
    miEditAreaProperties = AddItem(this, Edit, "miEditAreaProperties", u"&Area Properties...", 80);
    miObjectProperties = AddItem(this, Edit, "miObjectProperties", u"Object Properties...", 81);
    // Hidden as well as being in the list of items disabled at the end, so a handler alone does
    // not bring it into view; it must also be made visible.
    miObjectProperties->SetVisible(false);

    miView = AddItem(this, root, "miView", u"&View", 67);
    miSelectMode = AddItem(this, miView, "miSelectMode", u"&Select Mode", 83);
    // The check mark of the two selection modes comes from their actions, so code changing the
    // mode sets the action and not the item.
    miSelectTerrain = AddItem(this, miSelectMode, "miSelectTerrain", u"&Terrain", 59, actSelectTerrain);
    miSelectObjects = AddItem(this, miSelectMode, "miSelectObjects", u"&Objects", 60, actSelectObjects);
    miViewToolbars = AddItem(this, miView, "miViewToolbars", u"&Toolbars", 84);
    miToolbarFile = AddItem(this, miViewToolbars, "miToolbarFile", u"File", 44, actShowToolbarFile);
    miToolbarDisplay = AddItem(this, miViewToolbars, "miToolbarDisplay", u"Display", 45, actShowToolbarDisplay);
    miToolbarSelectMode =
        AddItem(this, miViewToolbars, "miToolbarSelectMode", u"Selection Mode", 46, actShowToolbarSelectMode);
    miToolbarFilters = AddItem(this, miViewToolbars, "miToolbarFilters", u"Object Filters", 47, actShowToolbarFilters);
    miToolbarPreview = AddItem(this, miViewToolbars, "miToolbarPreview", u"Preview", 48, actShowToolbarPreview);
    miViewControls = AddItem(this, miView, "miViewControls", u"&Interface Panels", 85);
    miFeedback = AddItem(this, miViewControls, "miFeedback", u"Message Log", 50, actShowPaneMessageLog);
    miModuleContents = AddItem(this, miViewControls, "miModuleContents", u"Module Contents", 49, actShowPaneModuleContents);
    miPalette = AddItem(this, miViewControls, "miPalette", u"Palette", 52, actShowPanePalette);
    Toolbar1 = AddItem(this, miViewControls, "Toolbar1", u"Tool Bar", 53, actShowPaneToolbar);
    miCamera = AddItem(this, miViewControls, "miCamera", u"Visual Camera Controls", 51, actShowPaneVisualCameraControls);
    miObjectFilters = AddItem(this, miView, "miObjectFilters", u"&Object Filters", 86);
    miFilterAll = AddItem(this, miObjectFilters, "miFilterAll", u"Show All", 97);
    miFilterNone = AddItem(this, miObjectFilters, "miFilterNone", u"Hide All", 98);
    AddSeparator(this, miObjectFilters);
    struct FilterItem {
        TMenuItem** item;
        const char* name;
        const char16_t* caption;
        int tag;
    };
    // The counterpart of the button table in BuildDesign, row for row: the item tagged 99 here
    // stands for the same filter as the button tagged 99 there. No action joins them, so a click
    // on one has to be carried over to the other.
    const FilterItem filters[] = {
        {&miFilterCreatures, "miFilterCreatures", u"Creatures", 99},
        {&miFilterDoors, "miFilterDoors", u"Doors", 100},
        {&miFilterEncounters, "miFilterEncounters", u"Encounters", 101},
        {&miFilterItems, "miFilterItems", u"Items", 102},
        {&miFilterStores, "miFilterStores", u"Merchants", 103},
        {&miFilterPlaceables, "miFilterPlaceables", u"Placeables", 104},
        {&miFilterSounds, "miFilterSounds", u"Sounds", 105},
        {&miFilterTriggers, "miFilterTriggers", u"Triggers", 106},
        {&miFilterWaypoints, "miFilterWaypoints", u"Waypoints", 107},
        {&miFilterStartLocation, "miFilterStartLocation", u"Start Location", 108},
    };
    for (const FilterItem& f : filters) {
        *f.item = AddItem(this, miObjectFilters, f.name, f.caption, f.tag);
        (*f.item)->SetChecked(true);
    }
    AddSeparator(this, miView);
    miFullScreen = AddItem(this, miView, "miFullScreen", u"&Full Screen", 54, actViewFullScreen);
    miShowPreviewWindow = AddItem(this, miView, "miShowPreviewWindow", u"Object Preview", 57, actShowPreviewWindow);

    miScene = AddItem(this, root, "miScene", u"E&nvironment", 68);
    miRefresh = AddItem(this, miScene, "miRefresh", u"&Refresh", 87);
    miRefresh->SetShortCut(VK_F5);
    miDisplayGrid = AddItem(this, miScene, "miDisplayGrid", u"Display &Grid", 88);
    miDisplayShadows = AddItem(this, miScene, "miDisplayShadows", u"Display &Shadows", 89);
    miFog = AddItem(this, miScene, "miFog", u"&Fog", 90);
    miUseAreaLighting = AddItem(this, miScene, "miUseAreaLighting", u"Use Area &Lighting", 91);
    miFadeGeometry = AddItem(this, miScene, "miFadeGeometry", u"Fade Geometry", 92);
    miFadeGeometryNever = AddItem(this, miFadeGeometry, "miFadeGeometryNever", u"Never", 93);
    miFadeGeometryObjectModeOnly =
        AddItem(this, miFadeGeometry, "miFadeGeometryObjectModeOnly", u"Object Mode Only", 94);
    miFadeGeometryAlways = AddItem(this, miFadeGeometry, "miFadeGeometryAlways", u"Always", 95);
    // Radio items with the same group index exclude each other within their menu. The group is set
    // before the first choice is checked, so that checking it acts on a complete group.
    for (TMenuItem* radio : {miFadeGeometryNever, miFadeGeometryObjectModeOnly, miFadeGeometryAlways}) {
        radio->SetRadioItem(true);
        radio->SetGroupIndex(1);
    }
    miFadeGeometryNever->SetChecked(true);
    AddSeparator(this, miScene);
    miAmbientSound = AddItem(this, miScene, "miAmbientSound", u"Ambient Sound", 62, actPreviewAmbientSound);
    miAmbientMusic = AddItem(this, miScene, "miAmbientMusic", u"Ambient Music", 63, actPreviewAmbientMusic);
    miPlacedSounds = AddItem(this, miScene, "miPlacedSounds", u"Placed Sounds", 64, actPreviewPlacedSounds);

    Build1 = AddItem(this, root, "Build1", u"&Build", 69);
    miVerifyArea = AddItem(this, Build1, "miVerifyArea", u"Verify &Area", 56, actVerifyArea);
    miVerifyModule = AddItem(this, Build1, "miVerifyModule", u"&Build Module", 20, actVerifyModule);
    miTestModule = AddItem(this, Build1, "miTestModule", u"&Test Module", 110);
    miTestModule->SetShortCut(kKeyF9);
    miAreaStats = AddItem(this, Build1, "miAreaStats", u"Area &Statistics", 42, actShowAreaStats);

    miTools = AddItem(this, root, "miTools", u"&Tools", 70);
    miConvEditor = AddItem(this, miTools, "miConvEditor", u"&Conversation Editor", 17, actEditorConversation);
    miFactionEditor = AddItem(this, miTools, "miFactionEditor", u"&Faction Editor", 18, actEditorFaction);
    miScriptEditor = AddItem(this, miTools, "miScriptEditor", u"&Script Editor", 19, actEditorScript);
    JournalEditor1 = AddItem(this, miTools, "JournalEditor1", u"&Journal Editor", 24, actJournalEdit);
    AddSeparator(this, miTools);
    actOptions1 = AddItem(this, miTools, "actOptions1", u"&Options...", 15, actOptions);

    Wizards = AddItem(this, root, "Wizards", u"&Wizards", 71);
    miModuleWizard = AddItem(this, Wizards, "miModuleWizard", u"&Module Wizard", 29, actWizardModule);
    // The item and its action are both hidden; to offer the wizard again, both must be shown.
    miModuleWizard->SetVisible(false);
    actWizardModule->SetVisible(false);
    miAreaWizard = AddItem(this, Wizards, "miAreaWizard", u"&Area Wizard", 28, actWizardArea);
    AddSeparator(this, Wizards);
    miCreatureWizard = AddItem(this, Wizards, "miCreatureWizard", u"&Creature Wizard", 30, actWizardCreature);
    miDoorWizard = AddItem(this, Wizards, "miDoorWizard", u"&Door Wizard", 31, actWizardDoor);
    miEncounterWizard = AddItem(this, Wizards, "miEncounterWizard", u"&Encounter Wizard", 32, actWizardEncounter);
    miItemWizard = AddItem(this, Wizards, "miItemWizard", u"&Item Wizard", 33, actWizardItem);
    miStoreWizard = AddItem(this, Wizards, "miStoreWizard", u"&Merchant Wizard", 37, actWizardStore);
    miPlaceableWizard = AddItem(this, Wizards, "miPlaceableWizard", u"&Placeable Wizard", 34, actWizardPlaceable);
    miSoundWizard = AddItem(this, Wizards, "miSoundWizard", u"S&ound Wizard", 36, actWizardSound);
    miTriggerWizard = AddItem(this, Wizards, "miTriggerWizard", u"&Trigger Wizard", 38, actWizardTrigger);
    miWaypointWizard = AddItem(this, Wizards, "miWaypointWizard", u"&Waypoint Wizard", 39, actWizardWaypoint);
    AddSeparator(this, Wizards);
    // The script wizard also opens from a script box; here it writes a script of the module's own.
    miScriptWizard = AddItem(this, Wizards, "miScriptWizard", u"Sc&ript Wizard", 35, actWizardScript);
    miWizardPlot = AddItem(this, Wizards, "miWizardPlot", u"P&lot Wizard", 109, actWizardPlot);

    miMainWindow = AddItem(this, root, "miMainWindow", u"&Window", 72);
    // Hidden and without children, but created with its tag, so its place between Wizards and Help
    // is kept.
    miMainWindow->SetVisible(false);
    miHelp = AddItem(this, root, "miHelp", u"&Help", 73);
    miHelpWebsite = AddItem(this, miHelp, "miHelpWebsite", u"Website", 82);
    miHelpAbout = AddItem(this, miHelp, "miHelpAbout", u"&About...", 14, actAbout);
    // Attached once the whole tree is built, so the window gets its menu bar in one step.
    SetMenu(mmFrame);

    // A second set of items over the same five actions as the Toolbars submenu. Because the action
    // holds the check mark, hiding a bar from either menu shows in both.
    pmToolbarFile = AddItem(this, pmToolbars->Items(), "pmToolbarFile", u"File", 44, actShowToolbarFile);
    pmToolbarDisplay = AddItem(this, pmToolbars->Items(), "pmToolbarDisplay", u"Display", 45, actShowToolbarDisplay);
    pmToolbarSelectMode =
        AddItem(this, pmToolbars->Items(), "pmToolbarSelectMode", u"Selection Mode", 46, actShowToolbarSelectMode);
    pmToolbarFilters =
        AddItem(this, pmToolbars->Items(), "pmToolbarFilters", u"Object Filters", 47, actShowToolbarFilters);
    pmToolbarPreview = AddItem(this, pmToolbars->Items(), "pmToolbarPreview", u"Preview", 48, actShowToolbarPreview);

    // Items whose commands come with the windows that serve them stay off until their handler is installed.
    for (TMenuItem* item : {miFileExit, miFindInstance, miViewProperties, miEditAreaProperties, miObjectProperties,
                            miFilterAll, miFilterNone, miFilterCreatures, miFilterDoors, miFilterEncounters,
                            miFilterItems, miFilterStores, miFilterPlaceables, miFilterSounds, miFilterTriggers,
                            miFilterWaypoints, miFilterStartLocation, miRefresh, miDisplayGrid, miDisplayShadows,
                            miFog, miUseAreaLighting, miFadeGeometryNever, miFadeGeometryObjectModeOnly,
                            miFadeGeometryAlways, miTestModule, miHelpWebsite, miEditorTabClose})
        if (!item->OnClick) item->SetEnabled(false);
}

// Maps 0 to 4 to the bars in the order they were made: 2 gives the selection mode bar, while -1
// and 5 give null. Another bar needs both an entry in the array and a higher bound in the test.
// Valid after BuildDesign has set the members.
TToolBar* TfrmFrame::ToolPanel(int index) const {
    TToolBar* const panels[] = {pModuleFile, pModuleDisplay, pSelectionMode, pMode, pPreviewPanel};
    return index >= 0 && index < 5 ? panels[index] : nullptr;
}

// The order differs from that on the tool bar: stores come after sounds here but before placeables
// there, so index 4 is sbDrawPlaceables in this list and the Merchants button on the bar. Callers
// should match by pointer or tag and not by position on screen.
std::vector<TToolButton*> TfrmFrame::FilterButtons() const {
    return {sbDrawCreatures, sbDrawDoors,  sbDrawEncounters, sbDrawItems,     sbDrawPlaceables,
            sbDrawSounds,    sbDrawStores, sbDrawTriggers,   sbDrawWaypoints, sbDrawStartLocation};
}
