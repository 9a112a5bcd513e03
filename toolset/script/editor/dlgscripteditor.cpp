/*
 * Builds and runs a tabbed script editor window, with a side bar of shortcut lists and a lower
 * page control for compiler messages, help, bookmarks and search results. Each record in files_
 * holds one tab's sheet and editor and frees them; activeIndex_ and currentEditor_ name the tab
 * that commands work on, and SelectTab sets both. Commands are actions shared by buttons, menu
 * items and keys. The constructor makes the actions before the controls that use them, then fills
 * in the texts, then applies the settings. Closing the window goes through CloseAll, which closes
 * tab by tab and asks about changed ones.
 */
#include "editor/dlgscripteditor.h"

#include <algorithm>
#include <utility>

#include "services/reshelperini.h"
#include "build/resopen.h"
#include "editor/dlgscripteditor_internal.h"
#include "editor/dlgscriptsearch.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/instancelinks.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "sedit/seditcompletionlist.h"
#include "sedit/seditkrscript.h"
#include "options/dlgoptions.h"
#include "services/fileservices.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "moduleservices/resourceoverride.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace scripteditor {

UString Tlk(uint32_t strRef) { return Wide(GetTlkString(strRef)); }
// Text() may give null, which becomes an empty string here, so callers need no test of their own.
UString Wide(const CExoString& text) { return NarrowToWide(text.Text() ? text.Text() : ""); }
UString Wide(const std::string& text) { return NarrowToWide(text); }
std::string Narrow(const UString& text) { return WideToNarrow(text); }

int Box(TWinControl* owner, const CExoString& text, const CExoString& caption, unsigned flags) {
    return ShowMessageBoxHidePreview(owner, text.Text() ? text.Text() : "", caption.Text() ? caption.Text() : "",
                                     flags);
}

// Accepts 1 to 16 characters out of the ASCII letters, digits and the underscore. Dots, slashes
// and colons fail, so an accepted name holds no path parts. The ranges are compared directly,
// which keeps the result independent of the locale.
bool IsSafeScriptName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Folds A to Z and leaves other bytes as they are, so two names compared through it differ by more
// than ASCII case if they differ at all.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Gives the alias's folder without trailing separators, so a caller can append its own: a path
// ending in two slashes loses both. The result is empty while there is no alias table.
std::string AliasFolder(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    std::string folder = path.Text() ? path.Text() : "";
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool ScriptExists(const CExoString& name) {
    // An empty name or an absent resource manager counts as a script that does not exist.
    return g_pExoResMan && name.GetLength() > 0 && g_pExoResMan->Exists(CResRef(name), kScriptSourceType);
}

// Takes off the one star that seCodeChange puts after a changed tab's caption, so that the caption
// can be compared or shown as a script name.
UString WithoutMark(const UString& caption) {
    if (!caption.empty() && caption.back() == u'*') return caption.substr(0, caption.size() - 1);
    return caption;
}

}  // namespace scripteditor

namespace {

// Pixels beside the tool bar's buttons: its own margins.
constexpr int kToolRowSlack = 8;
// A tool bar's separator in a row.
constexpr int kSeparatorWidth = 8;

// The screen's width and height, or the given ones while no screen is known.
int ScreenWidthOr(int fallback) { return Screen != nullptr && Screen->Width() > 0 ? Screen->Width() : fallback; }
int ScreenHeightOr(int fallback) { return Screen != nullptr && Screen->Height() > 0 ? Screen->Height() : fallback; }

const char kActionTemplate[] = "void main()\n{\n\n}\n";
const char kConditionTemplate[] =
    "int StartingConditional()\n{\n\tint iResult;\n\n\tiResult = <<PLACE THE CONDITIONAL HERE>>;\n\treturn "
    "iResult;\n}\n";
// Lines counted from 0: 2 is the empty line between the braces of the action template, 4 the line
// of the other template that holds the placeholder.
constexpr int kActionCaretLine = 2, kConditionCaretLine = 4;
constexpr int kMinTopPanelHeight = 165;
constexpr uint16_t kVkCloseBracket = 0xDD;  // the key of "]" and "}"
constexpr uint16_t kVkF6 = 117, kVkF7 = 118, kVkF9 = 120;

}  // namespace

// The editor sits on a panel inside the sheet, so it goes first, while its parent still exists.
TScriptEditorFile::~TScriptEditorFile() {
    if (Editor) Editor->Free();
    if (Sheet) Sheet->Free();
}

// Makes a control and, if it has at least one text id, appends a row to table_ and keeps the row's
// index in the control's tag. Tags are indexes, so rows may be appended but not removed or
// reordered once one is handed out. With three negative ids the tag is -1 and no row is made.
template <class T>
T* TdlgScriptEditor::Add(TWinControl* parent, const char* name, int32_t caption, int32_t shortHint,
                         int32_t longHint) {
    T* control = New<T>(this, parent, name);
    if (caption < 0 && shortHint < 0 && longHint < 0) {
        control->SetTag(-1);
    } else {
        control->SetTag(static_cast<int>(table_.size()));
        table_.push_back({caption, shortHint, longHint});
    }
    return control;
}

// Follows the same tag and table scheme as Add. alActions must exist before the first call, and
// the handler is bound to this form, which also owns the action.
TAction* TdlgScriptEditor::AddAction(const char* name, int32_t caption, int32_t shortHint, int32_t longHint,
                                     void (TdlgScriptEditor::*handler)(TObject*)) {
    auto* action = new TAction(this);
    action->SetName(name);
    action->SetActionList(alActions);
    if (caption < 0 && shortHint < 0 && longHint < 0) {
        action->SetTag(-1);
    } else {
        action->SetTag(static_cast<int>(table_.size()));
        table_.push_back({caption, shortHint, longHint});
    }
    action->SetOnExecute([this, handler](TObject* sender) { (this->*handler)(sender); });
    return action;
}

// Gives the four lower pages one common set-up: a view without gutter or margin that the user
// cannot type in. The tag -1 keeps it out of the text table.
TSEdit* TdlgScriptEditor::AddPageEditor(TPanel* panel, const char* name) {
    auto* editor = New<TSEdit>(this, panel, name);
    editor->SetTag(-1);
    editor->SetAlign(alClient);
    editor->SetGutterVisible(false);
    editor->SetMarginVisible(false);
    editor->ReadOnly = true;
    return editor;
}

