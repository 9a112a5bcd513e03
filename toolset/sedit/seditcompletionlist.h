// TSEditCodeCompletionList: the borderless, stay-on-top popup that offers
// names for the word at the caret of a TSEdit. The owner fills it, binds it to
// the active control and shows it; the list preselects the closest entry, and
// Enter or a click replaces the word by the chosen one as one user edit.
// Owned by the form of the controls it serves, it takes input while that form
// runs modally.
#pragma once
#include <functional>
#include <string>

#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "sedit/seditcompletion.h"

class TSEdit;

class TSEditCodeCompletionList : public plat::ui::TForm {
    PLAT_CLASS(TSEditCodeCompletionList, plat::ui::TForm)
public:
    static constexpr int kClientWidth = 390;
    static constexpr int kDefaultVisibleItems = 16;

    explicit TSEditCodeCompletionList(plat::rtl::TComponent* owner);
    ~TSEditCodeCompletionList() override;

    // Not owned; forgotten when the control goes.
    void SetTarget(TSEdit* target);
    TSEdit* Target() const { return target_; }
    // A sorted copy of the names.
    void SetItems(const plat::rtl::TStrings* items);
    plat::rtl::TStrings& GetItems() { return lbCompletionCandidates->Items(); }

    // Places the popup at the target's caret, kept on the screen, preselects
    // the closest entry and shows it with the focus in the list.
    void Display();
    // Finds the word at the target's caret and selects the closest entry.
    void SetInitialSelection();
    // Replaces the word by the selected entry (after OnCodeCompletion) and hides.
    void ExecuteCompletion();
    // Replaces the word at the target's caret by 8-bit text as one user edit.
    void ReplaceWordAtCaret(const std::string& text);
    // Client height: item height x visible items + the border on both sides.
    void SetFormHeight();

    int VisibleItems() const { return visibleItems_; }
    void SetVisibleItems(int count) { visibleItems_ = count > 0 ? count : 1; }
    int WordStart() const { return word_.Start; }
    int WordEnd() const { return word_.End; }
    bool WordPresent() const { return word_.Present; }
    bool MousePressed() const { return mousePressed_; }

    // Called with the chosen text (ANSI) before it is inserted; may change it.
    std::function<void(std::string& text)> OnCodeCompletion;

    plat::ui::TListBox* lbCompletionCandidates = nullptr;  // owned as a component

protected:
    void WndProc(plat::ui::TMessage& message) override;
    void Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) override;

private:
    void HideList();
    void FormDeactivate(plat::rtl::TObject* sender);
    void lbCompletionCandidatesClick(plat::rtl::TObject* sender);
    void lbCompletionCandidatesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void lbCompletionCandidatesMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                         plat::ui::TShiftState shift, int x, int y);
    void lbCompletionCandidatesMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                       plat::ui::TShiftState shift, int x, int y);

    TSEdit* target_ = nullptr;  // not owned
    TSEditCompletionWord word_;
    int visibleItems_ = kDefaultVisibleItems;
    bool mousePressed_ = false;
};
