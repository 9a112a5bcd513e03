/*
 * Runs a paged dialog whose pages are described by callbacks. SetPageCount resets the state and
 * calls the derived SetupPages, which registers pages through SetPage, and then ShowPage puts up
 * page 0. ShowPage copies the page's callbacks, sets the buttons, runs OnEnter and places the
 * focus. NextPage and PreviousPage ask those copies, then follow a pending jump or walk past
 * skipped pages, and end in ShowPage again. Registration belongs inside SetupPages, because each
 * SetPageCount wipes the page table.
 */
#include "dialogs/dlgwizard.h"

#include "dialogs/buttonstrip.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/helpwindow.h"
#include "services/messageboxes.h"

using namespace plat::ui;
using plat::rtl::TObject;

const LocalizationEntry kWizardButtonRows[5] = {
    {7729, 7733, 7733}, {7730, 7734, 7734}, {7731, 7732, 7732}, {67, 7207, 7208}, {5844, -1, -1},
};

namespace {

// An empty test counts as yes for Passes and as no for Asks, so a page without CanNext may go on
// and a page without Skip is not passed over.
bool Passes(const TWizardTest& test) { return !test || test(); }
bool Asks(const TWizardTest& test) { return test && test(); }

// The container itself counts as within; a null control gives false.
bool Within(const TControl* control, const TControl* container) {
    for (; control; control = control->Parent())
        if (control == container) return true;
    return false;
}

// The first control in the tab order below `container` that can take the keyboard.
TWinControl* FirstTabStop(const TWinControl* container) {
    for (TWinControl* c : container->TabList()) {
        // A hidden or disabled control rules out its whole subtree, as nothing inside it could
        // take the focus.
        if (!c->Visible() || !c->Enabled()) continue;
        // A childless control is taken at once. One with children offers its descendants first and
        // is taken itself only when none of them qualifies.
        if (c->TabStop() && c->CanFocus() && c->ControlCount() == 0) return c;
        if (TWinControl* inner = FirstTabStop(c)) return inner;
        if (c->TabStop() && c->CanFocus()) return c;
    }
    return nullptr;
}

}  // namespace

bool FocusFirstOnPage(const TWinControl* page) {
    TWinControl* first = page ? FirstTabStop(page) : nullptr;
    if (!first) return false;
    first->SetFocus();
    if (auto* edit = dynamic_cast<TCustomEdit*>(first)) edit->SelectAll();
    return true;
}

TdlgWizard::TdlgWizard(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgWizard");
    SetCaption(u"Wizard");
    SetTag(1);
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(520);
    SetClientHeight(380);

    pButtons = NewButtonStrip(this, "pButtons");
    bvDivider = New<TBevel>(this, pButtons, "bvDivider");
    bvDivider->SetTag(-1);
    bvDivider->SetShape(bsTopLine);
    bvDivider->SetAlign(alTop);
    bvDivider->SetHeight(2);
    bHelp = New<TButton>(this, pButtons, "bHelp");
    bHelp->SetTag(6);
    bHelp->SetCaption(u"&Help");
    bHelp->SetVisible(false);
    bBack = New<TButton>(this, pButtons, "bBack");
    bBack->SetTag(2);
    bBack->SetCaption(u"&Back");
    bBack->SetEnabled(false);
    bBack->OnClick = [this](TObject* s) { bBackClick(s); };
    bNext = New<TButton>(this, pButtons, "bNext");
    bNext->SetTag(3);
    bNext->SetCaption(u"&Next");
    bNext->SetDefault(true);
    bNext->OnClick = [this](TObject* s) { bNextClick(s); };
    bFinish = New<TButton>(this, pButtons, "bFinish");
    bFinish->SetTag(4);
    bFinish->SetCaption(u"&Finish");
    bFinish->SetEnabled(false);
    bFinish->OnClick = [this](TObject* s) { bFinishClick(s); };
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(5);
    bCancel->SetCaption(u"&Cancel");
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    pcSteps = New<TPageControl>(this, this, "pcSteps");
    pcSteps->SetTag(-1);
    pcSteps->SetAlign(alClient);

    OnShow = [this](TObject* s) { FormShow(s); };
    // Return on a page that cannot go on reaches the form: the default button is disabled.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); };
}

TdlgWizard::~TdlgWizard() = default;

plat::ui::TTabSheet* TdlgWizard::AddStepSheet(const char* name, int tag) {
    plat::ui::TTabSheet* sheet = New<plat::ui::TTabSheet>(this, pcSteps, name);
    sheet->SetPageControl(pcSteps);
    sheet->SetTag(tag);
    // With no tab to click, the user moves between steps through the buttons and their tests.
    sheet->SetTabVisible(false);
    return sheet;
}

