// The modeless progress dialog of long operations: task and total bars, two
// text lines and an optional Cancel whose flag the operation polls. One box at a time is on the
// screen: a box shown while another is becomes a stage of that one, whose task line and bar show
// its work and whose Cancel it hears; work that may run within other work (the palette save
// within a module build) reports through a ProgressReport, which makes no box at all then.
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
    // The box on the screen, whose stage a box shown now becomes; none while no box shows.
    static TdlgProgress* OnScreen();

    // The task line and bar as they stand, kept while other work shows its own on them.
    struct TaskLine {
        plat::rtl::UString text, status;
        int min = 0, max = 0, position = 0;
    };
    TaskLine CurrentTaskLine() const;
    void GiveBack(const TaskLine& line);

    void ShowCancel(bool show);
    // The new range is painted with the next position (SetTaskPosition), not on its own.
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
    // call after the dialog is shown, the call that finds the task bar full when the last pass
    // did not (tasks that each fill the bar within one interval show it full once), and otherwise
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
    TaskLine hostTask_;
    // When a paint or a message pass last ran, and whether it showed the task bar full.
    struct Throttle {
        bool ran = false;  // since shown
        uint32_t tick = 0;
        bool full = false;
        bool Due(uint32_t now, int at, int max);
    };
    Throttle refresh_, barPaint_;
};

// The progress of one piece of long work. Within other work whose box is on the screen (the
// palette save within a module build) the piece reports to that box as a stage of it and makes
// no window of its own, not even a hidden one; alone, it makes its own box and frees it at its
// end. A stage gives the box on the screen its task line and bar back at its end.
class ProgressReport {
public:
    ProgressReport(plat::rtl::TComponent* owner, bool showTaskPanel, int taskCount);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    TdlgProgress& Box() { return *box_; }
    bool IsStage() const { return !own_; }
    // The piece's own box takes the title and shows; a stage keeps the title of the box it is in.
    void Show(const CExoString& title);
    // Task `task` of the piece's own count begins; a stage's tasks are counted by its box.
    void StartTask(int task);

private:
    TdlgProgress* box_;
    bool own_;
    TdlgProgress::TaskLine line_;
};
