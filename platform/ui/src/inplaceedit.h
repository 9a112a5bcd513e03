// Private to the layer: the single-line editor that tree views, list views and
// grids show over the text being edited.
#pragma once
#include <QPointer>
#include <functional>

#include "editmask.h"
#include "plat/ui/controls.h"
#include "plat/ui/extctrls.h"

class QLineEdit;

namespace plat::ui {

class InplaceEditorEvents;

// The text, caret and selection live here; the Qt line edit, a child of the
// owner's widget, only shows them. The editor's keys go through the owner's
// keyboard path (shortcuts, dialog keys, the form's preview, the owner's
// OnKeyDown/OnKeyPress), whose default handling comes back to KeyDown and
// KeyPress here. With a mask the text always holds every position: typing
// overwrites input positions and steps over literals.
class InplaceEditor {
public:
    explicit InplaceEditor(TWinControl* owner);
    ~InplaceEditor();
    InplaceEditor(const InplaceEditor&) = delete;
    InplaceEditor& operator=(const InplaceEditor&) = delete;

    bool Active() const { return active_; }
    // Shows the editor over `rect` (client coordinates of the owner) with
    // `text` formatted by `mask`, all selected, and gives it the input focus.
    void Open(const TRect& rect, const UString& text, const UString& mask = {});
    // Hides it; the input focus goes back to the owner's widget while the
    // owner keeps the focus.
    void Close();
    void Place(const TRect& rect);
    // Client rectangle over the owner (empty while closed).
    TRect Bounds() const { return active_ ? bounds_ : TRect{}; }

    // The text as shown (literals and blanks included) and as kept.
    const UString& EditText() const { return text_; }
    UString Text() const { return mask_.Saved(text_); }
    // Replaces the whole text (formatted by the mask), caret at the end; no OnChange.
    void SetText(const UString& text);
    void SelectAll();

    // Caret keys and Delete; true when the key was used.
    bool KeyDown(uint16_t key, TShiftState shift);
    // A typed character or backspace; true when it was used, refused or not.
    // OnChange runs last: it may free the owner.
    bool KeyPress(char16_t ch);
    // After each change of the text by the user.
    std::function<void()> OnChange;

    QLineEdit* Widget() const { return line_.data(); }

private:
    friend class InplaceEditorEvents;
    // Removes [start, start + length) (blanks it with a mask); the caret goes to start.
    void Erase(size_t start, size_t length);
    void Changed(const UString& before);
    void Sync();

    TWinControl* owner_;  // not owned; it owns this
    QPointer<QLineEdit> line_;
    QPointer<InplaceEditorEvents> events_;  // child of the line edit
    ParsedEditMask mask_;
    UString text_;
    size_t selStart_ = 0, selLength_ = 0;
    TRect bounds_;
    bool active_ = false;
};

// The keys of a tree's or list view's open editor: Enter commits, Escape
// cancels, Tab commits and moves the focus on; other keys edit. `end(cancel)`
// closes the edit and may free the owner. The key is always taken.
void EditorKeyDown(InplaceEditor& editor, TWinControl* owner, uint16_t& key, TShiftState shift,
                   const std::function<void(bool cancel)>& end);

// A click on the already selected entry of a tree or list view opens its
// editor after this pause, so the first click of a double-click never does;
// a double-click, a drag, a key or another press cancels it.
constexpr uint32_t kClickEditDelay = 500;

// Arms that pause for `entry`: `timer` is made on first use, owned by `owner`;
// when it runs out, `open` gets the entry that is still armed (or null).
template <class T>
void ArmClickEdit(rtl::TComponent* owner, TTimer*& timer, T*& armed, T* entry, std::function<void(T*)> open) {
    if (!timer) {
        timer = new TTimer(owner);
        timer->SetInterval(kClickEditDelay);
        timer->OnTimer = [&timer, &armed, open](rtl::TObject*) {
            T* target = armed;
            armed = nullptr;
            timer->SetEnabled(false);
            open(target);
        };
    }
    armed = entry;
    timer->SetEnabled(true);
}

template <class T> void CancelClickEdit(TTimer* timer, T*& armed) {
    armed = nullptr;
    if (timer) timer->SetEnabled(false);
}

// Types `text` into the owner's open editor through the owner's keyboard path
// (an empty text clears it with Delete), then presses Enter. Stops early when
// the owner goes or `editing` turns false.
void TypeAndEnter(TWinControl* owner, const UString& text, const std::function<bool()>& editing);

}  // namespace plat::ui