// Must run before BuildForm, which hands these pointers to buttons and menu items. The list itself
// comes first because AddAction attaches each action to it.
void TdlgScriptEditor::BuildActions() {
    alActions = new TActionList(this);
    alActions->SetName("alActions");
    actCompile = AddAction("actCompile", 7930, 7935, 7934, &TdlgScriptEditor::actCompileExecute);
    actCompile->SetShortCut(ShortCut(kVkF7, 0));
    actUndo = AddAction("actUndo", 61623, -1, -1, &TdlgScriptEditor::actUndoExecute);
    actRedo = AddAction("actRedo", -1, -1, -1, &TdlgScriptEditor::actRedoExecute);
    actFind = AddAction("actFind", -1, 7900, 7900, &TdlgScriptEditor::actFindExecute);
    actFind->SetShortCut(ShortCut('F', ssCtrl));
    actReplace = AddAction("actReplace", -1, 7936, 7936, &TdlgScriptEditor::actReplaceExecute);
    actReplace->SetShortCut(ShortCut('R', ssCtrl));
    actSearchAgain = AddAction("actSearchAgain", -1, 6657, 6657, &TdlgScriptEditor::actSearchAgainExecute);
    actSearchAgain->SetShortCut(ShortCut(VK_F3, 0));
    actToggleBookmark = AddAction("actToggleBookmark", -1, 7933, 7932, &TdlgScriptEditor::actToggleBookmarkExecute);
    actToggleBookmark->SetShortCut(ShortCut(VK_F5, 0));
    actDeleteBookmark = AddAction("actDeleteBookmark", 7931, -1, -1, &TdlgScriptEditor::actDeleteBookmarkExecute);
    actShortcutsReparse =
        AddAction("actShortcutsReparse", -1, -1, -1, &TdlgScriptEditor::actShortcutsReparseExecute);
    actShortcutsReparse->SetShortCut(ShortCut(kVkF9, 0));
    actSave = AddAction("actSave", 5185, 8268, 8268, &TdlgScriptEditor::actSaveExecute);
    actSave->SetShortCut(ShortCut('S', ssCtrl));
    actSaveAs = AddAction("actSaveAs", 10434, 10434, 57962, &TdlgScriptEditor::actSaveAsExecute);
    actSaveAs->SetShortCut(ShortCut('S', ssCtrl | ssAlt));
    actSaveAll = AddAction("actSaveAll", 63268, 63268, 63268, &TdlgScriptEditor::actSaveAllExecute);
    // No tab has changes at the start. seCodeChange turns this on, UpdateSaveAll sets it from the
    // tabs' Modified flags, and CloseAll reads it to learn whether anything is left to ask about.
    actSaveAll->SetEnabled(false);
    actCut = AddAction("actCut", 61624, -1, -1, &TdlgScriptEditor::actCutExecute);
    actCopy = AddAction("actCopy", 61625, -1, -1, &TdlgScriptEditor::actCopyExecute);
    actPaste = AddAction("actPaste", 61626, -1, -1, &TdlgScriptEditor::actPasteExecute);
    actEditDelete = AddAction("actEditDelete", 7841, -1, -1, &TdlgScriptEditor::actEditDeleteExecute);
    actEditSelectAll = AddAction("actEditSelectAll", 61627, -1, -1, &TdlgScriptEditor::actEditSelectAllExecute);
    actOpen = AddAction("actOpen", -1, 8266, 8266, &TdlgScriptEditor::actOpenExecute);
    actOpen->SetShortCut(ShortCut('O', ssCtrl));
    actClose = AddAction("actClose", 71, -1, -1, &TdlgScriptEditor::actCloseExecute);
    actClose->SetShortCut(ShortCut(VK_F4, ssCtrl));
    actNew = AddAction("actNew", 72, -1, -1, &TdlgScriptEditor::actNewExecute);
    actNew->SetShortCut(ShortCut('N', ssCtrl));
    actPrint = AddAction("actPrint", 7937, 7937, 7938, &TdlgScriptEditor::actPrintExecute);
    // Has no text, key or button. Code runs it: the filter box on each change of its text, the
    // side bar when its tab changes, and SelectTab when a filter is set.
    actFilter = AddAction("actFilter", -1, -1, -1, &TdlgScriptEditor::actFilterExecute);
    actUpdateResources = AddAction("actUpdateResources", -1, -1, -1, &TdlgScriptEditor::actUpdateResourcesExecute);
    actCancel = AddAction("actCancel", -1, -1, -1, &TdlgScriptEditor::actCancelExecute);
    actExit = AddAction("actExit", 78, 8270, 8270, &TdlgScriptEditor::actExitExecute);
    actFindInFiles = AddAction("actFindInFiles", 10356, 10356, 10356, &TdlgScriptEditor::actFindInFilesExecute);
    actOptions = AddAction("actOptions", 10564, 10564, 10564, &TdlgScriptEditor::actOptionsExecute);
    actSwitchPane = AddAction("actSwitchPane", -1, -1, -1, &TdlgScriptEditor::actSwitchPaneExecute);
    actSwitchPane->SetShortCut(ShortCut(kVkF6, 0));
}

