/*
 * Builds the search form in code, keeps its choices consistent and hands them out through getters.
 * OK and Cancel have no fixed modal result; their handlers set it, so an empty search text can
 * keep the dialog open. The items of the search box are the history, newest first: accepting moves
 * the text to the front, and cancelling goes back to that front item. The gender boxes share a
 * handler that keeps at least one of them checked.
 */
#include "conversationeditor/dlgconversationsearch.h"

#include "conversationeditor/convtree_internal.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using conversationtree::Ansi;

TdlgConversationSearch* dlgConversationSearch = nullptr;

namespace {

// Rows by Tag: {caption, short hint, long hint}. Rows 15 and 16 belong to no control.
const LocalizationEntry kSearchTable[] = {
    {-1, -1, -1},    {-1, -1, -1},    {7260, -1, -1},  {7833, -1, -1},   {10431, -1, -1},  {7349, -1, -1},
    {7348, -1, -1},  {150, -1, -1},   {156, -1, -1},   {157, -1, -1},    {6699, -1, -1},   {7836, -1, -1},
    {7895, -1, -1},  {5197, 7205, 7206}, {67, 7207, 7208}, {7964, -1, -1}, {7260, -1, -1}, {7834, -1, -1},
    {7347, -1, -1},  {53063, -1, -1}, {53062, -1, -1}, {53064, -1, -1},
};
// The highest Tag given to a control is 21, on rbAllFiles, so rows 0 to 21 must exist; a new
// control with a higher Tag needs another row.
static_assert(sizeof kSearchTable / sizeof kSearchTable[0] == 22);

constexpr uint32_t kStrRefEmptySearch = 10428, kStrRefError = 63838, kStrRefOneGender = 66253;

}  // namespace

// The form owns each control whatever its visual parent is, and the tag chooses the localization
// row. Tags must therefore be set before LocalizeControls runs at the end of the constructor.
template <class T>
T* TdlgConversationSearch::Add(TWinControl* parent, const char* name, int tag) {
    T* control = New<T>(this, parent, name);
    control->SetTag(tag);
    return control;
}

