// The program's one search dialog of the script editor windows: the find and
// replace texts with their histories, the search conditions, and the scope of
// find in files. Created at start-up so that what it holds lasts between uses.
#pragma once
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

class TdlgScriptSearch : public plat::ui::TForm {
    PLAT_CLASS(TdlgScriptSearch, plat::ui::TForm)
public:
    explicit TdlgScriptSearch(plat::rtl::TComponent* owner);

    plat::ui::UString GetFindText() const { return cbFind->Text(); }
    plat::ui::UString GetReplaceText() const { return cbReplace->Text(); }
    // Puts the text at the top of the items, moving an entry equal to it ignoring case.
    static void AddToHistory(const plat::ui::UString& text, plat::rtl::TStrings& items);
    void SetFindInFilesMode(bool on);
    void SetReplaceMode(bool on);
    void UpdateLayout();

    void bGoClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void FormShow(plat::rtl::TObject* sender);
    void xbFindInFilesClick(plat::rtl::TObject* sender);

    plat::ui::TPanel* pTop;
    plat::ui::TPanel* pEntry;
    plat::ui::TLabel* lFind;
    plat::ui::TComboBox* cbFind;
    plat::ui::TLabel* lReplace;
    plat::ui::TComboBox* cbReplace;
    plat::ui::TButton* bGo;
    plat::ui::TButton* bCancel;
    plat::ui::TPanel* pPermanent;
    plat::ui::TGroupBox* gbConditions;
    plat::ui::TCheckBox* xbMatchCase;
    plat::ui::TCheckBox* xbWholeWord;
    plat::ui::TCheckBox* xbFindInFiles;
    plat::ui::TPanel* pSwappable;
    plat::ui::TPanel* pScopeAndReplace;
    plat::ui::TGroupBox* gbScope;
    plat::ui::TCheckBox* xbBackwards;
    plat::ui::TCheckBox* xbSelectedOnly;
    plat::ui::TGroupBox* gbReplace;
    plat::ui::TCheckBox* xbPrompt;
    plat::ui::TCheckBox* xbReplaceAll;
    plat::ui::TPanel* pFindInFiles;
    plat::ui::TGroupBox* gbSearchFilesScope;
    plat::ui::TRadioButton* rbFindInOpenFiles;
    plat::ui::TRadioButton* rbFindInAllFiles;

private:
    template <class T>
    T* Add(plat::ui::TWinControl* parent, const char* name, int32_t tag);
    std::vector<LocalizationEntry> table_;
};

// Created by the main routine after the help window; null before and after.
extern TdlgScriptSearch* dlgScriptSearch;
