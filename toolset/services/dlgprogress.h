// The modeless progress dialog of long operations: task and total bars, two
// text lines and an optional Cancel whose flag the operation polls.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgProgress : public plat::ui::TForm {
    PLAT_CLASS(TdlgProgress, plat::ui::TForm)
public:
    TdlgProgress(plat::rtl::TComponent* owner, bool showTaskPanel);
    ~TdlgProgress() override;

    void ShowCancel(bool show);
    void SetTaskRange(int min, int max);
    void SetTaskPosition(int position);
    void StepTask();
    void UpdateTotal();
    void SetTaskText(const CExoString& text);
    void SetStatusText(const CExoString& text);
    // "<program title>: text".
    void SetTitle(const CExoString& text);

    void FormShow(plat::rtl::TObject* sender);
    void FormHide(plat::rtl::TObject* sender);
    void FormDeactivate(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pTask, *pProgress, *pButtons;
    plat::ui::TLabel *lTask, *lProgress;
    plat::ui::TProgressBar *pbTask, *pbTotalProgress;
    plat::ui::TButton* bCancel;

    int32_t TaskCount = 1;
    int32_t CurrentTask = 1;
    bool Cancelled = false;
    plat::ui::TWinControl* SavedOwnerWindow = nullptr;  // not owned

protected:
    void BeforeDestruction() override;

private:
    void GiveBackOwnerWindow();
    bool busy_ = false;
};
