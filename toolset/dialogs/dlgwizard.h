// The base of every multi-page wizard: one page shown at a time, Back, Next and Finish with
// per-page callbacks, skip tests, one-shot forward and back jumps and done flags.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

// Every callback may be empty.
using TWizardAction = std::function<void()>;
using TWizardTest = std::function<bool()>;
// What a page still needs before the wizard can go on, as the designer is told it.
using TWizardMissing = std::function<std::string()>;

struct TWizardPage {
    plat::ui::TTabSheet* Sheet = nullptr;  // a sheet of pcSteps; not owned here
    bool Done = false;                     // Next was accepted on this page
    TWizardAction OnEnter;                 // after the page has been shown
    TWizardTest OnNext;                    // false keeps the page
    TWizardTest OnBack;                    // false keeps the page
    TWizardTest CanNext;
    TWizardTest CanFinish;
    TWizardTest Skip;                      // true passes over the page in either direction
    TWizardMissing Missing;                // what Return on the incomplete page says; a general line when empty
};

// Rows 2 to 6 of every wizard's localisation table, selected by the Tags of bBack, bNext,
// bFinish, bCancel and bHelp; row 1 (the form's Tag) holds the wizard's caption.
extern const LocalizationEntry kWizardButtonRows[5];

// Puts the keyboard on the first control of a wizard's page that takes it, the text it proposes
// selected (typing replaces it, as a tab into it does); false when the page has none.
bool FocusFirstOnPage(const plat::ui::TWinControl* page);

class TdlgWizard : public plat::ui::TForm {
    PLAT_CLASS(TdlgWizard, plat::ui::TForm)
public:
    // A concrete wizard localises itself (its Localize is out of reach from here) and then
    // calls SetPageCount, which registers and shows the pages.
    explicit TdlgWizard(plat::rtl::TComponent* owner);
    ~TdlgWizard() override;

    virtual void Localize() {}

    void SetPageCount(int count);
    // Ignored unless 0 <= index < PageCount; empties the page's skip test.
    void SetPage(int index, plat::ui::TTabSheet* sheet, TWizardAction onEnter, TWizardTest onNext, TWizardTest onBack,
                 TWizardTest canNext, TWizardTest canFinish);
    void SetSkipTest(int index, TWizardTest skip);
    // What Return tells the designer on the page while neither Next nor Finish is available.
    void SetMissingText(int index, TWizardMissing missing);
    void SetOnFinish(TWizardTest onFinish) { OnFinish = std::move(onFinish); }
    // One-shot targets of the next forward and backward move. A forward target at or past the
    // page count finishes; a target that names no page is dropped and the move walks as usual.
    void SetNextJump(int index);
    void SetBackJump(int index);
    int GetCurrentPage() const { return CurrentPage; }
    int GetPageCount() const { return PageCount; }
    bool CanPageGoNext(int index) const;
    bool IsPageDone(int index) const;
    void SetPageDone(int index, bool done);

    void ShowPage(int index);
    void NextPage();
    void PreviousPage();
    // Re-evaluates Next and Finish; call it whenever a control a CanNext or CanFinish reads changes.
    void UpdateNextButton();
    void UpdateFinishButton();

    void bBackClick(plat::rtl::TObject* sender);
    void bNextClick(plat::rtl::TObject* sender);
    void bFinishClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void FormShow(plat::rtl::TObject* sender);
    void FormKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);

    plat::ui::TPageControl* pcSteps;
    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bBack, *bNext, *bFinish, *bCancel, *bHelp;
    plat::ui::TBevel* bvDivider;

protected:
    // Once shown (whatever OnShow a concrete wizard installs), the keyboard is on the page.
    void DoShow() override;
    // A page of pcSteps with its tab hidden, for the pages a concrete wizard builds.
    plat::ui::TTabSheet* AddStepSheet(const char* name, int tag = -1);
    // Registers the pages with SetPage, and usually the finish callback.
    virtual void SetupPages() = 0;

private:
    bool ValidIndex(int index) const { return index >= 0 && index < PageCount; }
    // Puts the keyboard on the shown page's first control (unless the page took it itself),
    // else on the button that goes on: never on Cancel, where a typed space would close the wizard.
    void FocusPage();

    std::vector<TWizardPage> Pages;
    int PageCount = 0;
    int CurrentPage = 0;
    int FirstPage = 0;
    int LastPage = -1;
    // The shown page's callbacks, copied when it is shown; the moves use these copies.
    TWizardAction ShownOnEnter;
    TWizardTest ShownOnNext, ShownOnBack, ShownCanNext, ShownCanFinish;
    TWizardTest OnFinish;
    int NextJumpTarget = -1;
    bool NextJumpPending = false;
    int BackJumpTarget = -1;
    bool BackJumpPending = false;
};
