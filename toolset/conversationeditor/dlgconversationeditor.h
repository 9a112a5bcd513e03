// The conversation editor window: the module's conversations side by side in tabs, each with
// one tree frame, after a first Scrap tab that keeps what was deleted or cut from the files; the
// lower half shows and edits the selected node. Its callers create it, call OpenFile (and actNew
// when that fails), show it modally, read ChosenConversation or GetCurrentFileName and free it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class TConversationOptions;
class TDataFile;
class TdlgConversationSearch;
class TfraConversationTree;
struct TSearchResult;
class TJournalCategory;
class TTreeLink;
struct LocalizationEntry;

// A file tab: its frame fills it, and it keeps the file's name apart from its caption.
class TConversationTabSheet : public plat::ui::TTabSheet {
    PLAT_CLASS(TConversationTabSheet, plat::ui::TTabSheet)
public:
    explicit TConversationTabSheet(plat::rtl::TComponent* owner) : TTabSheet(owner) {}
    CExoString FileName;
};

// The source the Play button plays through; tests put a recording one in its place.
class TConversationPreviewSound {
public:
    virtual ~TConversationPreviewSound() = default;
    virtual void Stop() = 0;
    virtual void SetResRef(const CResRef& resRef) = 0;
    virtual void Play() = 0;
};

