/*
 * Edits a working copy of a localized string, one language and gender at a time, through a single
 * memo. Execute fills the copy and the controls. Each change of language, gender or StrRef then
 * first stores the memo under the old selection and afterwards loads it for the new one, a
 * save-before-load order that keeps typed text from being lost or filed under the wrong entry. The
 * caller's string is written in OKButtonClick and nowhere else, so any other way out leaves it as
 * it was. EditLocStringDialog wraps creation, the modal run and the freeing of the form.
 */
#include "services/dlgeditstring.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/rtl/sysutils.h"
#include "services/locedit_internal.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The rows line up with the tags the constructor gives out: row 3 belongs to CancelButton with tag
// 3, row 7 to rbFemale with tag 7. Change a tag and its row together.
const LocalizationEntry kEditStringTable[] = {
    {-1, -1, -1},   {67131, -1, -1}, {5197, -1, -1}, {67, -1, -1},
    {10431, -1, -1}, {67137, -1, -1}, {156, -1, -1},  {157, -1, -1},
};

// Language ids with the StrRefs of their names, in the order they are added.
struct LanguageName {
    int32_t id;
    uint32_t strRef;
};
constexpr LanguageName kLanguages[] = {{0, 58268}, {1, 58269},  {2, 58270},  {3, 58346},  {4, 58347},
                                       {5, 3094},  {128, 58271}, {130, 3089}, {129, 3091}, {131, 3093}};

// The id travels in the pointer value itself; nothing is allocated, and the pointer must never be
// followed. LoadMemoText casts it back.
void* LanguageObject(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text()); }

// A decimal 32-bit number (signed, or unsigned up to 0xFFFFFFFF) filling the whole text.
bool ParseStrRef(const std::string& text, uint32_t& strRef) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Stopping short of the end rejects trailing characters such as "12x". The range takes both
    // spellings of one value: -1 and 4294967295 both become 0xFFFFFFFF. On failure strRef keeps
    // what the caller put there, which eStrRefChange relies on.
    if (errno != 0 || end != text.c_str() + text.size() || value < INT32_MIN || value > UINT32_MAX) return false;
    strRef = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

TdlgNewEditStringExternal::TdlgNewEditStringExternal(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgNewEditStringExternal");
    SetCaption(u"Edit String");
    SetTag(1);
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(354);
    SetClientHeight(274);
    SetConstraints(TSizeConstraints{354, 274, 0, 0});

    pButton = New<TPanel>(this, this, "pButton");
    pButton->SetTag(-1);
    pButton->SetCaption(u"");
    pButton->SetAlign(alBottom);
    pButton->SetHeight(41);
    pButton->SetBevelOuter(bvNone);
    OKButton = New<TButton>(this, pButton, "OKButton");
    OKButton->SetTag(2);
    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOk);
    OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
    CancelButton = New<TButton>(this, pButton, "CancelButton");
    CancelButton->SetTag(3);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);

    pMaleFemale = New<TPanel>(this, this, "pMaleFemale");
    pMaleFemale->SetTag(-1);
    pMaleFemale->SetCaption(u"");
    pMaleFemale->SetAlign(alBottom);
    pMaleFemale->SetHeight(29);
    pMaleFemale->SetBevelOuter(bvNone);
    rbMale = New<TRadioButton>(this, pMaleFemale, "rbMale");
    rbMale->SetTag(6);
    rbMale->SetChecked(true);
    rbMale->SetBounds(8, 6, 120, 17);
    rbFemale = New<TRadioButton>(this, pMaleFemale, "rbFemale");
    rbFemale->SetTag(7);
    rbFemale->SetBounds(136, 6, 120, 17);  // beside the male choice: the panel holds one row
    // Attached after the male button got its initial check, so that check cannot run rbClick,
    // which needs the StringMemo created further down.
    rbMale->OnClick = [this](TObject* s) { rbClick(s); };
    rbFemale->OnClick = [this](TObject* s) { rbClick(s); };

    gbLanguage = New<TGroupBox>(this, this, "gbLanguage");
    gbLanguage->SetTag(4);
    gbLanguage->SetAlign(alTop);
    gbLanguage->SetHeight(49);
    cbLanguage = New<TComboBox>(this, gbLanguage, "cbLanguage");
    cbLanguage->SetTag(-1);
    cbLanguage->SetStyle(csDropDownList);
    cbLanguage->SetSorted(true);
    cbLanguage->SetDropDownCount(16);
    cbLanguage->OnChange = [this](TObject* s) { cbLanguageChange(s); };

    gbStringRef = New<TGroupBox>(this, this, "gbStringRef");
    gbStringRef->SetTag(5);
    gbStringRef->SetAlign(alTop);
    gbStringRef->SetHeight(49);
    eStrRef = New<TEdit>(this, gbStringRef, "eStrRef");
    eStrRef->SetTag(-1);
    eStrRef->OnChange = [this](TObject* s) { eStrRefChange(s); };

    StringMemo = New<TMemo>(this, this, "StringMemo");
    StringMemo->SetTag(-1);
    StringMemo->SetAlign(alClient);
    StringMemo->SetScrollBars(ssVertical);
    StringMemo->SetWantReturns(false);  // Enter reaches the default button

    LocalizeControls(this, kEditStringTable);
    cbLanguage->Items().Clear();
    // The list is sorted by name, so an item's index says nothing about its language. The id
    // attached to each item is what Execute searches for and LoadMemoText reads.
    for (const LanguageName& language : kLanguages)
        cbLanguage->Items().AddObject(Wide(FormatTlkString(language.strRef)), LanguageObject(language.id));
    // Hidden, but still in use: Execute fills eStrRef and its change handler runs all the same.
    gbStringRef->SetVisible(false);
    SetBorderStyle(bsSizeable);
}

