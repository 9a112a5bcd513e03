/*
 * Connects an edit box or memo to one language of a localized string by taking over the control's
 * events. Typing goes through ControlChange into LocString, and the control's own handler, saved
 * by Bind, runs afterwards. Text written by the binding itself is marked with Updating so that it
 * isn't stored as an edit. Entering and leaving the control can start a spelling check, and
 * leaving also refreshes the talk-table highlight. A small watcher component clears the pointers
 * when a control is freed first, so code that opens a dialog must fetch the control again
 * afterwards.
 */
#include "services/locedit.h"

#include <string>

#include "plat/rtl/sysutils.h"
#include "plat/ui/stdctrls.h"
#include "services/dlgeditstring.h"
#include "services/dlgspelling.h"
#include "services/krtoptions.h"
#include "services/locedit_internal.h"
#include "services/spelling/spelling.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

CExoString CleanLocText(const CExoString& text) {
    if (KRTOptions && KRTOptions->CheckBadCharsLoc) return EscapeExtendedChars(text);
    return StripCarriageReturns(text);
}

CExoString MemoText(const TMemo& memo) {
    const std::string text = plat::rtl::ToAnsi(memo.Text());
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

// Clears the binding's pointer to a control or button that is freed first.
class TKRTLocEdit::Watcher : public plat::rtl::TComponent {
public:
    // Has no owner component, so the binding's smart pointer alone decides when it is freed.
    explicit Watcher(TKRTLocEdit& binding) : TComponent(nullptr), binding_(binding) {}

protected:
    void Notification(TComponent* component, plat::rtl::TOperation operation) override {
        if (operation != plat::rtl::opRemove) return;
        if (component == binding_.Edit) binding_.Edit = nullptr;
        if (component == binding_.Memo) binding_.Memo = nullptr;
        if (component == binding_.LanguageButton) binding_.LanguageButton = nullptr;
    }

private:
    TKRTLocEdit& binding_;
};

void TKRTLocEdit::WatcherDeleter::operator()(Watcher* watcher) const { watcher->Free(); }

namespace {

// A control that is being freed is no longer touched.
bool Alive(const plat::rtl::TComponent* component) { return component && !component->Destroying(); }

}  // namespace

// The watcher must exist before anything is bound, as Bind and Forget both use it. The other
// constructors delegate here first for that reason.
TKRTLocEdit::TKRTLocEdit() : watcher_(new Watcher(*this)) { Reset(); }

TKRTLocEdit::TKRTLocEdit(TEdit* edit) : TKRTLocEdit() { BindEdit(edit); }

TKRTLocEdit::TKRTLocEdit(TMemo* memo) : TKRTLocEdit() { BindMemo(memo); }

// Runs while watcher_ is still alive, since members are destroyed only after this body and Forget
// needs the watcher.
TKRTLocEdit::~TKRTLocEdit() {
    Unbind();
    ClearButton();
}

// Both sides drop the registration, so neither is told of the other's end later.
void TKRTLocEdit::Forget(plat::rtl::TComponent* component) {
    component->RemoveFreeNotification(watcher_.get());
    watcher_->RemoveFreeNotification(component);
}

TCustomEdit* TKRTLocEdit::Control() const {
    if (Edit) return Edit;
    return Memo;
}

void TKRTLocEdit::Reset() {
    // A control bound before gets its handlers back, so none is left calling a reset binding.
    Unbind();
    ClearButton();
    OnEdited = nullptr;
    Language = EditingLanguage;
    // With the control already unbound, this only clears the flag and recolours nothing.
    SetTalkTableHighlight(false);
    LocString.StrRef = CExoLocString::kNoStrRef;
    LocString.Clear();
    SpellingError = GrammarError = NoCheck = Updating = false;
}

// A control already being destroyed gets no handlers back, but the pointers and saved handlers are
// cleared all the same. Calling this with nothing bound is harmless.
void TKRTLocEdit::Unbind() {
    TCustomEdit* control = Control();
    if (Alive(control)) {
        control->OnChange = SavedOnChange;
        control->OnEnter = SavedOnEnter;
        control->OnExit = SavedOnExit;
        control->OnKeyDown = SavedOnKeyDown;
        Forget(control);
    }
    Edit = nullptr;
    Memo = nullptr;
    SavedOnChange = SavedOnEnter = SavedOnExit = nullptr;
    SavedOnKeyDown = nullptr;
}

void TKRTLocEdit::ClearButton() {
    if (Alive(LanguageButton)) {
        LanguageButton->OnClick = nullptr;
        Forget(LanguageButton);
    }
    LanguageButton = nullptr;
}

// Unbinding comes first so that binding the same control again saves its own handlers. Otherwise
// the binding's handlers would be saved as the originals and would call themselves without end.
void TKRTLocEdit::Bind(TCustomEdit* control) {
    Unbind();
    if (!control) return;
    SavedOnChange = control->OnChange;
    SavedOnEnter = control->OnEnter;
    SavedOnExit = control->OnExit;
    SavedOnKeyDown = control->OnKeyDown;
    control->OnChange = [this](TObject* sender) { ControlChange(sender); };
    control->OnEnter = [this](TObject* sender) { ControlEnter(sender); };
    control->OnExit = [this](TObject* sender) { ControlExit(sender); };
    control->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { ControlKeyDown(sender, key, shift); };
    control->FreeNotification(watcher_.get());
}

void TKRTLocEdit::BindEdit(TEdit* edit) {
    Bind(edit);
    // Set after Bind, because the Unbind inside it clears both Edit and Memo.
    Edit = edit;
}

void TKRTLocEdit::BindMemo(TMemo* memo) {
    Bind(memo);
    Memo = memo;
}

void TKRTLocEdit::SetLanguageButton(TControl* button) {
    ClearButton();
    LanguageButton = button;
    if (!button) return;
    // The button's earlier click handler is replaced without being saved, so ClearButton leaves it
    // with none.
    button->OnClick = [this](TObject* sender) { LanguageButtonClick(sender); };
    button->FreeNotification(watcher_.get());
}

void TKRTLocEdit::SetLocString(const CExoLocString& string) {
    LocString = string;
    CExoString text;
    LocString.GetText(Language, text, 0, true);
    // The text may be a fallback and not this language's own. Without the flag a change event
    // would store it as if the user had typed it.
    Updating = true;
    SetText(text);
    Updating = false;
    UpdateTalkTableHighlight();
}

CExoString TKRTLocEdit::GetText() const {
    if (Edit) return CleanLocText(CExoString(plat::rtl::ToAnsi(Edit->Text()).c_str()));
    if (Memo) return CleanLocText(MemoText(*Memo));
    return CExoString();
}

// Doesn't set Updating itself. A caller that only displays text must set the flag around the call,
// or the change handler treats the new text as an edit.
void TKRTLocEdit::SetText(const CExoString& text) {
    const UString wide = plat::rtl::ToUString(text.Text());
    if (Edit) Edit->SetText(wide);
    else if (Memo) Memo->Lines().SetText(wide);
}

// The result is true on every path, so no caller is told to reject the text; the outcome shows
// only in the colours.
bool TKRTLocEdit::CheckText(bool interactive) {
    if (!KRTOptions || !KRTOptions->EnableSpellCheck || (!KRTOptions->CheckSpellingLoc && !KRTOptions->CheckGrammarLoc))
        return true;
    // There is no grammar engine: only spelling is ever found.
    bool misspelt = false;
    spelling::TKRTSpelling* speller = EditorSpeller();
    TCustomEdit* control = Control();
    if (KRTOptions->CheckSpellingLoc && speller && control) {
        if (interactive) {
            const TSpellingCheck check = CheckSpellingInteractively(control, speller, control->Text());
            // A change is the designer's edit: the change handler stores it.
            if (check.changed && Control()) {
                if (Memo) Memo->Lines().SetText(check.text);
                else Edit->SetText(check.text);
            }
        }
        // The control is fetched again because it may have been freed while the dialog was open.
        // The text is checked anew, so words the user left uncorrected still colour it.
        if ((control = Control()) != nullptr) misspelt = !speller->Misspelt(std::u16string_view(control->Text())).empty();
    }
    SetErrorColours(misspelt, false);
    return true;
}

// The flags are kept even without a control, as SetTalkTableHighlight reads them later to decide
// whether it may change the font colour.
void TKRTLocEdit::SetErrorColours(bool spelling, bool grammar) {
    SpellingError = spelling;
    GrammarError = grammar;
    TCustomEdit* control = Control();
    if (!control) return;
    TColor colour = clWindowText;
    if (KRTOptions && KRTOptions->EnableSpellCheck) {
        if (spelling && grammar) colour = KRTOptions->TextColorSpellingAndGrammaticalError;
        else if (spelling) colour = KRTOptions->TextColorSpellingError;
        else if (grammar) colour = KRTOptions->TextColorGrammaticalError;
    }
    control->Font().SetColor(colour);
}

void TKRTLocEdit::SetTalkTableHighlight(bool on) {
    TalkTableHighlight = on;
    TCustomEdit* control = Control();
    if (!control) return;
    control->SetColor(on ? clInfoBk : clWindow);
    // An error colour stays visible unless checks are off for this control.
    if (NoCheck || (!SpellingError && !GrammarError)) control->Font().SetColor(on ? clInfoText : clWindowText);
}

void TKRTLocEdit::UpdateTalkTableHighlight() {
    const uint32_t strRef = LocString.StrRef;
    // Without a StrRef the comparison is skipped and the highlight goes off.
    SetTalkTableHighlight(strRef != CExoLocString::kNoStrRef && GetText() == GetTlkString(strRef));
}

// Removes the language's entry before adding the control's text under 0, so other texts held for
// that language don't survive. ControlExit therefore compares before calling this.
void TKRTLocEdit::StoreText() {
    const CExoString text = GetText();
    LocString.RemoveString(Language);
    LocString.AddString(Language, text, 0);
}

// Also proves that KRTOptions exists, which lets ControlEnter and ControlExit read it without a
// test of their own.
bool TKRTLocEdit::CheckOnFocusChange() const {
    return !NoCheck && KRTOptions && KRTOptions->EnableSpellCheck && KRTOptions->AutoSpellCheckLoc;
}

void TKRTLocEdit::ControlChange(TObject* sender) {
    // Leaves before the saved handler too, so the control's own OnChange isn't told of text the
    // binding writes.
    if (Updating) return;
    SetTalkTableHighlight(false);
    StoreText();
    plat::rtl::Fire(SavedOnChange, sender);
}

void TKRTLocEdit::ControlEnter(TObject* sender) {
    TCustomEdit* control = Control();
    // Installs the change handler again on each entry, so one assigned to the control after Bind
    // is replaced here and doesn't run.
    if (control) control->OnChange = [this](TObject* s) { ControlChange(s); };
    if (CheckOnFocusChange()) {
        CheckText(KRTOptions->InteractiveCheckOnEnterLoc);
        control = Control();
        // An interactive check may have moved the focus to its dialog, so it is given back to the
        // control.
        if (control && control->CanFocus()) control->SetFocus();
    }
    plat::rtl::Fire(SavedOnEnter, sender);
}

void TKRTLocEdit::ControlExit(TObject* sender) {
    if (CheckOnFocusChange()) CheckText(KRTOptions->InteractiveCheckOnExitLoc);
    if (Control()) {
        // Only an edited text is stored: leaving a box untouched keeps the
        // string as it was, feminine texts included.
        CExoString shown;
        LocString.GetText(Language, shown, 0, true);
        // If the language has no text of its own and the box shows a fallback, both sides are
        // equal and no copy of the fallback is stored.
        if (GetText() != shown) StoreText();
        UpdateTalkTableHighlight();
    }
    plat::rtl::Fire(SavedOnExit, sender);
}

void TKRTLocEdit::ControlKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    // Works even with NoCheck set, which stops only the automatic checks. The key isn't consumed,
    // so the saved handler receives it as well.
    if (key == 118) CheckText(true);  // F7
    plat::rtl::Fire(SavedOnKeyDown, sender, key, shift);
}

void TKRTLocEdit::LanguageButtonClick(TObject* sender) {
    if (!LanguageButton) return;
    // The dialog works on LocString itself. OnEdited fires before the control shows the new text,
    // so a handler should read LocString and not the control.
    if (EditLocStringDialog(&LocString, Language, LanguageButton) == mrOk && OnEdited) plat::rtl::Fire(OnEdited, sender);
    CExoString text;
    // Refreshes the control after Cancel as well. When no text is found, the control keeps what it
    // shows.
    if (LocString.GetText(Language, text, 0, true)) {
        Updating = true;
        SetText(text);
        Updating = false;
        UpdateTalkTableHighlight();
    }
}