class TdlgConversationEditor : public plat::ui::TForm {
    PLAT_CLASS(TdlgConversationEditor, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;
    using TTabSheet = plat::ui::TTabSheet;

    // The right pane wide enough for its five tabs whole.
    static constexpr int kDesignWidth = 800, kDesignHeight = 586, kMinWidth = 700, kMinHeight = 575;
    static constexpr int kDesignRightWidth = 467, kDesignBottomHeight = 270, kMinTreeHeight = 275;

    explicit TdlgConversationEditor(plat::rtl::TComponent* owner);
    // Writes the window layout.
    ~TdlgConversationEditor() override;

    // The calling protocol. The name may carry an extension; the speaker tag and the object's
    // resrefs are accepted and not used. True when a tab for the file exists afterwards.
    bool OpenFile(const CExoString& moduleFolder, const CExoString& fileName, const CExoString& speakerTag);
    bool OpenFileForObject(const CExoString& moduleFolder, const CExoString& fileName, const CResRef& objectResRef,
                           const CResRef& objectTemplate);
    // The name of the first file opened into the empty window, while its tab stays open.
    CExoString GetCurrentFileName() const { return FirstOpenedName; }
    // The name given to OpenFile; after the close, the file of the tab that was active.
    CExoString ChosenConversation;

    // Tabs and files.
    int32_t FileTabCount() const;
    TConversationTabSheet* FileTab(int32_t index) const;  // 0 is the first file tab
    TConversationTabSheet* FindTab(const CExoString& name) const;
    static TfraConversationTree* FrameOf(TTabSheet* tab);
    TConversationTabSheet* TabOf(const TfraConversationTree* frame) const;
    static CExoString TabFileName(const TTabSheet* tab);
    // The first free name of a new file: the talk-table base made resource-safe and a counter.
    CExoString NewFileName() const;
    bool OpenTab(const CExoString& name);
    void SelectTab(TTabSheet* tab);
    // False when the tab stays: its save failed or was cancelled.
    bool CloseTab(TTabSheet* tab);
    bool SaveTab(TTabSheet* tab);
    bool WriteTab(TTabSheet* tab, const CExoString& name);
    // Asks for a name to save under until one is accepted (true) or the browser is cancelled.
    bool AskSaveName(const CExoString& defaultName, CExoString& name, TTabSheet* tab);
    void RefreshTabCaption(TTabSheet* tab);
    void UpdateActions();
    void SelectionChanged(TfraConversationTree* frame, TTreeLink* data);
    void NodeRemoved(TfraConversationTree* sender, bool cut);
    // The one place that lets go of every reference into a tree that goes away.
    void ForgetTree(TfraConversationTree* frame);

    // Node properties.
    void ShowNode(TTreeLink* data);
    void ClearNodeControls();
    void FillQuestList();
    void FillQuestEntries();
    void FillSpeakerTags(TfraConversationTree* frame);
    void ApplyDisplayFilter();
    int32_t ModuleWordCount();
    int32_t FileWordCount(const CExoString& name, bool recount);
    void RefreshNodeCounts(TTreeLink* data);
    void WordsChanged(TfraConversationTree* frame, int32_t delta);
    void RefreshStatusPanels();
    // Rewrites the word count of every closed conversation of the module; asks first.
    void Recount();
    TTreeLink* CurrentNode() const { return currentNode_; }
    TfraConversationTree* CurrentFrame() const { return currentFrame_; }
    int32_t FileWords() const { return fileWords_; }
    int32_t ModuleWords() const { return moduleWords_; }
    bool SetToZero() const { return setToZero_; }

    // Search, replace and bookmarks. The search dialog is the program's one (or, without it, the
    // window's own); the window sets its mode and scope before each use.
    TdlgConversationSearch* SearchDialog();
    void RunSearch(int32_t scope);
    // Looks for the pattern in the shown text after the selection; selects the match.
    bool FindInText(const CExoString& pattern);
    void FindNext();
    void SearchOpenFiles();
    void SearchModuleFiles();
    void SearchFile(const CExoString& name);
    void SearchClosedFile(const TDataFile& file, const CExoString& name);
    void GoToResult(int32_t index);
    void ToggleBookmark(plat::ui::TTreeNode* node);
    void GoToBookmark(int32_t index);
    int32_t SearchResultCount() const;
    TSearchResult* SearchResultAt(int32_t index) const;
    // The results of a file that was not open, for its frame to bind while loading.
    std::vector<TSearchResult*> ResultsForFile(const CExoString& name) const;
    TfraConversationTree* FrameOwning(const plat::ui::TTreeNode* node) const;
    bool IsLiveFrame(const TfraConversationTree* frame) const;
    // Told by the frames about every node that goes.
    void NodeDestroyed(plat::ui::TTreeNode* node);
    static std::vector<CExoString> ModuleConversationNames(const CExoString& folder);
    void actFindTextExecute(TObject* sender);
    void actFindInFilesExecute(TObject* sender);
    void actFindNextTextExecute(TObject* sender);
    void actReplaceExecute(TObject* sender);

    // Scripts, tokens and spelling.
    // The combo's text cut to 16 characters and kept to resource-name characters.
    static CExoString ScriptNameOf(const plat::ui::TComboBox* combo);
    // Shows the script source's bytes, or nothing when there is no such source.
    void ScriptPreview(plat::ui::TMemo* memo, const CExoString& name);
    void RefreshScriptLists();
    void cbOnScriptEnter(TObject* sender);
    void cbEndConvScriptClick(TObject* sender);
    void actLaunchScriptEditorExecute(TObject* sender);
    void bScriptEditorClick(TObject* sender);
    void bBrowseScriptClick(TObject* sender);
    void bWizardClick(TObject* sender);
    void actGetTokenExecute(TObject* sender);
    void actCheckSpellingExecute(TObject* sender);
    // The spelling check on entering (InteractiveCheckOnEnterConv) or leaving a line.
    void SpellingOnLine(bool interactive);
    void CheckNodeSpelling(TTreeLink* node, bool store, bool interactive);
    // Offers each misspelt word of the current node's text with suggestions; a change is
    // stored as typed text.
    void OfferMisspeltWords(TTreeLink* node);
    // With the automatic check on, draws the misspelt words of mText in the spelling-error
    // colour; otherwise none.
    void MarkMisspeltWords();
    // The script editor on a name (condition or not): the name it was saved under, or "".
    std::function<CExoString(const CExoString& name, bool condition)> EditScriptFunction;
    // The script wizard of a kind (0 condition, 1 action): false when cancelled.
    std::function<bool(int32_t kind, CExoString& name, bool& startEditor)> RunScriptWizard;
    // Replaces the check of a node's text when set (the default offers each misspelt word).
    std::function<void(TTreeLink* node)> SpellCheckNode;

    // Layout in the settings file.
    static std::string SettingsFilePath();
    void ReadLayout();
    void WriteLayout();

    // Actions.
    void actNewExecute(TObject* sender);
    void actOpenExecute(TObject* sender);
    void actCloseExecute(TObject* sender);
    void actSaveExecute(TObject* sender);
    void actSaveAsExecute(TObject* sender);
    void actSaveAllExecute(TObject* sender);
    void actShowOptionsDlgExecute(TObject* sender);
    void actSetModifiedExecute(TObject* sender);
    void actAddNPCTagToListExecute(TObject* sender);
    void actQuestChangeExecute(TObject* sender);
    void actUpdateCondtionScriptExecute(TObject* sender);
    void actUpdateScriptExecute(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormResize(TObject* sender);
    void FormShow(TObject* sender);
    void splMainCanResize(TObject* sender, int& newSize, bool& accept);

    // Control handlers.
    void mTextChange(TObject* sender);
    void mTextExit(TObject* sender);
    void bEditTextClick(TObject* sender);
    void cbSpeakersClick(TObject* sender);
    void miUniqueScriptClick(TObject* sender);
    void cbAnimationClick(TObject* sender);
    void cbSoundChange(TObject* sender);
    void bSoundPlayClick(TObject* sender);
    void cbQuestEntryClick(TObject* sender);
    void bJournalEditorClick(TObject* sender);
    void mCommentChange(TObject* sender);
    void xbFileZoomInClick(TObject* sender);
    void RightTextDelayEditChange(TObject* sender);

    // Whether a sound system plays, and the source the Play button makes once; both replaceable.
    std::function<bool()> SoundSystemPresent;
    std::function<std::unique_ptr<TConversationPreviewSound>(const CResRef&)> MakePreviewSound;
    TConversationPreviewSound* PreviewSound() const { return previewSound_.get(); }

    // Form.
    plat::ui::TPanel *pClientArea, *pTree, *pBottom, *pButtonBase, *pText, *pCondition, *pSpeaker;
    plat::ui::TSplitter* splMain;
    plat::ui::TToolBar *tlbText, *tlbTree;
    plat::ui::TToolButton *tbNew, *tbOpen, *tbClose, *tbSave, *tbSaveAs, *tbSaveAll, *tbOptions, *tbFilterComment,
        *tbFilterAction, *tbFilterQuest, *tbFilterAnimation, *tbFilterSound;
    plat::ui::TToolButton *tbAdd, *tbCopy, *tbCut, *tbPaste, *tbFind, *tbFindNext, *tbFindInFiles, *tbReplace,
        *tbExpandAll, *tbCompressAll;
    plat::ui::TPageControl *pcMainText, *pcBottom, *pcData;
    plat::ui::TTabSheet *tsScrap, *tsData, *tsBookmarks, *tsSearch, *tsDataTab1, *tsDataTab2, *tsDataTab3, *tsDataTab4,
        *tsDataTab5;
    TfraConversationTree* fraConversationTree1;
    plat::ui::TStatusBar* RightViewStatusBar;
    plat::ui::TButton* bOK;
    plat::ui::TListBox *lbBookmarks, *lbSearchResults;
    plat::ui::TMemo *mText, *mConditionScript, *mActionScriptPreview, *mFileScriptPreview, *mComment;
    plat::ui::TComboBox *cbSpeakers, *cbCondition, *cbActionScript, *cbAnimation, *cbSound, *cbQuest, *cbQuestEntry,
        *cbEndConvScript, *cbEndConvAbortScript;
    plat::ui::TImage *imSpeaker, *imgPlayer;
    plat::ui::TLabel *lSpeakerTag, *lText, *lConditionScript, *lRunScript, *lUnique, *lPlayAnim, *lPlaySound, *lQuest,
        *lEndScriptAbort, *lEndScriptNormal, *lRightConditionTextDelay;
    plat::ui::TEdit* RightTextDelayEdit;
    plat::ui::TButton *bAddNPCTag, *bEditText, *bConditionBrowse, *bConditionEdit, *bConditionWizard,
        *bBrowseActionScript, *bEditScript, *bActionWizard, *bSoundPlay, *bJournalEditor, *bBrowseEndConvScript,
        *bEditEndConvScript, *bBrowseEndConvAbortScript, *bEditEndConvAbortScript, *bInsertToken;
    plat::ui::TGroupBox *grpConditionPreview, *grpScriptPreview, *grpFileScriptPreview;
    plat::ui::TCheckBox *xbAnimLoop, *xbOnceOnly, *cbRightConditionShow, *xbFileZoomIn;
    plat::ui::TActionList* MainActionList;
    plat::ui::TAction *actNew, *actOpen, *actClose, *actSave, *actSaveAs, *actSaveAll, *actShowOptionsDlg,
        *actConversationAdd, *actConversationCopy, *actConversationCut, *actConversationPaste, *actExpandConvTree,
        *actCollapseConvTree, *actSetModified, *actQuit, *actRemoveNPCTagFromList, *actTest,
        *actUpdateEndConvAbortScript, *actFindText, *actFindNextText, *actFindInFiles, *actReplace, *actExportDialog,
        *actImportDialog, *actCheckSpelling, *actGetToken, *actLaunchScriptEditor, *actAddNPCTagToList,
        *actQuestChange, *actUpdateActionScript, *actUpdateEndConvScript, *actUpdateCondtionScript;
    plat::ui::TPopupMenu *pmLowerText, *pmConditional;
    plat::ui::TMenuItem *miInsertToken, *miSpelling, *miUniqueScript;
    plat::ui::TSaveDialog* ExportSaveDialog;
    plat::ui::TImageList* ilFileToolbar;

    CExoString ModuleFolder;
    CExoString FirstOpenedName;
    bool FirstNameFlag = true;
    bool ControlsLive = false;

protected:
    void WndProc(plat::ui::TMessage& message) override;

private:
    void BuildActions();
    void BuildForm();
    void BuildNodeControls();
    void FillAnimationList();
    void DestroyTab(TTabSheet* tab, bool deleteBackup);
    void ApplyFrameSettings(TfraConversationTree* frame, bool withFile);
    void SetWindowCaption(const CExoString& name);
    void SpeakerChanged();
    void EnableConditionControls(bool enabled);
    TTreeLink* TargetOf(TTreeLink* data) const;
    void ClearSearchResults();
    void AddSearchResult(std::unique_ptr<TSearchResult> result, const plat::ui::UString& line);
    void ForgetSearchReferences(TfraConversationTree* frame);
    void SetComboQuietly(plat::ui::TComboBox* combo, const CExoString& name);
    void ShowNodeText();
    bool RunScriptWizardDialog(int32_t kind, CExoString& name, bool& startEditor);
    template <class T> T* Add(plat::ui::TWinControl* parent, const char* name, int tag);
    plat::ui::TAction* AddAction(const char* name, int tag, void (TdlgConversationEditor::*handler)(TObject*));

    std::unique_ptr<TConversationOptions> options_;
    std::unique_ptr<TConversationPreviewSound> previewSound_;
    std::vector<std::unique_ptr<TJournalCategory>> questCategories_;  // the objects of cbQuest's items
    TfraConversationTree* currentFrame_ = nullptr;  // not owned
    TTreeLink* currentNode_ = nullptr;              // not owned
    std::vector<std::unique_ptr<TSearchResult>> results_;  // one per line of lbSearchResults
    TdlgConversationSearch* ownSearch_ = nullptr;            // owned as a component
    int32_t fileWords_ = 0, moduleWords_ = 0;
    bool setToZero_ = true;
};