// Works from the outside in, because a control is given its parent when it is made, so a container
// has to exist before what it holds.
void TdlgScriptEditor::BuildForm() {
    pClientArea = Add<TPanel>(this, "pClientArea");
    pClientArea->SetAlign(alClient);
    pClientArea->SetBevelOuter(bvNone);
    pBottomPanel = Add<TPanel>(pClientArea, "pBottomPanel");
    pBottomPanel->SetAlign(alBottom);
    pBottomPanel->SetBevelOuter(bvNone);
    pBottomPanel->SetHeight(150);
    sHorizontalSplitter = Add<TSplitter>(pClientArea, "sHorizontalSplitter");
    sHorizontalSplitter->SetAlign(alBottom);
    sHorizontalSplitter->SetMinSize(96);
    sHorizontalSplitter->OnMoved = [this](TObject* s) { sHorizontalSplitterMoved(s); };
    pTopPanel = Add<TPanel>(pClientArea, "pTopPanel");
    pTopPanel->SetAlign(alClient);
    pTopPanel->SetBevelOuter(bvNone);

    pRightSideBar = Add<TPanel>(pTopPanel, "pRightSideBar");
    pRightSideBar->SetAlign(alRight);
    pRightSideBar->SetBevelOuter(bvNone);
    pRightSideBar->SetWidth(260);  // every shortcut tab whole
    sVerticalSplitter = Add<TSplitter>(pTopPanel, "sVerticalSplitter");
    sVerticalSplitter->SetAlign(alRight);
    sVerticalSplitter->SetMinSize(190);
    pEditorAndToolbar = Add<TPanel>(pTopPanel, "pEditorAndToolbar");
    pEditorAndToolbar->SetAlign(alClient);
    pEditorAndToolbar->SetBevelOuter(bvNone);
    tbTools = Add<TToolBar>(pEditorAndToolbar, "tbTools");
    tbTools->SetAlign(alTop);
    tbTools->SetShowCaptions(true);
    tbTools->SetWrapable(true);  // every button stays in reach at the default width
    pcEditor = Add<TPageControl>(pEditorAndToolbar, "pcEditor");
    pcEditor->SetAlign(alClient);
    pcEditor->OnChange = [this](TObject* s) { pcEditorChange(s); };

    pFilterPanel = Add<TPanel>(pRightSideBar, "pFilterPanel");
    pFilterPanel->SetAlign(alTop);
    pFilterPanel->SetBevelOuter(bvNone);
    pFilterPanel->SetHeight(8 + 21 + 7);  // the flow's top margin, the filter box, room below it
    lFilter = Add<TLabel>(pFilterPanel, "lFilter", 7929);
    eFilter = Add<TEdit>(pFilterPanel, "eFilter");
    // Replaces the tag -1 that Add gave with an empty row of the control's own, as is done for the
    // shortcut lists below.
    eFilter->SetTag(table_.size());
    table_.push_back({-1, -1, -1});
    eFilter->SetFlowJoin(true);
    eFilter->OnChange = [this](TObject* s) { actFilter->Execute(); (void)s; };
    eFilter->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { eFilterKeyDown(s, key, shift); };
    pcShortcuts = Add<TPageControl>(pRightSideBar, "pcShortcuts");
    pcShortcuts->SetAlign(alClient);
    pcShortcuts->OnChange = [this](TObject*) { actFilter->Execute(); };
    auto sheet = [this](TPageControl* control, const char* name, int32_t caption) {
        auto* page = Add<TTabSheet>(this, name, caption);
        // The sheet is made with the form as its parent and joins its page control here, so the
        // order of the calls to this helper is the order of the tabs.
        page->SetPageControl(control);
        return page;
    };
    auto list = [this](TTabSheet* page, const char* name, bool sorted) {
        auto* box = Add<TListBox>(page, name);
        box->SetTag(static_cast<int>(table_.size()));
        table_.push_back({-1, -1, -1});
        box->SetAlign(alClient);
        box->SetSorted(sorted);
        box->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) {
            ShortcutListMouseMove(s, shift, x, y);
        };
        box->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { ShortcutsKeyDown(s, key, shift); };
        return box;
    };
    tsFunctions = sheet(pcShortcuts, "tsFunctions", 7920);
    lbFunctions = list(tsFunctions, "lbFunctions", true);
    lbFunctions->SetShowHint(true);
    lbFunctions->OnItemStyle = [this](TObject* s, int index, TFontStyles& style) {
        lbShortcutsDrawItem(s, index, style);
    };
    tsVariables = sheet(pcShortcuts, "tsVariables", 7922);
    lbVariables = list(tsVariables, "lbVariables", true);
    tsConstants = sheet(pcShortcuts, "tsConstants", 7921);
    lbConstants = list(tsConstants, "lbConstants", true);
    lbConstants->SetShowHint(true);
    lbConstants->OnItemStyle = [this](TObject* s, int index, TFontStyles& style) {
        lbShortcutsDrawItem(s, index, style);
    };
    tsTemplates = sheet(pcShortcuts, "tsTemplates", 7923);
    // Not sorted, unlike the other three: the templates stay in the order in which ApplyOptions
    // adds them.
    lbTemplates = list(tsTemplates, "lbTemplates", false);
    lbFunctions->OnClick = [this](TObject* s) { lbFunctionsClick(s); };
    lbConstants->OnClick = [this](TObject* s) { lbConstantsClick(s); };
    lbVariables->OnClick = [this](TObject* s) { lbVariablesClick(s); };
    for (TListBox* box : {lbFunctions, lbVariables, lbConstants})
        box->OnDblClick = [this](TObject* s) { ShortcutListDblClick(s); };
    lbTemplates->OnClick = [this](TObject* s) { lbTemplatesClick(s); };
    lbTemplates->OnDblClick = [this](TObject* s) { lbTemplatesDblClick(s); };

    pBottomPaddingPanel = Add<TPanel>(pBottomPanel, "pBottomPaddingPanel");
    pBottomPaddingPanel->SetAlign(alRight);
    pBottomPaddingPanel->SetBevelOuter(bvNone);
    pBottomPaddingPanel->SetWidth(90);
    bOK = Add<TButton>(pBottomPaddingPanel, "bOK", 78, 8270, 8270);
    bOK->SetAction(actExit);
    // Escape leaves the window as Done does, asking about unsaved work.
    bOK->SetCancel(true);
    pcInfo = Add<TPageControl>(pBottomPanel, "pcInfo");
    pcInfo->SetAlign(alClient);
    // Builds one lower page as a sheet, a lowered panel and an editor. The panel and the editor
    // come back through the references, so the members named in a call are set when it returns.
    auto infoPage = [&](const char* name, int32_t caption, const char* panelName, TPanel*& panel,
                        const char* editorName, TSEdit*& editor) {
        TTabSheet* page = sheet(pcInfo, name, caption);
        panel = Add<TPanel>(page, panelName);
        panel->SetAlign(alClient);
        panel->SetBevelOuter(bvLowered);
        editor = AddPageEditor(panel, editorName);
        return page;
    };
    tsCompiler = infoPage("tsCompiler", 7904, "pCompiler", pCompiler, "seCompiler", seCompiler);
    tsHelp = infoPage("tsHelp", 5844, "pHelp", pHelp, "seHelp", seHelp);
    tsBookmarks = infoPage("tsBookmarks", 7905, "pBookmarks", pBookmarks, "seBookmarks", seBookmarks);
    tsSearch = infoPage("tsSearch", 10354, "pSearch", pSearch, "seSearch", seSearch);
    seCompiler->OnDblClick = [this](TObject* s) { seCompilerDblClick(s); };
    // Return on the messages goes to the failing line, as a double click does.
    seCompiler->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        if (key != VK_RETURN || shift != 0) return;
        // A key set to 0 counts as handled, which keeps the editor from acting on Return as well.
        key = 0;
        seCompilerDblClick(s);
    };
    seSearch->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        seHighlightLineMouseDown(s, b, sh, x, y);
    };
    seSearch->OnDblClick = [this](TObject* s) { seSearchDblClick(s); };
    seBookmarks->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        seHighlightLineMouseDown(s, b, sh, x, y);
    };
    seBookmarks->OnDblClick = [this](TObject* s) { seBookmarksDblClick(s); };

    // Tool bar: one button per command, separators between the groups.
    auto button = [this](const char* name, TAction* action, int32_t shortHint, int32_t longHint) {
        // The row made here holds hints but no caption. The constructor later takes the caption
        // from the short hint, or from the action when there is none.
        auto* b = Add<TToolButton>(tbTools, name, -1, shortHint, longHint);
        b->SetAction(action);
        return b;
    };
    auto separator = [this](const char* name) {
        auto* b = Add<TToolButton>(tbTools, name);
        b->SetStyle(tbsSeparator);
    };
    tbCompile = button("tbCompile", actCompile, 7935, 7934);
    separator("tbSeparator1");
    tbNew = button("tbNew", actNew, 8265, 8265);
    tbOpen = button("tbOpen", actOpen, 8266, 8266);
    tbClose = button("tbClose", actClose, 8267, 8267);
    tbSave = button("tbSave", actSave, 8268, 8268);
    tbSaveAs = button("tbSaveAs", actSaveAs, 10434, 57962);
    tbSaveAll = button("tbSaveAll", actSaveAll, 63268, 63268);
    separator("tbSeparator2");
    tbToggleBookmark = button("tbToggleBookmark", actToggleBookmark, 7933, 7932);
    separator("tbSeparator3");
    tbFind = button("tbFind", actFind, 7900, 7900);
    tbFindInFiles = button("tbFindInFiles", actFindInFiles, 10356, 10356);
    tbFindAgain = button("tbFindAgain", actSearchAgain, 6657, 6657);
    tbReplace = button("tbReplace", actReplace, 7936, 7936);
    separator("tbSeparator4");
    tbOptions = button("tbOptions", actOptions, 10564, 10564);
    tbTools->SetShowHint(true);

    pmEdit = new TPopupMenu(this);
    pmEdit->SetName("pmEdit");
    // Without an action the entry becomes a separator, by the menu convention of a lone dash as
    // the caption. With one it takes over the action's tag, so both use the same row of texts.
    auto item = [this](TMenu* menu, TAction* action, const char* name) {
        auto* entry = new TMenuItem(this);
        entry->SetName(name);
        if (action) entry->SetAction(action);
        else entry->SetCaption(u"-");
        entry->SetTag(action ? action->Tag() : -1);
        menu->Items()->Add(entry);
        return entry;
    };
    item(pmEdit, actUndo, "miUndo");
    item(pmEdit, nullptr, "miEditSeparator1");
    item(pmEdit, actCut, "miCut");
    item(pmEdit, actCopy, "miCopy");
    item(pmEdit, actPaste, "miPaste");
    item(pmEdit, actEditDelete, "miDelete");
    item(pmEdit, nullptr, "miEditSeparator2");
    item(pmEdit, actEditSelectAll, "miSelectAll");
    pmBookmarks = new TPopupMenu(this);
    pmBookmarks->SetName("pmBookmarks");
    miDeleteBookmark = item(pmBookmarks, actDeleteBookmark, "miDeleteBookmark");
    seBookmarks->SetPopupMenu(pmBookmarks);
}

