// Binds a single-line edit box or a memo, and optionally a "..." button, to a
// localized string: the control shows and edits the text of one language,
// keeps its own event handlers working (they run after the binding's), is
// drawn in the tool-tip colours while its text is the talk-table text of the
// StrRef, and the button opens the "Edit String" dialog.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "plat/rtl/classes.h"
#include "plat/ui/types.h"

namespace plat::ui { class TControl; class TCustomEdit; class TEdit; class TMemo; }

// The text as stored in a localized string: EscapeExtendedChars while the
// [Spelling] "CheckBadCharsLoc" setting is on, else StripCarriageReturns.
// Either way no carriage return stays; line feeds do.
CExoString CleanLocText(const CExoString& text);

class TKRTLocEdit {
public:
    TKRTLocEdit();
    explicit TKRTLocEdit(plat::ui::TEdit* edit);
    explicit TKRTLocEdit(plat::ui::TMemo* memo);
    // Gives the bound control its own handlers back and the button its click.
    ~TKRTLocEdit();
    TKRTLocEdit(const TKRTLocEdit&) = delete;
    TKRTLocEdit& operator=(const TKRTLocEdit&) = delete;

    // Unbinds (handing back handlers), empties the string, editing language.
    void Reset();
    // The previous control gets its handlers back; the new one's OnChange,
    // OnEnter, OnExit and OnKeyDown are saved and the binding's installed.
    void BindEdit(plat::ui::TEdit* edit);
    void BindMemo(plat::ui::TMemo* memo);
    // The previous button loses its OnClick; the new one opens the dialog.
    void SetLanguageButton(plat::ui::TControl* button);
    // Shows the string's text of `Language` (with fallbacks), then the highlight.
    void SetLocString(const CExoLocString& string);
    // The control's text, cleaned.
    CExoString GetText() const;
    void SetText(const CExoString& text);
    // When a check is configured: offers each misspelt word (interactive), then
    // colours the control by what is still misspelt. There is no grammar
    // engine, so grammar errors are never found. True: keep the text.
    bool CheckText(bool interactive);
    void SetErrorColours(bool spelling, bool grammar);
    void SetTalkTableHighlight(bool on);
    // On when the string has a StrRef and the text equals its talk-table text.
    void UpdateTalkTableHighlight();

    // Installed on the bound control and the button.
    void ControlChange(plat::rtl::TObject* sender);
    void ControlEnter(plat::rtl::TObject* sender);
    void ControlExit(plat::rtl::TObject* sender);
    void ControlKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void LanguageButtonClick(plat::rtl::TObject* sender);

    int32_t Language = 0;
    bool TalkTableHighlight = false;
    bool SpellingError = false, GrammarError = false;
    // Skips the automatic check on entering and leaving; the highlight then
    // sets the font colour whatever the error state.
    bool NoCheck = false;
    bool Updating = false;  // the binding itself is writing the control's text
    CExoLocString LocString;
    plat::ui::TEdit* Edit = nullptr;  // not owned; cleared when it is freed
    plat::ui::TMemo* Memo = nullptr;  // not owned; cleared when it is freed
    plat::ui::TControl* LanguageButton = nullptr;  // not owned; cleared when it is freed
    plat::rtl::TNotifyEvent SavedOnChange, SavedOnEnter, SavedOnExit;
    plat::ui::TKeyEvent SavedOnKeyDown;
    // Called after the "Edit String" dialog closed with OK.
    plat::rtl::TNotifyEvent OnEdited;

private:
    class Watcher;
    struct WatcherDeleter {
        void operator()(Watcher* watcher) const;
    };
    plat::ui::TCustomEdit* Control() const;
    void Bind(plat::ui::TCustomEdit* control);
    void Unbind();
    void ClearButton();
    void Forget(plat::rtl::TComponent* component);
    void StoreText();
    bool CheckOnFocusChange() const;
    std::unique_ptr<Watcher, WatcherDeleter> watcher_;
};
