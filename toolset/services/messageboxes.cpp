/*
 * Runs modal boxes and a warning dialog while another window is hidden. The message box functions
 * differ in their owner and in the window they hide, and end in Box; the warning functions end in
 * WarningDialog. On both paths a HiddenWhileBoxed on the stack hides the window first, and its
 * destructor restores it once the user has answered. PreviewWindow is the shared state: it is read
 * when a box opens and again when it closes, because the message loop in between can change it.
 */
#include "services/messageboxes.h"

#include "services/krtdlgwarn.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"

using namespace plat::ui;

plat::ui::TCustomForm* PreviewWindow = nullptr;

namespace {

// Hides a window for the lifetime of a box and gives it back its visibility.
// The box runs a message loop that may destroy the window, so the window is
// watched and, for the preview, the pointer is read again afterwards.
class HiddenWhileBoxed : public plat::rtl::TComponent {
public:
    HiddenWhileBoxed(TCustomForm* window, bool isPreview) : TComponent(nullptr), window_(window), isPreview_(isPreview) {
        if (!window_) return;
        window_->FreeNotification(this);
        // The earlier state is kept rather than assumed visible: a second box opened over the
        // first finds the window hidden and must leave it hidden.
        wasVisible_ = window_->Visible();
        window_->SetVisible(false);
    }
    ~HiddenWhileBoxed() override {
        // A preview counts only while the global still names the window that was hidden.
        // Notification has already nulled window_ if the window died.
        TCustomForm* window = isPreview_ ? (PreviewWindow == window_ ? window_ : nullptr) : window_;
        if (window) {
            window->SetVisible(wasVisible_);
            window->RemoveFreeNotification(this);
        }
    }

protected:
    void Notification(TComponent* component, plat::rtl::TOperation operation) override {
        if (operation == plat::rtl::opRemove && component == window_) window_ = nullptr;
    }

private:
    TCustomForm* window_;  // not owned; cleared when it dies
    bool isPreview_;
    bool wasVisible_ = false;
};

UString Wide(const char* text) { return plat::rtl::ToUString(text ? text : ""); }

int Box(TWinControl* owner, const char* text, const char* caption, unsigned flags) {
    UString wideCaption = Wide(caption);
    // The caption goes as a pointer so that a null one stays distinct from an empty one; Wide
    // would turn both into "".
    return plat::ui::MessageBox(owner, Wide(text), caption ? &wideCaption : nullptr, flags);
}

TWinControl* ApplicationOwner() { return Application ? Application->MainForm() : nullptr; }

bool WarningDialog(const char* text, const char* caption, int32_t* keepWarning, bool askYesNo, TCustomForm* hide,
                   bool isPreview) {
    // Without an owner nothing else frees the dialog, hence the Free below. The inner block ends
    // first, so the hidden window is back before the dialog goes.
    auto* dialog = new TdlgWarning(nullptr);
    int result;
    {
        HiddenWhileBoxed hidden(hide, isPreview);
        dialog->SetCaption(Wide(caption));
        dialog->lWarning->SetCaption(Wide(text));
        // Grows with the label: one 40 high makes the dialog 26 taller.
        dialog->SetHeight(dialog->Height() + dialog->lWarning->Height() - 14);
        if (askYesNo) dialog->bOk->Hide();
        else {
            dialog->bYes->Hide();
            dialog->bNo->Hide();
        }
        result = dialog->ShowModal();
        // The check box belongs to the dialog, so it has to be read before Free.
        if (keepWarning) *keepWarning = dialog->xbNoDisplay->Checked() ? 0 : 1;
    }
    dialog->Free();
    return result != mrNo;
}

}  // namespace

int ShowAppMessageBoxHidePreview(const char* text, const char* caption, unsigned flags) {
    HiddenWhileBoxed hidden(PreviewWindow, true);
    return Box(ApplicationOwner(), text, caption, flags);
}

int ShowMessageBoxHidePreview(TWinControl* owner, const char* text, const char* caption, unsigned flags) {
    HiddenWhileBoxed hidden(PreviewWindow, true);
    return Box(owner, text, caption, flags);
}

int ShowAppMessageBox(const char* text, const char* caption, unsigned flags, TCustomForm* form) {
    HiddenWhileBoxed hidden(form, false);
    return Box(ApplicationOwner(), text, caption, flags);
}

int ShowMessageBox(TWinControl* owner, const char* text, const char* caption, unsigned flags, TCustomForm* form) {
    HiddenWhileBoxed hidden(form, false);
    return Box(owner, text, caption, flags);
}

bool ShowWarningDialogHidePreview(const char* text, const char* caption, int32_t* keepWarning, bool askYesNo) {
    return WarningDialog(text, caption, keepWarning, askYesNo, PreviewWindow, true);
}

bool ShowWarningDialog(const char* text, const char* caption, int32_t* keepWarning, bool askYesNo, TCustomForm* form) {
    return WarningDialog(text, caption, keepWarning, askYesNo, form, false);
}