TdlgScriptEditor::TdlgScriptEditor(plat::rtl::TComponent* owner) : TForm(owner) {
    // Row 0 stays empty, so that a component left at the default tag 0 finds no texts there. The
    // form takes the row after it, and the rows of the actions and controls follow.
    table_.push_back({-1, -1, -1});
    SetName("dlgScriptEditor");
    SetTag(static_cast<int>(table_.size()));
    table_.push_back({7837, -1, -1});
    SetBorderStyle(bsSizeable);
    SetPosition(poDesigned);
    SetClientWidth(760);
    SetClientHeight(540);
    SetKeyPreview(true);

    highlighter_ = std::make_unique<TSEditSyntaxHighlighterKRScript>();
    BuildActions();
    BuildForm();
    completionList = new TSEditCodeCompletionList(this);
    completionList->OnCodeCompletion = [this](std::string& text) { seCodeCompletion(text); };
    for (TSEdit* page : {seHelp, seBookmarks}) page->SetSyntaxHighlighter(highlighter_.get());

    // Has to follow the last Add and AddAction, so that the table is complete, and precede the
    // loop below, which builds the button captions from the localized hints.
    LocalizeControls(this, table_.data());
    // Buttons without pictures show their command's name.
    for (int i = 0; i < tbTools->ButtonCount(); ++i) {
        TToolButton* b = tbTools->Buttons(i);
        if (b->Style() == tbsSeparator) continue;
        UString caption = b->Hint();
        // A hint can hold a short and a long text parted by a bar, and only the short one fits a
        // button: "Open|Opens a script" gives "Open". If nothing is left, the action's caption
        // serves.
        const size_t bar = caption.find(u'|');
        if (bar != UString::npos) caption.resize(bar);
        if (caption.empty())
            if (auto* action = dynamic_cast<TAction*>(b->Action())) caption = action->Caption();
        b->SetCaption(caption);
    }
    // The captions change the buttons' widths, so the layout is done again after them.
    tbTools->ArrangeButtons();
    // Ctrl with a digit goes to a bookmark, and Ctrl with Shift sets or removes one. seCodeKeyDown
    // compares the whole shift state, so adding Alt matches neither.
    bookmarkGoToShift_ = ssCtrl;
    bookmarkSetShift_ = ssCtrl | ssShift;
    LoadSpecification();
    // Needs the finished controls and the arranged buttons, because PlaceWindow measures the tool
    // bar to find the window's width.
    ApplyOptions();
    resultName_ = CExoString();
    defaultKind_ = 0;
    compileStartedBySave_ = false;
    pcInfo->SetActivePage(tsHelp);

    // The window's own events are connected last, so that nothing done while setting up can run
    // these handlers.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

// The completion list lets go of its editor first, since clearing the records frees the editors.
// Clearing them in the body, and not leaving it to the members' own destruction, means the
// highlighter and the colour scheme still exist while the editors go.
TdlgScriptEditor::~TdlgScriptEditor() {
    currentEditor_ = nullptr;
    if (completionList) completionList->SetTarget(nullptr);
    files_.clear();
}

// Null while no tab is active, as between the erase and the next selection in CloseCurrentTab, so
// callers have to test the result.
TScriptEditorFile* TdlgScriptEditor::CurrentFile() const {
    return activeIndex_ >= 0 && activeIndex_ < TabCount() ? files_[static_cast<size_t>(activeIndex_)].get()
                                                          : nullptr;
}

// The editors of all tabs share these handlers. seCodeChange and seCodeKeyDown ignore the sender
// and work on the current tab, so they count on the selected tab being the one in use.
void TdlgScriptEditor::BindTabEditor(TSEdit* editor) {
    editor->OnChange = [this](TObject* s) { seCodeChange(s); };
    editor->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { seCodeKeyDown(s, key, shift); };
    editor->OnDblClick = [this](TObject* s) { seCodeDblClick(s); };
    editor->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        seMouseDown(s, b, sh, x, y);
    };
}

// Hands over the address of the form's one scheme_, which all editors share, so ApplyOptions has
// to fill in the colours before this is called.
void TdlgScriptEditor::ApplySchemeTo(TSEdit* editor) {
    editor->SetColorScheme(&scheme_);
    editor->SetFont(fontName_, fontSize_);
    editor->Invalidate();
}

// Builds a name from a base text and a number, counting up from 000 until neither a script
// resource nor an open tab has it, as in "untitled000". skip is the index of the tab being named,
// whose own caption must not count as taken.
CExoString TdlgScriptEditor::MakeNewName(int skip) const {
    CExoString base = ResRefToString(MakeResRefFromName(GetTlkString(7219), 0, CExoString()));
    std::string text = base.Text() ? base.Text() : "";
    if (text.empty()) text = "untitled";
    // 13 characters and the three digits make 16, the longest name a script can have.
    text = text.substr(0, 13);
    std::string candidate;
    for (int i = 0; i <= 999; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i);
        candidate = text + number;
        bool taken = ScriptExists(CExoString(candidate.c_str()));
        for (int k = 0; k < TabCount() && !taken; ++k) {
            if (k == skip || !File(k)->Sheet) continue;
            // A changed tab shows a star after its name, and names are the same whatever their
            // case, so both are evened out before comparing.
            taken = Lower(Narrow(WithoutMark(File(k)->Sheet->Caption()))) == Lower(candidate);
        }
        if (!taken) break;
    }
    return CExoString(candidate.c_str());
}

// Returns the index of the tab that already has the script, or makes a tab and returns its index.
// It selects the tab only when that is the first one in the window; otherwise the caller has to
// call SelectTab, as NewTab and actOpenExecute do. An empty name gives an unnamed tab filled from
// a template.
int TdlgScriptEditor::OpenScriptInTab(const CExoString& name, int32_t kind, bool kindMayChange) {
    if (name.GetLength() > 0) {
        const int found = FindTab(name);
        if (found >= 0) return found;
    }
    const std::string text = name.Text() ? name.Text() : "";
    // The record's name is cut to 16 characters before it becomes a resource name. The kind is
    // kept with it; below, kind 1 picks the conditional template and any other value the action
    // template.
    files_.push_back(std::make_unique<TScriptEditorFile>(CResRef(CExoString(text.substr(0, 16).c_str())), kind));
    TScriptEditorFile* file = files_.back().get();
    const int index = TabCount() - 1;

    auto* sheet = new TTabSheet(this);
    sheet->SetTag(-1);
    sheet->SetCaption(Wide(name));
    sheet->SetPageControl(pcEditor);
    file->Sheet = sheet;
    auto* panel = New<TPanel>(this, sheet, "");
    panel->SetTag(-1);
    panel->SetAlign(alClient);
    panel->SetBevelOuter(bvLowered);
    // Gets no owner, unlike the panel it sits on: the tab's record holds it and frees it in its
    // destructor.
    auto* editor = New<TSEdit>(nullptr, panel, "");
    editor->SetTag(-1);
    editor->SetAlign(alClient);
    editor->SetSyntaxHighlighter(highlighter_.get());
    editor->FirstRowNumber = 1;
    BindTabEditor(editor);
    ApplySchemeTo(editor);
    file->Editor = editor;

    bool useTemplate = false;
    // Three cases: an existing script is loaded, a name without a script brings a warning and then
    // a template under that name, and no name brings a template under a made-up caption.
    if (name.GetLength() > 0 && ScriptExists(name)) {
        plat::rtl::TStringList lines;
        if (ReadScriptLines(name, lines)) {
            editor->SetLines(&lines);
            ParseIdentifiers(file->Identifiers, lines, true, CExoString(file->Name.CopyToString()));
            bool isFree = false;
            CheckStandardResourceOverride(CResRef(name), kScriptSourceType, isFree, false, false);
        }
    } else if (name.GetLength() > 0) {
        Box(this, FormatTlkString(67220, name), GetTlkString(kCaptionError), MB_OK | MB_ICONWARNING);
        useTemplate = true;
    } else {
        // Passing the index leaves this new tab out of the check for taken names. The name goes
        // into the caption and not into the record, so FindTab knows the tab by its caption.
        sheet->SetCaption(Wide(MakeNewName(index)));
        useTemplate = true;
    }
    if (useTemplate) {
        editor->SetText(NarrowToWide(kind == 1 ? kConditionTemplate : kActionTemplate));
        editor->SetCaretXY({0, kind == 1 ? kConditionCaretLine : kActionCaretLine});
    }
    // Loading a script or putting in the template is not an edit by the user, so the editor starts
    // out unmodified.
    editor->SetModified(false);
    if (TabCount() == 1) {
        activeIndex_ = -1;
        // The first tab is selected at once, so that the commands have a current editor from here
        // on.
        SelectTab(0, true);
        file->CallersScript = kindMayChange ? 0 : 1;
    }
    return TabCount() - 1;
}

