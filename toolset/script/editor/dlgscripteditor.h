// The script editor window: the module's scripts in tabs, each a TSEdit, with
// compiling into the work folder, saving, a side bar of the functions,
// constants, variables and templates a script may use, search and replace
// through the program's one search dialog, and numbered bookmarks. Always
// shown modally and freed by whoever opened it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/scriptidentspec.h"
#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "sedit/sedit.h"
#include "services/localize.h"

class TdlgOptions;
class TKRTOptions;
class TSEditCodeCompletionList;
class TSEditSyntaxHighlighterKRScript;

// One tab: its script's name and kind, its editor and what it declares.
class TScriptEditorFile {
public:
    TScriptEditorFile(const CResRef& name, int32_t kind) : Name(name), Kind(kind) {}
    ~TScriptEditorFile();
    TScriptEditorFile(const TScriptEditorFile&) = delete;
    TScriptEditorFile& operator=(const TScriptEditorFile&) = delete;

    uint8_t Modified = 0;
    // The tab the window was opened on for a caller that keeps its kind: a save of the
    // first tab becomes the result name, and its compile never offers another kind.
    uint8_t CallersScript = 0;
    CResRef Name;       // empty until saved under a name
    int32_t Kind;       // 0 action script, 1 condition script
    TSEdit* Editor = nullptr;       // owned (freed with the record)
    plat::ui::TTabSheet* Sheet = nullptr;  // owned by the page control, freed with the record
    TScriptIdentSpec Identifiers;
    std::vector<int> Bookmarks;     // ascending
};

// One hit of find in files.
struct TScriptSearchResult {
    CResRef Name;
    int32_t Line;  // from 0
};

class TdlgScriptEditor : public plat::ui::TForm {
    PLAT_CLASS(TdlgScriptEditor, plat::ui::TForm)
public:
    explicit TdlgScriptEditor(plat::rtl::TComponent* owner);
    ~TdlgScriptEditor() override;

    // ---- window and tabs ----
    int OpenScript(const CExoString& name);
    int OpenScriptInTab(const CExoString& name, int32_t kind, bool kindMayChange);
    int FindTab(const CExoString& name) const;
    bool SelectTab(int index, bool forced);
    bool CloseCurrentTab();
    bool CloseAll();
    void NewTab();
    void ApplyOptions();
    // The window's width at which the tool bar holds all its buttons in one row.
    int ToolRowWidth() const;
    // Size and place from the settings: the tool bar on one row, the window on the screen, and
    // over its owner while the settings hold no place of the designer's.
    void PlaceWindow(const TKRTOptions& options, const TKRTOptions& defaults);
    // Widens the window, within the screen, until the tool bar's buttons fit one row.
    void FitToolRow();
    void MatchBrace();
    // The lines of the script resource; empty after a warning (unless `warn` is false) when it
    // cannot be read.
    bool ReadScriptLines(const CExoString& name, plat::rtl::TStrings& lines, bool warn = true);
    // The first free name "<base>NNN" for a new tab, `skip` being the new tab itself.
    CExoString MakeNewName(int skip) const;
    CExoString ResultName() const { return resultName_; }
    int TabCount() const { return static_cast<int>(files_.size()); }
    TScriptEditorFile* File(int index) const { return files_.at(static_cast<size_t>(index)).get(); }
    TScriptEditorFile* CurrentFile() const;
    TSEdit* CurrentEditor() const { return currentEditor_; }
    int ActiveIndex() const { return activeIndex_; }
    void SetDefaultKind(int32_t kind) { defaultKind_ = kind; }
    int32_t CompileOnSave() const { return compileOnSave_; }

    // ---- compiling ----
    void actCompileExecute(plat::rtl::TObject* sender);
    void seCompilerDblClick(plat::rtl::TObject* sender);
    // Reads file, line and message out of a compiler error text and marks the line.
    void LocateError(const std::string& errorText);
    bool LastCompileFailed() const { return lastCompileFailed_; }
    int32_t ErrorLine() const { return errorLine_; }

    // ---- saving ----
    bool Save();
    bool SaveAs();
    bool ValidateScriptName(const CExoString& name);
    void CompileAfterSave();
    void actSaveExecute(plat::rtl::TObject* sender);
    void actSaveAsExecute(plat::rtl::TObject* sender);
    void actSaveAllExecute(plat::rtl::TObject* sender);

    // ---- side bar ----
    void LoadSpecification();
    void ParseIdentifiers(TScriptIdentSpec& set, plat::rtl::TStrings& lines, bool scriptMode,
                          const CExoString& ownName = CExoString());
    void ReparseCurrentScript();
    void RebuildSideBar();
    void ShowFunctionHelp(int index);
    void ShowDeclaration(int index, const std::vector<std::string>& declarations);
    void actFilterExecute(plat::rtl::TObject* sender);
    void OpenContextHelp(const std::string& page, const std::string& fragment);
    const TScriptIdentSpec& MergedIdentifiers() const { return merged_; }
    const TScriptIdentSpec& SpecificationIdentifiers() const { return specification_; }

