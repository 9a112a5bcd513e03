#include "sedit/seditcompletionlist.h"

#include <algorithm>

#include "plat/sys/codepage.h"
#include "sedit/sedit.h"

using namespace plat::ui;

TSEditCodeCompletionList::TSEditCodeCompletionList(plat::rtl::TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    SetBorderWidth(1);
    SetFormStyle(fsStayOnTop);
    SetColor(clWindowText);
    SetClientWidth(kClientWidth);
    OnDeactivate = [this](plat::rtl::TObject* sender) { FormDeactivate(sender); };

    lbCompletionCandidates = New<TListBox>(this, this, "lbCompletionCandidates");
    lbCompletionCandidates->SetAlign(alClient);
    // The popup's own border frames the list: every pixel inside goes to the rows.
    lbCompletionCandidates->SetBorderStyle(bsNone);
    lbCompletionCandidates->OnClick = [this](plat::rtl::TObject* sender) { lbCompletionCandidatesClick(sender); };
    lbCompletionCandidates->OnKeyDown = [this](plat::rtl::TObject* sender, uint16_t& key, TShiftState shift) {
        lbCompletionCandidatesKeyDown(sender, key, shift);
    };
    lbCompletionCandidates->OnMouseDown = [this](plat::rtl::TObject* sender, TMouseButton button, TShiftState shift,
                                                 int x, int y) {
        lbCompletionCandidatesMouseDown(sender, button, shift, x, y);
    };
    lbCompletionCandidates->OnMouseUp = [this](plat::rtl::TObject* sender, TMouseButton button, TShiftState shift,
                                               int x, int y) {
        lbCompletionCandidatesMouseUp(sender, button, shift, x, y);
    };
    // A typed character goes on with the word at the target's caret and moves to the closest entry.
    lbCompletionCandidates->OnKeyPress = [this](plat::rtl::TObject*, char16_t& key) {
        if (key < u' ' || key == 127 || !target_ || target_->ReadOnly) return;
        target_->EditInsertCharacter(key);
        key = 0;
        target_->ScrollToCaret();
        target_->UpdateCaretPosition();
        target_->Invalidate();
        SetInitialSelection();
    };
    // The list is the popup's only control: losing the focus from it is losing it from the popup.
    lbCompletionCandidates->OnExit = [this](plat::rtl::TObject*) { HideList(); };
    // Sized before its first placement, so the screen edges are checked with the real height.
    SetFormHeight();
}

TSEditCodeCompletionList::~TSEditCodeCompletionList() { SetTarget(nullptr); }

void TSEditCodeCompletionList::SetTarget(TSEdit* target) {
    if (target == target_) return;
    if (target_) target_->RemoveFreeNotification(this);
    target_ = target;
    if (target_) target_->FreeNotification(this);
}

void TSEditCodeCompletionList::Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) {
    TForm::Notification(component, operation);
    if (operation == plat::rtl::opRemove && component == target_) target_ = nullptr;
}

void TSEditCodeCompletionList::SetItems(const plat::rtl::TStrings* items) {
    plat::rtl::TStrings& list = lbCompletionCandidates->Items();
    if (items == &list) {
        lbCompletionCandidates->SetSorted(true);
        return;
    }
    // Copied in order, then sorted once: the same stable order as adding each
    // name to a sorted list, without a search per name.
    lbCompletionCandidates->SetSorted(false);
    list.BeginUpdate();
    list.Clear();
    if (items) list.AddStrings(*items);
    list.EndUpdate();
    lbCompletionCandidates->SetSorted(true);
}

void TSEditCodeCompletionList::SetFormHeight() {
    SetClientHeight(lbCompletionCandidates->ItemHeight() * visibleItems_ + 2 * BorderWidth());
}