int TdlgScriptEditor::OpenScript(const CExoString& name) {
    const int index = OpenScriptInTab(name, defaultKind_, false);
    // For a first tab, OpenScriptInTab set this to 1 because kindMayChange was false. Here a lone
    // tab goes back to 0, whether it was just made or was open before.
    if (TabCount() == 1) File(0)->CallersScript = 0;
    return index;
}

// The lines are emptied before anything can fail, so after a false result the caller holds an
// empty list and not the text of an earlier script. With warn set, the failure is also shown to
// the user.
bool TdlgScriptEditor::ReadScriptLines(const CExoString& name, plat::rtl::TStrings& lines, bool warn) {
    lines.Clear();
    CResHelperKSS holder;
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    if (!holder.GetResource(name, &text, &size) || !text) {
        if (warn) Box(this, FormatTlkString(67231, name), GetTlkString(kCaptionError), MB_OK | MB_ICONWARNING);
        return false;
    }
    const char* chars = reinterpret_cast<const char*>(text);
    // The resource comes with a size and need not end in a zero byte. The text stops at the first
    // zero or at the size, whichever comes first.
    const size_t length = strnlen(chars, size);
    lines.SetText(NarrowToWide(std::string_view(chars, length)));
    // chars points into the resource, so it is released only after the text has been converted
    // into lines.
    holder.Release();
    return true;
}

// A tab whose record has a name is compared by that name alone. One without a name is compared by
// its caption, without the star and without regard to case, so a script that has not been saved
// can be found too. Gives -1 if no tab fits.
int TdlgScriptEditor::FindTab(const CExoString& name) const {
    const CResRef wanted(name);
    for (int i = 0; i < TabCount(); ++i) {
        const TScriptEditorFile* file = File(i);
        if (file->Name.IsSet()) {
            if (file->Name == wanted) return i;
        } else if (file->Sheet && Lower(Narrow(WithoutMark(file->Sheet->Caption()))) ==
                                      Lower(name.Text() ? name.Text() : "")) {
            return i;
        }
    }
    return -1;
}

// Makes a tab the current one, and returns false for an index outside the list. Without forced, a
// call for the active tab does nothing. CloseCurrentTab needs forced because after an erase
// another tab may sit at the old index, and its editor, side bar and bookmarks have to be brought
// up.
bool TdlgScriptEditor::SelectTab(int index, bool forced) {
    if (index < 0 || index >= TabCount()) return false;
    if (!forced && index == activeIndex_) return true;
    TScriptEditorFile* file = File(index);
    currentEditor_ = file->Editor;
    completionList->SetTarget(currentEditor_);
    pcEditor->SetActivePage(file->Sheet);
    activeIndex_ = index;
    // Comes after currentEditor_ and activeIndex_ are set, because the side bar and the bookmark
    // page are rebuilt for the current tab.
    RebuildSideBar();
    if (!eFilter->Text().empty()) actFilter->Execute();
    RebuildBookmarkPage();
    // The save action mirrors the Modified flag of the current tab. seCodeChange relies on this,
    // as it takes a disabled action to mean that the tab has no changes yet.
    actSave->SetEnabled(file->Modified != 0);
    return true;
}

bool TdlgScriptEditor::AnyModified() const {
    return std::any_of(files_.begin(), files_.end(), [](const auto& f) { return f->Modified != 0; });
}

void TdlgScriptEditor::UpdateSaveAll() { actSaveAll->SetEnabled(AnyModified()); }

void TdlgScriptEditor::SetTabCaption(int index, const CExoString& caption) {
    if (index >= 0 && index < TabCount()) File(index)->Sheet->SetCaption(Wide(caption));
}

void TdlgScriptEditor::pcEditorChange(TObject*) {
    const int index = pcEditor->ActivePageIndex();
    // Looks for the record by its sheet and not by the page's index, so files_ and the page
    // control need not be in the same order.
    for (int i = 0; i < TabCount(); ++i) {
        if (File(i)->Sheet == pcEditor->ActivePage()) {
            SelectTab(i, true);
            if (currentEditor_ && currentEditor_->CanFocus()) currentEditor_->SetFocus();
            return;
        }
    }
    (void)index;
}

void TdlgScriptEditor::seCodeChange(TObject*) {
    TScriptEditorFile* file = CurrentFile();
    if (!file || !currentEditor_) return;
    // A disabled save action means this is the first change since the tab was clean, so the flag,
    // the star and both save actions are set once and not at every keystroke.
    if (!actSave->Enabled()) {
        actSave->SetEnabled(true);
        actSaveAll->SetEnabled(true);
        file->Modified = 1;
        UString caption = file->Sheet->Caption();
        if (caption.empty() || caption.back() != u'*') file->Sheet->SetCaption(caption + u"*");
    } else if (!currentEditor_->CanUndo()) {
        // Nothing left to undo means that the user has stepped back to the unchanged text, so the
        // marks of a change are taken away again.
        actSave->SetEnabled(false);
        file->Modified = 0;
        // Called after the flag is cleared, because it looks through the flags. Another changed
        // tab keeps the save-all action enabled.
        UpdateSaveAll();
        file->Sheet->SetCaption(WithoutMark(file->Sheet->Caption()));
    }
    RefreshBookmarkLines();
    // The compile's error mark points at the text as it was compiled: once that text changes
    // (an edit, an undo of the faulty edit), the mark no longer says anything true.
    if (currentEditor_->SpecialLine() >= 0) currentEditor_->BookmarkSpecialAssign(-1, false);
}

bool TdlgScriptEditor::CloseCurrentTab() {
    bool closed = false;
    return CloseCurrentTab(closed);
}