    // ---- search ----
    void ShowFindDialog(bool findInFiles);
    void actReplaceExecute(plat::rtl::TObject* sender);
    void actSearchAgainExecute(plat::rtl::TObject* sender);
    void FindInFiles();
    void SearchLines(const CExoString& name, const std::vector<std::u16string>& lines, bool wholeWord,
                     bool matchCase, const std::u16string& text);
    void AddSearchResult(const CExoString& name, int line, const std::u16string& text);
    void ClearSearchResults();
    void seSearchDblClick(plat::rtl::TObject* sender);
    const std::vector<TScriptSearchResult>& SearchResults() const { return searchResults_; }

    // ---- bookmarks ----
    void actToggleBookmarkExecute(plat::rtl::TObject* sender);
    void actDeleteBookmarkExecute(plat::rtl::TObject* sender);
    void seBookmarksDblClick(plat::rtl::TObject* sender);
    void GoToBookmark(int number);
    void SetBookmark(int number, int line);
    void AddBookmark(int line);
    void DeleteBookmark(int number);
    void RemoveBookmarksAtLine(int line);
    void ClearBookmarks();
    void RebuildBookmarkPage();
    void RefreshBookmarkLines();

    // ---- the controls ----
    plat::ui::TPanel* pClientArea;
    plat::ui::TPanel* pTopPanel;
    plat::ui::TSplitter* sHorizontalSplitter;
    plat::ui::TPanel* pBottomPanel;
    plat::ui::TPanel* pEditorAndToolbar;
    plat::ui::TToolBar* tbTools;
    plat::ui::TPageControl* pcEditor;
    plat::ui::TSplitter* sVerticalSplitter;
    plat::ui::TPanel* pRightSideBar;
    plat::ui::TPanel* pFilterPanel;
    plat::ui::TLabel* lFilter;
    plat::ui::TEdit* eFilter;
    plat::ui::TPageControl* pcShortcuts;
    plat::ui::TTabSheet *tsFunctions, *tsVariables, *tsConstants, *tsTemplates;
    plat::ui::TListBox *lbFunctions, *lbVariables, *lbConstants, *lbTemplates;
    plat::ui::TPageControl* pcInfo;
    plat::ui::TTabSheet *tsCompiler, *tsHelp, *tsBookmarks, *tsSearch;
    plat::ui::TPanel *pCompiler, *pHelp, *pBookmarks, *pSearch;
    plat::ui::TPanel* pBottomPaddingPanel;
    plat::ui::TButton* bOK;
    TSEdit *seCompiler, *seHelp, *seBookmarks, *seSearch;
    plat::ui::TActionList* alActions;
    plat::ui::TAction *actCompile, *actUndo, *actRedo, *actFind, *actSearchAgain, *actFindInFiles, *actReplace,
        *actToggleBookmark, *actDeleteBookmark, *actShortcutsReparse, *actSave, *actSaveAs, *actSaveAll, *actCut,
        *actCopy, *actPaste, *actEditDelete, *actEditSelectAll, *actOpen, *actClose, *actNew, *actPrint, *actFilter,
        *actUpdateResources, *actCancel, *actExit, *actOptions, *actSwitchPane;
    plat::ui::TToolButton *tbCompile, *tbNew, *tbOpen, *tbClose, *tbSave, *tbSaveAs, *tbSaveAll, *tbToggleBookmark,
        *tbFind, *tbFindInFiles, *tbFindAgain, *tbReplace, *tbOptions;
    plat::ui::TPopupMenu* pmEdit;
    plat::ui::TPopupMenu* pmBookmarks;
    plat::ui::TMenuItem* miDeleteBookmark;
    TSEditCodeCompletionList* completionList;  // owned as a component
    // The Options dialog of the Options command, made at its first use; owned by the window.
    TdlgOptions* dlgOptions = nullptr;

private:
    template <class T>
    T* Add(plat::ui::TWinControl* parent, const char* name, int32_t caption = -1, int32_t shortHint = -1,
           int32_t longHint = -1);
    plat::ui::TAction* AddAction(const char* name, int32_t caption, int32_t shortHint, int32_t longHint,
                                 void (TdlgScriptEditor::*handler)(plat::rtl::TObject*));
    void BuildForm();
    void BuildActions();
    TSEdit* AddPageEditor(plat::ui::TPanel* panel, const char* name);
    void BindTabEditor(TSEdit* editor);
    void UpdateSaveAll();
    bool AnyModified() const;
    void SetTabCaption(int index, const CExoString& caption);
    void FinishSave(int index, bool existed);
    bool WriteFile(int index, bool& existed);
    std::string ScriptPath(const CExoString& name) const;
    void ShowPage(plat::ui::TTabSheet* page);
    void ApplySchemeTo(TSEdit* editor);

