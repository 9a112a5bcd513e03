// "Spelling": offers one misspelt word of a text with the dictionary's suggestions, and the
// interactive check that walks a text's misspelt words through it. The conversation editor and
// the localized-string boxes share both.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

namespace spelling { class TKRTSpelling; }

class TdlgSpelling : public plat::ui::TForm {
    PLAT_CLASS(TdlgSpelling, plat::ui::TForm)
public:
    // The designer's choices, as modal results; Cancel (or closing) ends the check.
    enum Choice { chChange = 100, chChangeAll, chIgnore, chIgnoreAll, chAddToList };

    explicit TdlgSpelling(plat::rtl::TComponent* owner);
    // Shows `word` in its sentence and the suggestions, the first chosen as the change.
    void ShowWord(const plat::ui::UString& word, const plat::ui::UString& context, const std::vector<plat::ui::UString>& suggestions);
    // The text the word is changed to.
    plat::ui::UString Replacement() const { return eChangeTo->Text(); }

    plat::ui::TPanel *pWord, *pButtons;
    plat::ui::TLabel *lNotFound, *lChangeTo, *lSuggestions;
    plat::ui::TEdit *eContext, *eChangeTo;
    plat::ui::TListBox* lbSuggestions;
    plat::ui::TButton *bChange, *bChangeAll, *bIgnore, *bIgnoreAll, *bAddToList, *bCancel;
};

// The outcome of an interactive check of one text.
struct TSpellingCheck {
    plat::ui::UString text;            // after the changes
    bool changed = false;    // some word was changed
    bool cancelled = false;  // the designer stopped the check
};

// Walks the misspelt words of `text` in order: a word with a change-all replacement is changed
// at once, any other is offered in the dialog. Afterwards, when `endsCheck` is set, the
// ignore-all and change-all lists are emptied if "ClearIgnoreChangeAllLists" is on (a walk over
// many texts passes false and empties them at its end). `speller` may be null (nothing found).
TSpellingCheck CheckSpellingInteractively(plat::rtl::TComponent* owner, spelling::TKRTSpelling* speller,
                                          const plat::ui::UString& text, bool endsCheck = true);
// The spell checker the editors use: the main window's, while spell checking is on.
spelling::TKRTSpelling* EditorSpeller();