TdlgConversationSearch::TdlgConversationSearch(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgConversationSearch");
    SetTag(2);
    SetCaption(u"Search");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(392);
    SetClientHeight(268);

    lSearch = Add<TLabel>(this, "lSearch", 3);
    lSearch->SetBounds(8, 12, 80, 13);
    // Both combo boxes use row 1, which holds no string, because their text belongs to the user.
    cbSearch = Add<TComboBox>(this, "cbSearch", 1);
    cbSearch->SetBounds(96, 8, 200, 21);
    lReplace = Add<TLabel>(this, "lReplace", 17);
    lReplace->SetBounds(8, 40, 80, 13);
    cbReplace = Add<TComboBox>(this, "cbReplace", 1);
    cbReplace->SetBounds(96, 36, 200, 21);
    bOK = Add<TButton>(this, "bOK", 13);
    bOK->SetDefault(true);
    bOK->SetBounds(308, 8, 75, 25);
    bCancel = Add<TButton>(this, "bCancel", 14);
    bCancel->SetCancel(true);
    bCancel->SetBounds(308, 38, 75, 25);

    gbLanguage = Add<TGroupBox>(this, "gbLanguage", 4);
    gbLanguage->SetBounds(8, 68, 184, 64);
    rbCurrentLanguage = Add<TRadioButton>(gbLanguage, "rbCurrentLanguage", 5);
    rbCurrentLanguage->SetBounds(8, 16, 168, 17);
    rbCurrentLanguage->SetChecked(true);
    rbAllLanguages = Add<TRadioButton>(gbLanguage, "rbAllLanguages", 6);
    rbAllLanguages->SetBounds(8, 38, 168, 17);
    gbGender = Add<TGroupBox>(this, "gbGender", 7);
    gbGender->SetBounds(200, 68, 184, 64);
    xbMale = Add<TCheckBox>(gbGender, "xbMale", 8);
    xbMale->SetBounds(8, 16, 168, 17);
    xbMale->SetChecked(true);
    xbFemale = Add<TCheckBox>(gbGender, "xbFemale", 9);
    xbFemale->SetBounds(8, 38, 168, 17);
    xbFemale->SetChecked(true);
    gbOther = Add<TGroupBox>(this, "gbOther", 10);
    gbOther->SetBounds(8, 140, 184, 64);
    xbCaseSensitive = Add<TCheckBox>(gbOther, "xbCaseSensitive", 11);
    xbCaseSensitive->SetBounds(8, 16, 168, 17);
    xbWholeWord = Add<TCheckBox>(gbOther, "xbWholeWord", 12);
    xbWholeWord->SetBounds(8, 38, 168, 17);
    gbScope = Add<TGroupBox>(this, "gbScope", 18);
    gbScope->SetBounds(200, 140, 184, 86);
    rbCurrentFile = Add<TRadioButton>(gbScope, "rbCurrentFile", 19);
    rbCurrentFile->SetBounds(8, 16, 168, 17);
    rbCurrentFile->SetChecked(true);
    rbCurrentlyOpen = Add<TRadioButton>(gbScope, "rbCurrentlyOpen", 20);
    rbCurrentlyOpen->SetBounds(8, 38, 168, 17);
    rbAllFiles = Add<TRadioButton>(gbScope, "rbAllFiles", 21);
    rbAllFiles->SetBounds(8, 60, 168, 17);

    // Handlers are attached after the default checks are set, so building the form does not run
    // them.
    bOK->OnClick = [this](TObject* s) { AcceptSearchText(s); };
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    xbMale->OnClick = [this](TObject* s) { GenderClick(s); };
    xbFemale->OnClick = [this](TObject* s) { GenderClick(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnShow = [this](TObject* s) { FormActivate(s); };
    LocalizeControls(this, kSearchTable);
    // Starts as a plain search: the replacement row is hidden and the scope can be chosen.
    SetReplaceMode(false);
}

CExoString TdlgConversationSearch::GetSearchText() const { return Ansi(cbSearch->Text()); }

// May be empty: only the search text is required when the dialog is accepted.
CExoString TdlgConversationSearch::GetReplaceText() const { return Ansi(cbReplace->Text()); }

int32_t TdlgConversationSearch::GetScope() const {
    if (rbCurrentlyOpen->Checked()) return 1;
    if (rbAllFiles->Checked()) return 2;
    return 0;
}

// Checks one button and leaves it to the radio group to clear the others. The array order must
// match the numbers GetScope returns.
void TdlgConversationSearch::SetScope(int32_t scope) {
    TRadioButton* buttons[] = {rbCurrentFile, rbCurrentlyOpen, rbAllFiles};
    if (scope < 0 || scope > 2) return;
    buttons[scope]->SetChecked(true);
}

void TdlgConversationSearch::SetReplaceMode(bool on) {
    lReplace->SetVisible(on);
    cbReplace->SetVisible(on);
    // This only locks the buttons and leaves the checked one as it is, so the scope for a
    // replacement has to be set separately through SetScope.
    for (TRadioButton* button : {rbCurrentFile, rbCurrentlyOpen, rbAllFiles}) button->SetEnabled(!on);
}

void TdlgConversationSearch::AcceptSearchText(TObject*) {
    const UString text = cbSearch->Text();
    if (text.empty()) {
        const CExoString message = GetTlkString(kStrRefEmptySearch);
        const CExoString caption = GetTlkString(kStrRefError);
        ShowMessageBoxHidePreview(this, message.Text(), caption.Text(), MB_ICONERROR);
        // Without a modal result the dialog stays open for another try.
        return;
    }
    // Moves the text to the front without duplicates. With the history a, b, c, accepting c finds
    // index 2, deletes it and inserts it first, giving c, a, b. Accepting a finds index 0 and
    // changes nothing, while an unknown text gives -1 and is only inserted.
    plat::rtl::TStrings& history = cbSearch->Items();
    const int known = history.IndexOf(text);
    if (known > 0) history.Delete(known);
    if (known != 0) history.Insert(0, text);
    // Changing the items can disturb the edit field, so the accepted text, copied beforehand, is
    // put back.
    cbSearch->SetText(text);
    SetModalResult(mrOk);
}

void TdlgConversationSearch::bCancelClick(TObject*) {
    // Drops an unaccepted edit in favour of the last accepted text, or clears the box if there is
    // no history yet. The replacement text and the options keep their changes.
    cbSearch->SetText(cbSearch->Items().Count() > 0 ? cbSearch->Items()[0] : UString());
    SetModalResult(mrCancel);
}

// Acts only when a click has left both boxes clear. The sender is then the box just cleared, so it
// is the one checked again: with male already off, clearing female shows the message and turns
// female back on.
void TdlgConversationSearch::GenderClick(TObject* sender) {
    if (restoringGender_ || xbMale->Checked() || xbFemale->Checked()) return;
    const CExoString message = GetTlkString(kStrRefOneGender);
    ShowAppMessageBoxHidePreview(message.Text(), "", MB_ICONERROR);
    // Setting the check from code can raise OnClick again; the flag makes that nested call return
    // at once.
    restoringGender_ = true;
    if (auto* box = dynamic_cast<TCheckBox*>(sender)) box->SetChecked(true);
    restoringGender_ = false;
}

void TdlgConversationSearch::FormActivate(TObject*) {
    // Runs on both show and activation, and the box may not be able to take the focus yet at the
    // earlier of the two.
    if (cbSearch->CanFocus()) cbSearch->SetFocus();
}
