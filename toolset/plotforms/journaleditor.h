// The journal editor: the module journal's categories (quests) and their entries as a tree of
// copies, a page of fields for the selected node, a one-slot clipboard for a category and one
// for an entry, and the window placement kept in the editor settings. Apply and OK write the
// whole tree as a fresh journal file.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class TJournalCategory;
class TJournalEntry;
class TKRTLocEdit;

class TdlgJournalEditor : public plat::ui::TForm {
    PLAT_CLASS(TdlgJournalEditor, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;
    using TTreeNode = plat::ui::TTreeNode;

    // The longest entry label shown in the tree.
    static constexpr int kEntryLabelLimit = 150;

    explicit TdlgJournalEditor(plat::rtl::TComponent* owner);
    // Stores the window placement.
    ~TdlgJournalEditor() override;

    // Loads the journal into the tree, restores the window placement, then runs the dialog.
    int ShowModal() override;

    void tvMainChanging(TObject* sender, TTreeNode* node, bool& allowChange);
    void tvMainChange(TObject* sender, TTreeNode* node);
    void tvMainMouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    void tvMainKeyDown(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void actAddExecute(TObject* sender);
    void actCopyExecute(TObject* sender);
    void actCutExecute(TObject* sender);
    void actPasteExecute(TObject* sender);
    void actDeleteExecute(TObject* sender);
    // Apply; with `sender` bOk the dialog closes after a successful save.
    void actApplyExecute(TObject* sender);
    void bCancelClick(TObject* sender);
    void actSaveFromControlsExecute(TObject* sender);
    void actSetModifiedExecute(TObject* sender);
    void eExit(TObject* sender);
    void eKeyPress(TObject* sender, char16_t& key);
    void xbEntryFinishClick(TObject* sender);

    bool CheckCategory(TTreeNode* node);
    // `inView` is the node the designer goes on with (the stored one when null): a sort the
    // store makes keeps it on its row of the tree.
    bool StoreNode(TTreeNode* node, TTreeNode* inView = nullptr);
    TTreeNode* AddNewCategory();
    TTreeNode* AddNewEntry(TTreeNode* categoryNode);
    void MakeTagUnique(TTreeNode* categoryNode);
    // True when the journal file was written.
    bool SaveJournal();

    static bool IsCategory(const TTreeNode* node) { return node && node->Level() == 1; }
    static bool IsEntry(const TTreeNode* node) { return node && node->Level() == 2; }
    static TJournalCategory* CategoryOf(const TTreeNode* node);
    static TJournalEntry* EntryOf(const TTreeNode* node);
    // "[%04d] - text" in the editing language, the whole label cut to kEntryLabelLimit.
    static CExoString EntryLabel(const TJournalEntry& entry);
    bool Modified() const { return modified_; }

    plat::ui::TPanel *pLeft, *pRight, *pButtons;
    plat::ui::TSplitter* spMain;
    plat::ui::TToolBar* tbMain;
    plat::ui::TToolButton *bAdd, *tbCopy, *tbCut, *tbPaste;
    plat::ui::TTreeView* tvMain;
    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsCategory, *tsEntry;
    plat::ui::TGroupBox *gbCategory, *gbEntry;
    plat::ui::TLabel *lCategory, *lTag, *lPriority, *lXP, *lCatComments, *lEntryID, *lEntryText;
    plat::ui::TEdit *eCatName, *eTag, *eXP, *eEntryID;
    plat::ui::TButton *bCatEdit, *bEntryTextEdit;
    plat::ui::TComboBox* cbPriority;
    plat::ui::TMemo *mCatComments, *mEntryText;
    plat::ui::TCheckBox* xbEntryFinish;
    plat::ui::TButton *bApply, *bOk, *bCancel;
    plat::ui::TPopupMenu* pmMain;
    plat::ui::TMenuItem *miAdd, *miCopy, *miCut, *miPaste;

private:
    void LoadJournal();
    void DeleteCategoryNode(TTreeNode* node);
    void DeleteSelectedNode(TTreeNode* node);
    void UpdateActions();
    void SortChildren(TTreeNode* node);
    void SortKeepingRow(TTreeNode* parent, TTreeNode* kept);
    TTreeNode* Root() const;
    void StorePlacement();
    void RestorePlacement();

    std::unique_ptr<TKRTLocEdit> categoryName_, entryText_;
    std::unique_ptr<TJournalCategory> clipCategory_;
    std::unique_ptr<TJournalEntry> clipEntry_;
    bool filling_ = true;  // false while the fields are filled from a node
    bool modified_ = false;
    bool deleting_ = false;  // a node is going away: leaving it is not checked
};