// The return value says whether a closing in progress may go on, and is false only after Cancel.
// closed says whether the tab went. The two differ when the user answers Yes but the script is not
// saved: the result is true and the tab is still there.
bool TdlgScriptEditor::CloseCurrentTab(bool& closed) {
    closed = false;
    TScriptEditorFile* file = CurrentFile();
    if (!file) return true;
    if (file->Modified) {
        // A script without a name yet is shown in the question by its caption, without the star.
        const UString shown = file->Name.IsSet() ? Wide(ResRefToString(file->Name)) : WithoutMark(file->Sheet->Caption());
        const int answer = Box(this, FormatTlkString(67238, CExoString(Narrow(shown).c_str())),
                               CExoString(Narrow(Caption()).c_str()), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) {
            UpdateSaveAll();
            return false;
        }
        if (answer == IDYES) {
            Save();
            // A save action that is still enabled is the sign that the save did not go through,
            // since it stays enabled as long as the tab has unsaved changes.
            if (actSave->Enabled()) {
                UpdateSaveAll();
                return true;  // not saved: the tab stays
            }
            CompileAfterSave();
        }
    }
    ClearBookmarks();
    closed = true;
    const int index = activeIndex_;
    // The completion list and currentEditor_ both point at the editor that the erase frees with
    // its record, so they are cleared first. activeIndex_ then stays at -1 until a tab is
    // selected.
    if (completionList->Target() == currentEditor_) completionList->SetTarget(nullptr);
    currentEditor_ = nullptr;
    files_.erase(files_.begin() + index);
    activeIndex_ = -1;
    if (TabCount() == 0) {
        // The window does not stay without a tab: a new unnamed one takes the place of the last.
        NewTab();
    } else {
        // The tab that moved into the gap becomes current, or the last one if the end was closed:
        // closing index 2 of three tabs selects min(2, 1) = 1.
        SelectTab(std::min(index, TabCount() - 1), true);
    }
    UpdateSaveAll();
    return true;
}

// Starts at the first tab and closes the current one again and again. The result is false if the
// user cancels, which ends the loop at once, or if a tab was kept because its script was not
// saved, in which case the tabs after it are still worked through.
bool TdlgScriptEditor::CloseAll() {
    SelectTab(0, true);
    bool allowed = true;
    int kept = 0;
    while (true) {
        // Whether the tab went is told by the closing itself: the new tab that replaces the last
        // one may well take the freed record's place in memory.
        bool closed = false;
        if (!CloseCurrentTab(closed)) return false;
        // Nothing is left to ask about: the rest of the closing goes on out of sight.
        if (!actSaveAll->Enabled() && Visible()) Hide();
        if (closed) {
            const bool more = TabCount() > 1 || (TabCount() == 1 && File(0)->Name.IsSet());
            if (!more || kept >= TabCount()) break;
            if (activeIndex_ < 0) break;
        } else {
            // A kept tab stays at its index, so the loop has to step past it. After a closed one
            // there is no step, because CloseCurrentTab has already selected the tab that took its
            // place.
            ++kept;
            allowed = false;
            if (activeIndex_ + 1 >= TabCount()) break;
            SelectTab(activeIndex_ + 1, true);
        }
    }
    return allowed;
}

void TdlgScriptEditor::NewTab() {
    const int index = OpenScriptInTab(CExoString(), defaultKind_, false);
    SelectTab(index, true);
}

void TdlgScriptEditor::FormShow(TObject*) {
    // The buttons take their final widths with the window's fonts only now.
    if (WindowState() == wsNormal) FitToolRow();
    RecreateHelpWindow();
    if (dlgScriptSearch) dlgScriptSearch->SetReplaceMode(false);
    // A window shown without a script gets a new tab, so that there is an editor to put the focus
    // in below.
    if (TabCount() == 0) {
        actNewExecute(this);
        File(0)->CallersScript = 0;
    }
    closeAllowed_ = true;
    // The form can be shown again after it was closed. Left set by actCancelExecute, the flag
    // would make the next closing skip the questions about changed tabs.
    cancelRequested_ = false;
    helpBase_ = KRTOptions ? KRTOptions->HelpBase : std::string();
    pcShortcuts->SetActivePage(tsFunctions);
    if (currentEditor_ && currentEditor_->CanFocus()) currentEditor_->SetFocus();
}

void TdlgScriptEditor::FormCloseQuery(TObject*, bool& canClose) {
    if (cancelRequested_) {
        canClose = true;
        return;
    }
    canClose = CloseAll();
}

void TdlgScriptEditor::FormClose(TObject*, TCloseAction&) {
    if (!KRTOptions) return;
    KRTOptions->ScriptEditorState = static_cast<uint8_t>(WindowState());
    // A maximized or minimized window's bounds are not the ones to come back to, so size and place
    // are stored only in the normal state. The panel sizes below are stored in any state.
    if (WindowState() == wsNormal) {
        KRTOptions->ScriptEditorWidth = Width();
        KRTOptions->ScriptEditorHeight = Height();
        KRTOptions->ScriptEditorLeft = Left();
        KRTOptions->ScriptEditorTop = Top();
    }
    KRTOptions->ScriptEditorSideWidth = pRightSideBar->Width();
    KRTOptions->ScriptEditorBottomHeight = pBottomPanel->Height();
}

void TdlgScriptEditor::sHorizontalSplitterMoved(TObject*) {
    // Gives the upper panel its least height back at the cost of the lower one: if the splitter
    // left it 150 pixels, the lower panel shrinks by 165 - 150 = 15.
    if (pTopPanel->Height() < kMinTopPanelHeight)
        pBottomPanel->SetHeight(pBottomPanel->Height() - (kMinTopPanelHeight - pTopPanel->Height()));
}

int TdlgScriptEditor::ToolRowWidth() const {
    // The buttons side by side; a separator that began a wrapped row was laid out without its width.
    int row = 0;
    for (int i = 0; i < tbTools->ButtonCount(); ++i) {
        const TToolButton* b = tbTools->Buttons(i);
        if (!b->Visible()) continue;
        const bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        row += separator ? std::max(b->Width(), kSeparatorWidth) : b->Width();
    }
    // Width() counts the window's borders and ClientWidth() does not. Adding the difference makes
    // the result an outer width, which the callers can compare with Width() or set directly.
    const int frame = Width() - ClientWidth();
    return row + sVerticalSplitter->Width() + pRightSideBar->Width() + frame + kToolRowSlack;
}

void TdlgScriptEditor::FitToolRow() {
    const int screenWidth = ScreenWidthOr(Width());
    const int width = std::min(ToolRowWidth(), screenWidth);
    // The window is only widened here, so a user's wider window keeps its size.
    if (width <= Width()) return;
    SetWidth(width);
    // Widening moves the right edge, so the window is shifted back if it would pass the screen:
    // 900 pixels wide at 500 on a screen of 1280 moves to 380. It does not go left of 0.
    if (Left() + width > screenWidth) SetLeft(std::max(0, screenWidth - width));
}

void TdlgScriptEditor::PlaceWindow(const TKRTOptions& options, const TKRTOptions& defaults) {
    // Wide enough for the tool bar's one row, and no larger than the screen.
    const int screenWidth = ScreenWidthOr(options.ScriptEditorWidth);
    // With no screen known the stored height stands in for the screen's, and the limit below then
    // changes nothing.
    const int screenHeight = ScreenHeightOr(options.ScriptEditorHeight);
    const int width = std::min(std::max(options.ScriptEditorWidth, ToolRowWidth()), screenWidth);
    const int height = std::min(options.ScriptEditorHeight, screenHeight);
    // A place the designer never left the window at is no place: it opens over its owner.
    if (options.ScriptEditorLeft == defaults.ScriptEditorLeft && options.ScriptEditorTop == defaults.ScriptEditorTop) {
        SetPosition(poOwnerFormCenter);
        SetWidth(width);
        SetHeight(height);
        return;
    }
    // Keeps the whole window on the screen, also when the stored place comes from a larger one: a
    // left edge of 1500 with a width of 800 on a screen of 1280 becomes 480, and a negative one
    // becomes 0. The width is already limited to the screen, so the difference is not negative.
    const int left = std::max(0, std::min(options.ScriptEditorLeft, screenWidth - width));
    const int top = std::max(0, std::min(options.ScriptEditorTop, screenHeight - height));
    SetPosition(poDesigned);
    SetBounds(left, top, width, height);
}