    // handlers
    void FormShow(plat::rtl::TObject* sender);
    void FormClose(plat::rtl::TObject* sender, plat::ui::TCloseAction& action);
    void FormCloseQuery(plat::rtl::TObject* sender, bool& canClose);
    void pcEditorChange(plat::rtl::TObject* sender);
    void sHorizontalSplitterMoved(plat::rtl::TObject* sender);
    void seCodeChange(plat::rtl::TObject* sender);
    void seCodeKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void seCodeDblClick(plat::rtl::TObject* sender);
    void seMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x,
                     int y);
    void seHighlightLineMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                  plat::ui::TShiftState shift, int x, int y);
    void seCodeCompletion(std::string& text);
    void lbFunctionsClick(plat::rtl::TObject* sender);
    void lbConstantsClick(plat::rtl::TObject* sender);
    void lbVariablesClick(plat::rtl::TObject* sender);
    void ShortcutListDblClick(plat::rtl::TObject* sender);
    // Functions and constants the script declares (origin 1) are bold.
    void lbShortcutsDrawItem(plat::rtl::TObject* sender, int index, plat::ui::TFontStyles& style);
    void ShortcutListMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void ShortcutsKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void lbTemplatesClick(plat::rtl::TObject* sender);
    void lbTemplatesDblClick(plat::rtl::TObject* sender);
    void eFilterKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void actUndoExecute(plat::rtl::TObject* sender);
    void actRedoExecute(plat::rtl::TObject* sender);
    void actFindExecute(plat::rtl::TObject* sender);
    void actFindInFilesExecute(plat::rtl::TObject* sender);
    void actShortcutsReparseExecute(plat::rtl::TObject* sender);
    void actCutExecute(plat::rtl::TObject* sender);
    void actCopyExecute(plat::rtl::TObject* sender);
    void actPasteExecute(plat::rtl::TObject* sender);
    void actEditDeleteExecute(plat::rtl::TObject* sender);
    void actEditSelectAllExecute(plat::rtl::TObject* sender);
    void actOpenExecute(plat::rtl::TObject* sender);
    void actCloseExecute(plat::rtl::TObject* sender);
    void actNewExecute(plat::rtl::TObject* sender);
    void actPrintExecute(plat::rtl::TObject* sender);
    void actUpdateResourcesExecute(plat::rtl::TObject* sender);
    void actCancelExecute(plat::rtl::TObject* sender);
    void actExitExecute(plat::rtl::TObject* sender);
    void actOptionsExecute(plat::rtl::TObject* sender);
    // F6: the keyboard from the script to the page shown below it (the compiler's messages, help,
    // bookmarks, search results) and back; Tab stays the script's own key.
    void actSwitchPaneExecute(plat::rtl::TObject* sender);
    // CloseCurrentTab, also saying whether the tab was closed (a save that did not happen keeps it).
    bool CloseCurrentTab(bool& closed);

    std::vector<LocalizationEntry> table_;
    std::vector<std::unique_ptr<TScriptEditorFile>> files_;  // in tab order
    TSEdit* currentEditor_ = nullptr;  // the active tab's, owned by its record
    TSEdit* popupTarget_ = nullptr;    // the editor the edit popup was opened on
    int activeIndex_ = -1;
    std::unique_ptr<TSEditSyntaxHighlighterKRScript> highlighter_;
    TSEditColorScheme scheme_{};
    std::string fontName_ = "Courier New";
    int32_t fontSize_ = 10;
    int32_t compileOnSave_ = 0;
    bool debugInfo_ = false;
    int32_t defaultKind_ = 0;
    bool closeAllowed_ = true, cancelRequested_ = false, lastCompileFailed_ = false, compileStartedBySave_ = false;
    int32_t errorLine_ = -1;
    bool includeLoopReported_ = false;
    // The includes found missing, each warned about once: the side bar is parsed again on every
    // tab change, compile and save, and the same warning each time would stand between the
    // designer and the script.
    std::vector<std::string> missingIncludesReported_;
    CExoString resultName_;
    std::string hd0Folder_, templatesFolder_, saveFolder_, helpBase_;
    TScriptIdentSpec specification_, merged_;
    std::vector<TScriptSearchResult> searchResults_;
    uint16_t bookmarkGoToShift_ = 0, bookmarkSetShift_ = 0;
};
