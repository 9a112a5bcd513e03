// The modeless progress dialog of long operations: task and total bars, two
// text lines and an optional Cancel whose flag the operation polls. One box at a time is on the
// screen: a box shown while another is (the palette save within a module build) becomes a stage
// of that one, whose task line and bar show its work and whose Cancel it hears.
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

    // Shows the box, or makes it a stage of the box on the screen; hiding ends the stage and
    // gives that box its own task line and bar back.
    void SetVisible(bool visible) override;
    // The box on the screen whose stage this is; none while it shows itself or is hidden.
    TdlgProgress* StageOf();

    void ShowCancel(bool show);
    void SetTaskRange(int min, int max);
    // The bars take the new position at once; they paint it at once only when their paint is
    // due by the same rule as Refresh (kept apart from it), otherwise at the next message pass.
    void SetTaskPosition(int position);
    void StepTask();
    void UpdateTotal();
    void SetTaskText(const CExoString& text);
    void SetStatusText(const CExoString& text);
    // "<program title>: text".
    void SetTitle(const CExoString& text);
    // Lets pending window messages run, so that the dialog repaints and Cancel is heard: the first
    // call after the dialog is shown, the call that finds the task bar newly full, and otherwise
    // at most one call per RefreshIntervalMs of the tick count. A pass of many short steps calls
    // it at every step and spends its time on the work rather than on painting. True when the
    // messages ran.
    bool Refresh();
    static constexpr uint32_t RefreshIntervalMs = 30;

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
    void EndStage();
    // Cancel of the box on the screen reaches its stage.
    void HearHostCancel();
    // The form is as high as the bands it shows.
    void FitToBands();
    bool busy_ = false;
    // While a stage: the box on the screen, and its task line and bar as the stage found them.
    TdlgProgress* host_ = nullptr;  // not owned
    struct HostTask {
        plat::rtl::UString text, status;
        int min = 0, max = 0, position = 0;
    } hostTask_;
    // When a paint or a message pass last ran and the task position it showed.
    struct Throttle {
        bool ran = false;  // since shown
        uint32_t tick = 0;
        int position = 0;
        bool Due(uint32_t now, int at, int max);
    };
    Throttle refresh_, barPaint_;
};