void TdlgWizard::SetPageCount(int count) {
    // A negative count becomes 0, which makes LastPage -1: ValidIndex then refuses every index and
    // no page is shown. With 3 pages LastPage is 2.
    if (count < 0) count = 0;
    PageCount = count;
    FirstPage = 0;
    LastPage = count - 1;
    CurrentPage = 0;
    NextJumpTarget = -1;
    BackJumpTarget = -1;
    NextJumpPending = false;
    BackJumpPending = false;
    Pages.assign(static_cast<size_t>(count), TWizardPage{});
    // The copies from an earlier page set are dropped before SetupPages runs, so a button update
    // made during registration cannot call them. OnFinish is kept.
    ShownOnEnter = nullptr;
    ShownOnNext = ShownOnBack = ShownCanNext = ShownCanFinish = nullptr;
    SetupPages();
    if (count > 0) ShowPage(CurrentPage);
}

void TdlgWizard::SetPage(int index, TTabSheet* sheet, TWizardAction onEnter, TWizardTest onNext, TWizardTest onBack,
                         TWizardTest canNext, TWizardTest canFinish) {
    if (!ValidIndex(index)) return;
    TWizardPage& page = Pages[static_cast<size_t>(index)];
    page.Sheet = sheet;
    page.OnEnter = std::move(onEnter);
    page.OnNext = std::move(onNext);
    page.OnBack = std::move(onBack);
    page.CanNext = std::move(canNext);
    page.CanFinish = std::move(canFinish);
    // SetSkipTest therefore has to follow SetPage for the same index. Missing and Done are left as
    // they were, and the shown page keeps its old callback copies until ShowPage runs again.
    page.Skip = nullptr;
}

void TdlgWizard::SetSkipTest(int index, TWizardTest skip) {
    if (ValidIndex(index)) Pages[static_cast<size_t>(index)].Skip = std::move(skip);
}

void TdlgWizard::SetMissingText(int index, TWizardMissing missing) {
    if (ValidIndex(index)) Pages[static_cast<size_t>(index)].Missing = std::move(missing);
}

// May be called from within OnNext, since NextPage looks for a jump after that callback. If OnNext
// refuses, the jump stays pending for the next attempt.
void TdlgWizard::SetNextJump(int index) {
    NextJumpTarget = index;
    NextJumpPending = true;
}

void TdlgWizard::SetBackJump(int index) {
    BackJumpTarget = index;
    BackJumpPending = true;
}

// Asks the registered test of any page, not the copy held for the shown one.
bool TdlgWizard::CanPageGoNext(int index) const {
    return ValidIndex(index) && Passes(Pages[static_cast<size_t>(index)].CanNext);
}

bool TdlgWizard::IsPageDone(int index) const { return ValidIndex(index) && Pages[static_cast<size_t>(index)].Done; }

void TdlgWizard::SetPageDone(int index, bool done) {
    if (ValidIndex(index)) Pages[static_cast<size_t>(index)].Done = done;
}

void TdlgWizard::ShowPage(int index) {
    if (!ValidIndex(index)) return;
    CurrentPage = index;
    const TWizardPage& page = Pages[static_cast<size_t>(index)];
    // Sheets of pcSteps are switched by the page control; sheets hosted elsewhere are shown and
    // hidden one by one in the loop below.
    if (page.Sheet && page.Sheet->PageControl() == pcSteps) pcSteps->SetActivePage(page.Sheet);
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i].Sheet && Pages[i].Sheet->PageControl() != pcSteps) Pages[i].Sheet->SetVisible(static_cast<int>(i) == index);
    // The copies must be in place before UpdateNextButton, which reads them rather than the page
    // table.
    ShownOnEnter = page.OnEnter;
    ShownOnNext = page.OnNext;
    ShownCanNext = page.CanNext;
    ShownCanFinish = page.CanFinish;
    ShownOnBack = page.OnBack;
    UpdateNextButton();
    // The first-page test wins, so a one-page wizard leaves Next to UpdateNextButton.
    if (CurrentPage == FirstPage) {
        bBack->SetEnabled(false);
    } else {
        bBack->SetEnabled(true);
        if (CurrentPage == LastPage) {
            bNext->SetDefault(false);
            bNext->SetEnabled(false);
        }
    }
    // Runs after the buttons were set, so an OnEnter that changes what CanNext or CanFinish reads
    // has to call UpdateNextButton itself.
    if (ShownOnEnter) ShownOnEnter();
    FocusPage();
}

void TdlgWizard::DoShow() {
    TForm::DoShow();
    // FocusPage does nothing until the form is showing, so the focus for a page shown earlier is
    // placed here.
    FocusPage();
}

void TdlgWizard::FocusPage() {
    if (!Showing() || !ValidIndex(CurrentPage)) return;
    TTabSheet* sheet = Pages[static_cast<size_t>(CurrentPage)].Sheet;
    TWinControl* active = ActiveControl();
    if (sheet && active && Within(active, sheet) && active->CanFocus()) return;
    if (FocusFirstOnPage(sheet)) return;
    // At most one of the two is expected to be the default; Finish is tried first, and a button
    // that cannot take the focus is passed over.
    for (TButton* goOn : {bFinish, bNext})
        if (goOn->Default() && goOn->CanFocus()) {
            goOn->SetFocus();
            return;
        }
    if (bNext->CanFocus()) bNext->SetFocus();
}