// Runs in the constructor and again after the options dialog, so a repeated call must not add to
// what the last one left; the template list is cleared for this reason.
void TdlgScriptEditor::ApplyOptions() {
    hd0Folder_ = AliasFolder("HD0");
    saveFolder_ = AliasFolder("WORKTEMP");
    TKRTOptions defaults;
    // Without stored settings the defaults serve. The default object is needed in either case, as
    // PlaceWindow compares the stored place with it to tell whether the window was ever moved.
    const TKRTOptions& options = KRTOptions ? *KRTOptions : defaults;
    compileOnSave_ = options.AutoCompile;
    debugInfo_ = options.GenerateDebugInfo;
    if (!options.FontName.empty()) fontName_ = options.FontName;
    fontSize_ = options.FontSize > 0 ? options.FontSize : 10;
    // A negative size leaves the panel as it is. The side bar's width has to be set before
    // PlaceWindow runs, because ToolRowWidth adds it to the width the window needs.
    if (options.ScriptEditorSideWidth >= 0) pRightSideBar->SetWidth(options.ScriptEditorSideWidth);
    if (options.ScriptEditorBottomHeight >= 0) pBottomPanel->SetHeight(options.ScriptEditorBottomHeight);
    if (options.ScriptEditorState == wsNormal) PlaceWindow(options, defaults);
    // A window that was minimized when it was closed does not come up minimized again; its state
    // is left alone.
    if (options.ScriptEditorState != wsMinimized)
        SetWindowState(static_cast<TWindowState>(options.ScriptEditorState));
    // The settings' colours in their order; the line highlight stays 0, this window highlights no line.
    scheme_.SelectedText = options.ColorSelectedText;
    scheme_.SelectedBack = options.ColorSelectedBack;
    scheme_.Text = options.ColorText;
    scheme_.Back = options.ColorBack;
    scheme_.Margin = options.ColorMargin;
    scheme_.Comment = options.ColorComment;
    scheme_.Directive = options.ColorDirective;
    scheme_.Identifier = options.ColorIdentifier;
    scheme_.Keyword = options.ColorKeyword;
    scheme_.Number = options.ColorNumber;
    scheme_.String = options.ColorString;
    scheme_.Error = options.ColorError;
    scheme_.Highlight = 0;
    for (TSEdit* page : {seCompiler, seHelp, seBookmarks, seSearch}) page->SetColorScheme(&scheme_);
    templatesFolder_ = options.Templates.empty() ? std::string("scripttemplates") : options.Templates;
    lbTemplates->Items().Clear();
    plat::rtl::TStringList found;
    FindFilesRecursive(CExoString(templatesFolder_.c_str()), CExoString("*.txt"), found, false, 511);
    for (int i = 0; i < found.Count(); ++i) {
        std::string file = Narrow(found.Get(i));
        // Cuts the path down to the bare name for the list: "scripttemplates\loop.txt" becomes
        // "loop". Only the last extension goes, so "a.b.txt" becomes "a.b".
        const size_t slash = file.find_last_of("\\/");
        if (slash != std::string::npos) file.erase(0, slash + 1);
        const size_t dot = file.rfind('.');
        if (dot != std::string::npos) file.erase(dot);
        lbTemplates->Items().Add(Wide(file));
    }
    for (TSEdit* page : {seCompiler, seHelp, seBookmarks}) page->SetFont(fontName_, fontSize_);
    for (TWinControl* control : std::initializer_list<TWinControl*>{lbFunctions, lbConstants, lbVariables,
                                                                    lbTemplates, eFilter}) {
        control->Font().SetName(Wide(fontName_));
        control->Font().SetSize(fontSize_);
    }
}

void TdlgScriptEditor::actOptionsExecute(TObject*) {
    if (!KRTOptions) return;
    // Made at the first use and kept with the window, which frees it.
    if (!dlgOptions) dlgOptions = new TdlgOptions(this);
    dlgOptions->LoadFromOptions(KRTOptions);
    dlgOptions->ShowOnlyPage(TdlgOptions::pgScriptEditor, true);
    // Any result but OK leaves the settings, the window and the editors as they were.
    if (dlgOptions->ShowModal() != mrOk) return;
    if (g_pInstanceFrame) g_pInstanceFrame->ApplySettings();
    // ApplyOptions places the window from these settings. Without storing the present bounds
    // first, the window would jump back to where it was when last closed.
    KRTOptions->ScriptEditorWidth = Width();
    KRTOptions->ScriptEditorHeight = Height();
    KRTOptions->ScriptEditorLeft = Left();
    KRTOptions->ScriptEditorTop = Top();
    ApplyOptions();
    // ApplyOptions does not touch the open scripts, so each tab's editor is given the new font and
    // colours here.
    for (const auto& file : files_) {
        file->Editor->SetSyntaxHighlighter(highlighter_.get());
        ApplySchemeTo(file->Editor);
    }
    for (TSEdit* page : {seCompiler, seHelp, seBookmarks, seSearch}) {
        page->SetSyntaxHighlighter(highlighter_.get());
        ApplySchemeTo(page);
    }
}

// Moves the caret from the bracket at its position to the matching one, searching forward from an
// opening bracket and backward from a closing one. It counts characters only, so brackets inside
// strings and comments take part too. Without a match the caret stays where it is.
void TdlgScriptEditor::MatchBrace() {
    TSEdit* editor = currentEditor_;
    if (!editor) return;
    const TSEditPoint caret = editor->GetCaretXY();
    const std::u16string line = editor->GetLine(caret.Y);
    if (caret.X < 0 || caret.X >= static_cast<int>(line.size())) return;
    const char16_t start = line[static_cast<size_t>(caret.X)];
    // The same index in both strings makes a pair, so the index found in one gives the partner in
    // the other.
    static const std::u16string opening = u"(<[{", closing = u")>]}";
    const size_t open = opening.find(start), close = closing.find(start);
    if (open == std::u16string::npos && close == std::u16string::npos) return;
    const bool forward = open != std::u16string::npos;
    const char16_t partner = forward ? closing[open] : opening[close];
    // Counts the brackets of the same kind opened on the way. In "(a(b)c)" from column 0, the
    // bracket at 2 raises the depth to 1, the one at 4 lowers it to 0, and the one at 6 is met at
    // depth 0 and is the match.
    int depth = 0;
    int row = caret.Y, column = caret.X;
    while (true) {
        std::u16string text = editor->GetLine(row);
        column += forward ? 1 : -1;
        // A loop and not a single test, because an empty line leaves the column outside the text
        // again and the search has to move on. Leaving the first or last line ends it without a
        // match.
        while (forward ? column >= static_cast<int>(text.size()) : column < 0) {
            row += forward ? 1 : -1;
            if (row < 0 || row >= editor->GetLineCount()) return;
            text = editor->GetLine(row);
            column = forward ? 0 : static_cast<int>(text.size()) - 1;
        }
        const char16_t c = text[static_cast<size_t>(column)];
        if (c == start) {
            ++depth;
        } else if (c == partner) {
            if (depth == 0) {
                editor->SetCaretXY({column, row});
                editor->ScrollToCaret();
                if (editor->CanFocus()) editor->SetFocus();
                return;
            }
            --depth;
        }
    }
}

