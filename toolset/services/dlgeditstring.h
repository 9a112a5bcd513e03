// "Edit String": edits the texts of a localized string in every language and
// both genders.
#pragma once
#include <cstdint>

#include "exobase/exolocstring.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgNewEditStringExternal : public plat::ui::TForm {
    PLAT_CLASS(TdlgNewEditStringExternal, plat::ui::TForm)
public:
    explicit TdlgNewEditStringExternal(plat::rtl::TComponent* owner);

    // Edits a copy of `target`, written back on OK (and the text of the shown
    // language into `control`, when given). The modal result; Cancel (2)
    // without a target.
    virtual int Execute(CExoLocString* target, plat::ui::TControl* control, int32_t language, bool female);

    // Stores the memo as the text of CurrentLanguage and the gender (-1: the
    // checked one); an empty memo removes that text.
    void SaveMemoText(int gender);
    // Shows the text of the selected language and the checked gender.
    void LoadMemoText();

    void rbClick(plat::rtl::TObject* sender);
    void cbLanguageChange(plat::rtl::TObject* sender);
    void eStrRefChange(plat::rtl::TObject* sender);
    void OKButtonClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pButton, *pMaleFemale;
    plat::ui::TButton *OKButton, *CancelButton;
    plat::ui::TRadioButton *rbMale, *rbFemale;
    plat::ui::TGroupBox *gbLanguage, *gbStringRef;
    plat::ui::TComboBox* cbLanguage;
    plat::ui::TEdit* eStrRef;
    plat::ui::TMemo* StringMemo;

    CExoLocString* TargetString = nullptr;  // not owned
    CExoLocString WorkingString;
    plat::ui::TControl* TargetControl = nullptr;  // not owned
    int32_t CurrentLanguage = 0;

private:
    uint8_t CheckedGender() const;
};

// 0 without a string; otherwise the modal result of the dialog, created on
// `owner` for the string in `language`, masculine first, and freed again.
int EditLocStringDialog(CExoLocString* string, int32_t language, plat::rtl::TComponent* owner);