void TSEditCodeCompletionList::Display() {
    if (!target_ || !target_->Showing() || !Screen) return;
    const TSEditPoint caret = target_->GetCaretXY();
    const TSEditPoint pixels = target_->GetXYPixelsFromCaret(caret.X, caret.Y);
    SetFormHeight();
    const TPoint at = target_->ClientToScreen({pixels.X, pixels.Y});
    int left = at.X, top = at.Y;
    if (top + Height() > Screen->Height()) top = Screen->Height() - Height();
    if (left + Width() > Screen->Width()) left = Screen->Width() - Width();
    // A control partly off the top or left of the screen keeps the popup on it too.
    left = std::max(left, 0);
    top = std::max(top, 0);
    SetBounds(left, top, Width(), Height());
    SetInitialSelection();
    // A press whose release never came (the popup hid under it) does not count.
    mousePressed_ = false;
    Show();
    if (lbCompletionCandidates->CanFocus()) lbCompletionCandidates->SetFocus();
}

void TSEditCodeCompletionList::SetInitialSelection() {
    if (!target_) return;
    word_ = CompletionWordAtCaret(*target_);
    lbCompletionCandidates->SetItemIndex(FindClosestMatch(word_.Text, &lbCompletionCandidates->Items()));
}

void TSEditCodeCompletionList::ExecuteCompletion() {
    const int index = lbCompletionCandidates->ItemIndex();
    if (target_ && !target_->ReadOnly && index >= 0 && index < lbCompletionCandidates->Items().Count()) {
        std::string text = plat::sys::Utf16ToAnsi(lbCompletionCandidates->Items().Get(index));
        if (OnCodeCompletion) OnCodeCompletion(text);
        // The handler may have freed the control.
        if (target_) ReplaceWordAtCaret(text);
    }
    HideList();
}

void TSEditCodeCompletionList::ReplaceWordAtCaret(const std::string& text) {
    if (!target_) return;
    // The word as it stands now: the text may have changed since the list was shown.
    word_ = CompletionWordAtCaret(*target_);
    ::ReplaceWordAtCaret(*target_, word_, plat::sys::AnsiToUtf16(text));
    target_->ScrollToCaret();
    target_->UpdateCaretPosition();
    target_->Invalidate();
}

void TSEditCodeCompletionList::HideList() {
    mousePressed_ = false;
    if (!Visible()) return;
    Hide();
    // Typing goes on in the control completed into.
    if (target_ && target_->Showing())
        if (TCustomForm* form = target_->ParentForm()) form->BringToFront();
}

void TSEditCodeCompletionList::WndProc(TMessage& message) {
    if (message.Msg == WM_KILLFOCUS) HideList();
    TForm::WndProc(message);
}

void TSEditCodeCompletionList::FormDeactivate(plat::rtl::TObject*) { HideList(); }

void TSEditCodeCompletionList::lbCompletionCandidatesClick(plat::rtl::TObject*) {
    // Keys move the selection too; only a click completes.
    if (mousePressed_) ExecuteCompletion();
}

void TSEditCodeCompletionList::lbCompletionCandidatesKeyDown(plat::rtl::TObject*, uint16_t& key, TShiftState) {
    switch (key) {
        case VK_RETURN:
            key = 0;
            ExecuteCompletion();
            break;
        case VK_ESCAPE:
            key = 0;
            HideList();
            break;
        case VK_BACK:
            key = 0;
            if (!target_ || target_->ReadOnly) break;
            target_->EditBackSpace();
            target_->ScrollToCaret();
            target_->UpdateCaretPosition();
            target_->Invalidate();
            SetInitialSelection();
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is the rows the popup shows, less the one kept in view.
            const int count = lbCompletionCandidates->Count();
            if (count == 0) break;
            const int step = std::max(visibleItems_ - 1, 1) * (key == VK_NEXT ? 1 : -1);
            const int from = std::max(lbCompletionCandidates->ItemIndex(), 0);
            lbCompletionCandidates->SetItemIndex(std::clamp(from + step, 0, count - 1));
            key = 0;
            break;
        }
        default:
            break;  // the list box moves its selection
    }
}

void TSEditCodeCompletionList::lbCompletionCandidatesMouseDown(plat::rtl::TObject*, TMouseButton, TShiftState, int,
                                                               int) {
    mousePressed_ = true;
}

void TSEditCodeCompletionList::lbCompletionCandidatesMouseUp(plat::rtl::TObject*, TMouseButton, TShiftState, int,
                                                             int) {
    mousePressed_ = false;
}
