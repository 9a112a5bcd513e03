// The program's one search dialog of the conversation editor: the search text with its history,
// the replacement text, the language, gender and match options, and the scope of a search. It
// runs nothing itself; the editor window sets its mode and scope before each use and reads the
// options back. Created at start-up so that the history lasts as long as the program.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgConversationSearch : public plat::ui::TForm {
    PLAT_CLASS(TdlgConversationSearch, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    explicit TdlgConversationSearch(plat::rtl::TComponent* owner);

    CExoString GetSearchText() const;
    CExoString GetReplaceText() const;
    bool IsCaseSensitive() const { return xbCaseSensitive->Checked(); }
    bool IsWholeWord() const { return xbWholeWord->Checked(); }
    // 0 the current file, 1 the open files, 2 every conversation of the module.
    int32_t GetScope() const;
    // Other values than 0, 1 and 2 change nothing.
    void SetScope(int32_t scope);
    // A replacement works on the current file only: the scope cannot be changed meanwhile.
    void SetReplaceMode(bool on);

    void AcceptSearchText(TObject* sender);
    void bCancelClick(TObject* sender);
    void GenderClick(TObject* sender);
    void FormActivate(TObject* sender);

    plat::ui::TLabel *lSearch, *lReplace;
    plat::ui::TComboBox *cbSearch, *cbReplace;
    plat::ui::TGroupBox *gbLanguage, *gbGender, *gbOther, *gbScope;
    plat::ui::TRadioButton *rbCurrentLanguage, *rbAllLanguages, *rbCurrentFile, *rbCurrentlyOpen, *rbAllFiles;
    plat::ui::TCheckBox *xbMale, *xbFemale, *xbCaseSensitive, *xbWholeWord;
    plat::ui::TButton *bOK, *bCancel;

private:
    template <class T> T* Add(plat::ui::TWinControl* parent, const char* name, int tag);
    bool restoringGender_ = false;
};

// Created by the main routine after the script-search dialog; null before and after. It outlives
// every conversation editor window.
extern TdlgConversationSearch* dlgConversationSearch;