void TdlgWizard::FormKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    // Only Return without Alt or Ctrl is handled, and only while both buttons are off; otherwise
    // the key goes its normal way.
    if (key != VK_RETURN || (shift & (ssAlt | ssCtrl)) || bNext->Enabled() || bFinish->Enabled()) return;
    // A control that wants Return for itself, such as a multi-line edit, keeps it.
    if (TWinControl* active = ActiveControl(); active && (active->WantedKeys() & (DLGC_WANTRETURN | DLGC_WANTALLKEYS)))
        return;
    key = 0;
    // Nothing goes on from here: the designer is told why rather than met with silence.
    std::string text;
    if (ValidIndex(CurrentPage))
        if (const TWizardMissing& missing = Pages[static_cast<size_t>(CurrentPage)].Missing) text = missing();
    const std::string caption = plat::rtl::ToAnsi(Caption());
    ShowMessageBox(this, text.empty() ? "This page is not complete yet: fill it in to go on." : text.c_str(),
                   caption.c_str(), MB_OK | MB_ICONINFORMATION, nullptr);
}

// A failing CanNext also turns Finish off without asking CanFinish. The default flags stay put in
// that case, so Return meets a disabled default button and reaches FormKeyDown.
void TdlgWizard::UpdateNextButton() {
    const bool next = Passes(ShownCanNext);
    bNext->SetEnabled(next);
    if (next) {
        bNext->SetDefault(true);
        UpdateFinishButton();
    } else {
        bFinish->SetEnabled(false);
    }
}

void TdlgWizard::UpdateFinishButton() {
    bool finish = false;
    // CanFinish, when given, decides on any page. Without it Finish is offered on the last page
    // alone, under that page's CanNext.
    if (ShownCanFinish) finish = ShownCanFinish();
    else if (CurrentPage == LastPage) finish = Passes(ShownCanNext);
    bFinish->SetEnabled(finish);
    // On the last page Finish takes over the default role from Next. On an earlier page with a
    // true CanFinish both are enabled and Return still means Next.
    if (finish && CurrentPage == LastPage) {
        bNext->SetEnabled(false);
        bNext->SetDefault(false);
        bFinish->SetDefault(true);
    } else {
        bFinish->SetDefault(false);
    }
}

void TdlgWizard::NextPage() {
    // Next stays off while OnNext runs, so a second press cannot start another move; a refusal
    // restores it through UpdateNextButton, a move through ShowPage.
    bNext->SetEnabled(false);
    if (ShownOnNext && !ShownOnNext()) {
        UpdateNextButton();
        return;
    }
    if (ValidIndex(CurrentPage)) Pages[static_cast<size_t>(CurrentPage)].Done = true;
    // Done is already set here, but the last page is left through Finish; a pending jump is not
    // consumed.
    if (CurrentPage == LastPage) return;
    if (NextJumpPending) {
        // Cleared before the target is used, so one jump serves one move even if it proves
        // invalid.
        NextJumpPending = false;
        const int target = NextJumpTarget;
        NextJumpTarget = -1;
        // A target before the first page names no page: the move walks on as if none were set.
        if (target >= PageCount) {
            bFinishClick(this);
            return;
        }
        if (target >= 0) {
            ShowPage(target);
            return;
        }
    }
    // From page 1 of 5, with page 2 asking to be skipped, this shows page 3.
    for (int i = CurrentPage + 1; i < PageCount; ++i) {
        if (Asks(Pages[static_cast<size_t>(i)].Skip)) continue;
        ShowPage(i);
        return;
    }
}

// Done flags are untouched by going back. A refusal by OnBack leaves a pending back jump in place.
void TdlgWizard::PreviousPage() {
    if (CurrentPage == FirstPage) return;
    if (ShownOnBack && !ShownOnBack()) return;
    if (BackJumpPending) {
        BackJumpPending = false;
        const int target = BackJumpTarget;
        BackJumpTarget = -1;
        if (ValidIndex(target)) {
            ShowPage(target);
            return;
        }
    }
    // If every earlier page asks to be skipped, the current page stays.
    for (int i = CurrentPage - 1; i >= 0; --i) {
        if (Asks(Pages[static_cast<size_t>(i)].Skip)) continue;
        ShowPage(i);
        return;
    }
}

void TdlgWizard::bBackClick(TObject*) { PreviousPage(); }

void TdlgWizard::bNextClick(TObject*) { NextPage(); }

void TdlgWizard::bFinishClick(TObject*) {
    // Finish may be pressed on an earlier page (through CanFinish): the last page's collection
    // step runs in every case, its answer unused.
    if (ValidIndex(LastPage) && Pages[static_cast<size_t>(LastPage)].OnNext) Pages[static_cast<size_t>(LastPage)].OnNext();
    // The dialog closes with mrOk only when OnFinish is set and returns true; otherwise it stays
    // open.
    if (OnFinish && OnFinish()) SetModalResult(mrOk);
}

void TdlgWizard::bCancelClick(TObject*) { SetModalResult(mrCancel); }

void TdlgWizard::FormShow(TObject*) { RecreateHelpWindow(); }