uint8_t TdlgNewEditStringExternal::CheckedGender() const { return rbMale->Checked() ? 0 : 1; }

int TdlgNewEditStringExternal::Execute(CExoLocString* target, TControl* control, int32_t language, bool female) {
    if (!target) return mrCancel;
    TargetString = target;
    // All editing goes to this copy, which is what lets Cancel discard it.
    WorkingString = *target;
    TargetControl = control;
    CurrentLanguage = language;

    TRadioButton* checked = female ? rbFemale : rbMale;
    // The handler is taken off while the button is set from code. Otherwise rbClick would store
    // the memo, not yet filled from this string, as the other gender's text: opening with female
    // set would overwrite or remove the male one.
    TNotifyEvent click = checked->OnClick;
    checked->OnClick = nullptr;
    checked->SetChecked(true);
    checked->OnClick = click;
    // Language 0 offers no choice of gender; LoadMemoText applies the same rule whenever the
    // language changes.
    if (language == 0) {
        rbMale->SetEnabled(false);
        rbFemale->SetEnabled(false);
    }
    // The language is selected even when it has no text yet, so the list
    // never opens without one.
    cbLanguage->SetItemIndex(cbLanguage->Items().IndexOfObject(LanguageObject(language)));
    CExoString text;
    if (WorkingString.GetText(language, text, CheckedGender(), false)) {
        StringMemo->Lines().SetText(Wide(text));
        // Runs eStrRefChange, which keeps the shown text as the string's own.
        eStrRef->SetText(Wide(CExoString(static_cast<int>(WorkingString.StrRef))));
    }
    // The designer came to edit the text: the keyboard is in its box, not on the first button,
    // where what is typed would show nowhere and a space would press OK.
    SetActiveControl(StringMemo);
    return ShowModal();
}

// Writes to CurrentLanguage, not to the language selected in the list, so a handler can still file
// the old text after the selection has moved.
void TdlgNewEditStringExternal::SaveMemoText(int gender) {
    const CExoString text = StripCarriageReturns(MemoText(*StringMemo));
    const uint8_t which = gender >= 0 ? static_cast<uint8_t>(gender) : CheckedGender();
    if (text.IsEmpty()) WorkingString.RemoveString(CurrentLanguage, which);
    else WorkingString.AddString(CurrentLanguage, text, which);
}

void TdlgNewEditStringExternal::LoadMemoText() {
    // This is where CurrentLanguage catches up with the list. With nothing selected the index is
    // -1 and the previous language stays.
    if (const int index = cbLanguage->ItemIndex(); index >= 0)
        CurrentLanguage = static_cast<int32_t>(reinterpret_cast<intptr_t>(cbLanguage->Items().GetObject(index)));
    rbMale->SetEnabled(CurrentLanguage != 0);
    rbFemale->SetEnabled(CurrentLanguage != 0);
    CExoString text;
    if (WorkingString.GetText(CurrentLanguage, text, CheckedGender(), false)) StringMemo->Lines().SetText(Wide(text));
    else StringMemo->Lines().Clear();
}

// By the time this runs the buttons show the new choice, so the old gender is the opposite one.
// After a click on Female, rbMale is unchecked and the memo is saved as gender 0; LoadMemoText
// then reads gender 1.
void TdlgNewEditStringExternal::rbClick(TObject*) {
    // The memo still holds the text of the gender checked before the click.
    SaveMemoText(rbMale->Checked() ? 1 : 0);
    LoadMemoText();
}

// The save must come first: until LoadMemoText runs, CurrentLanguage is still the language whose
// text is in the memo.
void TdlgNewEditStringExternal::cbLanguageChange(TObject*) {
    SaveMemoText(-1);
    LoadMemoText();
}

// Saves the memo before the StrRef changes, then reloads it, since the text found may depend on
// the new StrRef. An emptied box means no StrRef.
void TdlgNewEditStringExternal::eStrRefChange(TObject*) {
    SaveMemoText(-1);
    const std::string text = plat::rtl::ToAnsi(eStrRef->Text());
    uint32_t strRef = WorkingString.StrRef;
    if (text.empty()) strRef = CExoLocString::kNoStrRef;
    else ParseStrRef(text, strRef);  // no number keeps the StrRef
    // The value is put back through int, so 4294967295 is shown as -1.
    eStrRef->SetText(Wide(CExoString(static_cast<int>(strRef))));
    WorkingString.StrRef = strRef;
    LoadMemoText();
}

// The memo is stored first, so that both the control and the target receive the last typing. The
// control gets the text asked for with gender 0, whichever button is checked.
void TdlgNewEditStringExternal::OKButtonClick(TObject*) {
    SaveMemoText(-1);
    if (TargetControl) {
        CExoString text;
        if (WorkingString.GetText(CurrentLanguage, text, 0, true)) TargetControl->SetText(Wide(text));
    }
    if (TargetString) *TargetString = WorkingString;
}

// A missing string gives 0 here, not the mrCancel that Execute returns. An exception from the
// dialog is passed on after the form is freed.
int EditLocStringDialog(CExoLocString* string, int32_t language, plat::rtl::TComponent* owner) {
    if (!string) return 0;
    auto* dialog = new TdlgNewEditStringExternal(owner);
    int result = mrCancel;
    try {
        result = dialog->Execute(string, nullptr, language, false);
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return result;
}
