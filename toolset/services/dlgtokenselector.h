// "Select Token": picks a game token or a colour markup for a conversation text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TokenString {
public:
    TokenString(int32_t id, const CExoString& token, int32_t category) : Token(token), Category(category), Id(id) {}
    void AddExample(const CExoString& example) { examples_.push_back(example); }
    int GetExampleCount() const { return static_cast<int>(examples_.size()); }
    // "" for an index out of range.
    CExoString GetExample(int index) const;

    CExoString Token;   // without brackets
    int32_t Category;
    int32_t Id;         // rule-table row + 1

private:
    std::vector<CExoString> examples_;
};

class TdlgTokenSelector : public plat::ui::TForm {
    PLAT_CLASS(TdlgTokenSelector, plat::ui::TForm)
public:
    explicit TdlgTokenSelector(plat::rtl::TComponent* owner);
    ~TdlgTokenSelector() override;

    // The text to insert, as built from the page and choices shown.
    CExoString GetToken() const;

    void FormCreate(plat::rtl::TObject* sender);
    void FormDestroy(plat::rtl::TObject* sender);
    void actLoadTokensExecute(plat::rtl::TObject* sender);
    void actLoadExamplesExecute(plat::rtl::TObject* sender);
    void actRadioButtonPressExecute(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsStandard, *tsHighlight;
    plat::ui::TListBox *lbTokens, *lbExamples;
    plat::ui::TLabel* lExamples;
    plat::ui::TRadioButton *rbHighlightAction, *rbHighlightSkillCheck, *rbHighlight;
    plat::ui::TEdit *eHighlightAction, *eHighlight;
    plat::ui::TComboBox* cbHighlightSkill;
    plat::ui::TPanel *pButtons, *Panel1, *Panel2;
    plat::ui::TButton *bOK, *bCancel;
    plat::ui::TActionList* alMain;
    plat::ui::TAction *actLoadTokens, *actLoadExamples, *actRadioButtonPress;

private:
    std::vector<TokenString*> tokens_;  // owned
};