void TdlgScriptEditor::seCodeKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    TSEdit* editor = currentEditor_;
    if (!editor) return;
    if (key == VK_F1 && shift == 0) {
        // Help is looked up for the selected text, not for the word at the caret. If it is in
        // neither the function list nor the constant list nothing opens, but the key is used up
        // all the same.
        const std::string text = Narrow(editor->GetSelectedText());
        if (lbFunctions->Items().IndexOf(Wide(text)) >= 0) OpenContextHelp("final.html#", text);
        else if (lbConstants->Items().IndexOf(Wide(text)) >= 0) OpenContextHelp("constantfinal.html#", text);
        key = 0;
    } else if (key == VK_F2 && shift == 0) {
        completionList->SetTarget(editor);
        completionList->Display();
        key = 0;
    } else if (key == VK_F3 && shift == 0) {
        key = 0;
        actSearchAgain->Execute();
    } else if (key >= '0' && key <= '9' && (shift == bookmarkGoToShift_ || shift == bookmarkSetShift_)) {
        // The digit 0 stands for bookmark 10, so the numbers run from 1 to 10 in the order of the
        // keys.
        const int number = key == '0' ? 10 : key - '0';
        key = 0;
        if (shift == bookmarkGoToShift_) {
            GoToBookmark(number);
        } else {
            const int line = editor->GetCaretXY().Y;
            // The same key works as a switch: pressed on the line that already has this bookmark
            // it removes it, on another line it sets it there.
            if (editor->BookmarkGetLine(number) == line) DeleteBookmark(number);
            else SetBookmark(number, line);
        }
    } else if (key == kVkCloseBracket && (shift & ssCtrl) && !(shift & (ssShift | ssAlt))) {
        key = 0;
        MatchBrace();
    }
}

void TdlgScriptEditor::seMouseDown(TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight) return;
    // Remembers which editor was clicked, because Delete and Select All act on it when they are
    // picked from the menu. Anything but a text editor opens no menu.
    popupTarget_ = dynamic_cast<TSEdit*>(sender);
    if (!popupTarget_) return;
    // The menu items take their state from the actions, so these are brought up to date for the
    // clicked editor before the menu opens.
    actUndo->SetEnabled(popupTarget_->CanUndo());
    actRedo->SetEnabled(popupTarget_->CanRedo());
    const bool selection = popupTarget_->SelectionExists();
    actCut->SetEnabled(selection);
    actCopy->SetEnabled(selection);
    actEditDelete->SetEnabled(selection);
    actPaste->SetEnabled(popupTarget_->CanPaste());
    actEditSelectAll->SetEnabled(true);
    // The mouse position is relative to the editor, while the menu has to be placed in screen
    // coordinates.
    const TPoint at = popupTarget_->ClientToScreen({x, y});
    pmEdit->SetPopupComponent(popupTarget_);
    pmEdit->Popup(at.X, at.Y);
}

void TdlgScriptEditor::actSwitchPaneExecute(TObject*) {
    const TTabSheet* shown = pcInfo->ActivePage();
    TSEdit* page = nullptr;
    for (const auto& [sheet, editor] :
         {std::pair{tsCompiler, seCompiler}, {tsHelp, seHelp}, {tsBookmarks, seBookmarks}, {tsSearch, seSearch}})
        if (sheet == shown) page = editor;
    // Goes from the script to the lower page that is showing, and back to the script if that page
    // already has the focus.
    TSEdit* target = page != nullptr && !page->Focused() ? page : currentEditor_;
    if (target != nullptr && target->CanFocus()) target->SetFocus();
}

void TdlgScriptEditor::actUndoExecute(TObject*) {
    if (currentEditor_) currentEditor_->EditUndo();
}
void TdlgScriptEditor::actRedoExecute(TObject*) {
    if (currentEditor_) currentEditor_->EditRedo();
}

namespace {
// Lets the clipboard commands act on the editor that has the focus. The result is null when the
// focus is elsewhere, for example in the filter box, and the command then does nothing.
TSEdit* FirstFocused(std::initializer_list<TSEdit*> editors) {
    for (TSEdit* editor : editors)
        if (editor && editor->Focused()) return editor;
    return nullptr;
}
}  // namespace

void TdlgScriptEditor::actCutExecute(TObject*) {
    if (TSEdit* e = FirstFocused({currentEditor_, seHelp, seCompiler, seBookmarks})) e->ClipboardCut();
}
void TdlgScriptEditor::actCopyExecute(TObject*) {
    if (TSEdit* e = FirstFocused({currentEditor_, seHelp, seCompiler, seBookmarks})) e->ClipboardCopy();
}
void TdlgScriptEditor::actPasteExecute(TObject*) {
    if (TSEdit* e = FirstFocused({currentEditor_, seHelp, seCompiler, seBookmarks})) e->ClipboardPaste();
}
void TdlgScriptEditor::actEditDeleteExecute(TObject*) {
    // Acts on the editor whose menu was opened, as seMouseDown stored it, and not on the focused
    // one. Before the first right click there is none and nothing happens.
    if (popupTarget_) popupTarget_->EditDeleteChar();
}
void TdlgScriptEditor::actEditSelectAllExecute(TObject*) {
    if (popupTarget_) popupTarget_->SelectAll();
}

void TdlgScriptEditor::actOpenExecute(TObject*) {
    auto* browser = new TdlgResOpen(this);
    browser->SetResType(kScriptSourceType);
    // The type is fixed to script sources, so the names that come back can go straight to
    // OpenScriptInTab.
    browser->EnableResType(false);
    browser->SetMultiSelect(true);
    if (browser->ShowModal() == mrOk) {
        plat::rtl::TStringList names;
        browser->GetSelectedResRefs(&names);
        int last = -1;
        // Opens each chosen script, where one that is already open gives its existing tab. Only
        // the last is selected afterwards, so with tabs already open the side bar is rebuilt once
        // and not for each script.
        for (int i = 0; i < names.Count(); ++i)
            last = OpenScriptInTab(CExoString(Narrow(names.Get(i)).c_str()), defaultKind_, false);
        if (last >= 0) SelectTab(last, true);
    }
    // The form is the dialog's owner and would otherwise keep it until the window itself is freed,
    // one more for each use of the command.
    browser->Free();
}

void TdlgScriptEditor::actCloseExecute(TObject*) { CloseCurrentTab(); }

void TdlgScriptEditor::actNewExecute(TObject*) {
    NewTab();
    if (currentEditor_ && currentEditor_->CanFocus()) currentEditor_->SetFocus();
}

void TdlgScriptEditor::actPrintExecute(TObject*) {}

void TdlgScriptEditor::actUpdateResourcesExecute(TObject*) {
    // The same alias from which ApplyOptions takes saveFolder_, here with the colon that ends an
    // alias in a path.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

void TdlgScriptEditor::actCancelExecute(TObject*) {
    // Must be set before Close, which runs FormCloseQuery: with the flag set the window goes
    // without asking about changed tabs.
    cancelRequested_ = true;
    Close();
}

// Leaves the cancel flag alone, so FormCloseQuery goes through CloseAll and the user can still
// keep the window open.
void TdlgScriptEditor::actExitExecute(TObject*) { Close(); }
