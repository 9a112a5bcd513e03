/*
 * Shows the progress of long work in one box at a time and lets the work poll for Cancel. The
 * first box shown is kept in g_onScreen; a box shown while that one is up opens no window but
 * becomes its stage, forwarding range, position and texts to it and copying its Cancelled flag.
 * While on the screen, the box holds ToolsetGlobals.OwnerWindow and keeps the other windows
 * disabled, and both are undone on hiding or destruction. Two separate throttles limit painting
 * and message passes. ProgressReport picks between an own box and the one already showing.
 */
#include "services/dlgprogress.h"

#include <algorithm>
#include <cmath>

#include "plat/rtl/sysutils.h"
#include "plat/sys/clock.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;

namespace {

const LocalizationEntry kProgressTable[] = {
    {0, 0, 0},
    {7791, -1, -1},   // the program's title: the form, the task label, the bars
    {10338, -1, -1},  // the status label
    {67, -1, -1},     // Cancel
};

// The box on the screen; a box shown meanwhile becomes its stage.
TdlgProgress* g_onScreen = nullptr;

TPanel* MakeBand(TdlgProgress* form, const char* name) {
    auto* panel = New<TPanel>(form, form, name);
    panel->SetAlign(alTop);
    panel->SetBevelOuter(bvNone);
    panel->SetTag(-1);
    return panel;
}

}  // namespace

TdlgProgress::TdlgProgress(plat::rtl::TComponent* owner, bool showTaskPanel) : TForm(owner) {
    SetName("dlgProgress");
    SetCaption(u"Progress");
    SetTag(1);
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poMainFormCenter);
    SetClientWidth(360);
    pTask = MakeBand(this, "pTask");
    lTask = New<TLabel>(this, pTask, "lTask");
    lTask->SetTag(1);
    pbTask = New<TProgressBar>(this, pTask, "pbTask");
    pProgress = MakeBand(this, "pProgress");
    lProgress = New<TLabel>(this, pProgress, "lProgress");
    lProgress->SetTag(2);
    pbTotalProgress = New<TProgressBar>(this, pProgress, "pbTotalProgress");
    pButtons = MakeBand(this, "pButtons");
    pButtons->SetAlign(alBottom);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](plat::rtl::TObject* s) { bCancelClick(s); };
    OnShow = [this](plat::rtl::TObject* s) { FormShow(s); };
    OnHide = [this](plat::rtl::TObject* s) { FormHide(s); };
    OnDeactivate = [this](plat::rtl::TObject* s) { FormDeactivate(s); };

    Cancelled = false;
    // Taken again in FormShow, since the owner may change between creation and showing.
    SavedOwnerWindow = ToolsetGlobals.OwnerWindow;
    pButtons->Hide();
    LocalizeControls(this, kProgressTable);
    if (!showTaskPanel) pTask->Hide();
    TaskCount = 1;
    CurrentTask = 1;
    // Comes after the bands have been hidden or left visible, because the height is summed from
    // the visible ones.
    FitToBands();
}

// Repeats the steps of BeforeDestruction without harm: the owner role is checked, busy_ is already
// cleared and host_ is already null.
TdlgProgress::~TdlgProgress() {
    // Also when deleted without Free (and its BeforeDestruction).
    GiveBackOwnerWindow();
    EndStage();
    if (g_onScreen == this) g_onScreen = nullptr;
}

void TdlgProgress::BeforeDestruction() {
    // Destroyed while shown: hiding gives the owner role and the input back.
    TForm::BeforeDestruction();
    GiveBackOwnerWindow();
    EndStage();
    if (g_onScreen == this) g_onScreen = nullptr;
}

void TdlgProgress::SetVisible(bool visible) {
    // A stage returns before TForm::SetVisible, so no window appears, FormShow does not run, and
    // the owner role and the disabled windows stay with the host.
    if (visible && !Visible() && !StageOf() && OnScreen() != nullptr && g_onScreen != this) {
        // A second window would fight the first for the activation and disable its Cancel.
        host_ = g_onScreen;
        // Copied before the stage writes anything of its own, so that EndStage can restore the
        // host's line and bar.
        hostTask_ = host_->CurrentTaskLine();
        Cancelled = host_->Cancelled;
        return;
    }
    if (!visible && StageOf()) {
        EndStage();
        return;
    }
    TForm::SetVisible(visible);
    // The place is taken when it is empty or its holder is no longer showing; a box that is
    // showing is not displaced.
    if (Visible() && (g_onScreen == nullptr || !g_onScreen->Showing())) g_onScreen = this;
    if (!Visible() && g_onScreen == this) g_onScreen = nullptr;
}

TdlgProgress* TdlgProgress::StageOf() {
    // The box on the screen may have gone first.
    if (host_ != nullptr && host_ != g_onScreen) host_ = nullptr;
    return host_;
}

TdlgProgress* TdlgProgress::OnScreen() { return g_onScreen != nullptr && g_onScreen->Showing() ? g_onScreen : nullptr; }

TdlgProgress::TaskLine TdlgProgress::CurrentTaskLine() const {
    return {lTask->Caption(), lProgress->Caption(), pbTask->Min(), pbTask->Max(), pbTask->Position()};
}

// The range goes before the position, which SetTaskPosition measures against the current range.
void TdlgProgress::GiveBack(const TaskLine& line) {
    lTask->SetCaption(line.text);
    lProgress->SetCaption(line.status);
    SetTaskRange(line.min, line.max);
    SetTaskPosition(line.position);
}

// The host is fetched through StageOf, which drops one that has left the screen. Clearing host_
// before giving back makes a second call do nothing.
void TdlgProgress::EndStage() {
    TdlgProgress* host = StageOf();
    host_ = nullptr;
    if (host != nullptr) host->GiveBack(hostTask_);
}

// Copies in one direction and never clears the flag: a stage that has heard Cancel stays cancelled
// even if its host goes away.
void TdlgProgress::HearHostCancel() {
    if (TdlgProgress* host = StageOf(); host != nullptr && host->Cancelled) Cancelled = true;
}

void TdlgProgress::GiveBackOwnerWindow() {
    // Only while the role is still ours: a later owner is not overwritten.
    if (ToolsetGlobals.OwnerWindow == this) ToolsetGlobals.OwnerWindow = SavedOwnerWindow;
    // The flag pairs each DisableTaskWindows in FormShow with one EnableTaskWindows, however often
    // hiding and destruction both come here.
    if (busy_) {
        busy_ = false;
        if (Application) Application->EnableTaskWindows();
    }
}

void TdlgProgress::ShowCancel(bool show) {
    pButtons->SetVisible(show);
    FitToBands();
}

void TdlgProgress::FitToBands() {
    int height = 0;
    for (const TPanel* band : {pTask, pProgress, pButtons})
        if (band->Visible()) height += band->Height();
    SetClientHeight(height);
}

void TdlgProgress::SetTaskRange(int min, int max) {
    // A range of its own would paint the bar at once, twice, at every task of a quick pass.
    pbTask->SetPaintAtOnce(false);
    pbTask->SetMin(min);
    pbTask->SetMax(max);
    if (TdlgProgress* host = StageOf()) host->SetTaskRange(min, max);
}

void TdlgProgress::SetTaskPosition(int position) {
    // The clamped value serves just the throttle: in a range of 0 to 100, position 150 counts as
    // 100 and so as full. The inner max keeps the upper bound from falling below the lower, which
    // std::clamp does not allow.
    const int clamped = std::clamp(position, pbTask->Min(), std::max(pbTask->Min(), pbTask->Max()));
    const bool paint = barPaint_.Due(plat::sys::GetTickCount(), clamped, pbTask->Max());
    pbTask->SetPaintAtOnce(paint);
    pbTotalProgress->SetPaintAtOnce(paint);
    pbTask->SetPosition(position);
    UpdateTotal();
    if (TdlgProgress* host = StageOf()) {
        host->SetTaskPosition(position);
        // Lets work that reports positions without calling Refresh still notice the host's Cancel.
        HearHostCancel();
    }
}

void TdlgProgress::StepTask() { SetTaskPosition(pbTask->Position() + 1); }

// Each task is worth 100 units. With 4 tasks, the third current and its bar at 25 in a range of 0
// to 50, the maximum is 400 and the position 200 + 50 = 250. The maximum is set first because the
// finished share is clamped to it.
void TdlgProgress::UpdateTotal() {
    pbTotalProgress->SetMax(TaskCount * 100);
    // The finished tasks' share (held within the bar's range), then the current task's: set once,
    // so that the bar does not fall back to the task's start and repaint twice at every step.
    const int finished = std::clamp(CurrentTask * 100 - 100, pbTotalProgress->Min(),
                                    std::max(pbTotalProgress->Min(), pbTotalProgress->Max()));
    int range = pbTask->Max() - pbTask->Min();
    // An empty range counts as no progress, which avoids a division by zero.
    double fraction = range == 0 ? 0.0 : double(pbTask->Position() - pbTask->Min()) / double(range);
    pbTotalProgress->SetPosition(finished + static_cast<int>(std::trunc(fraction * 100.0)));
}

void TdlgProgress::SetTaskText(const CExoString& text) {
    lTask->SetCaption(plat::rtl::ToUString(text.Text() ? text.Text() : ""));
    if (TdlgProgress* host = StageOf()) host->SetTaskText(text);
}

void TdlgProgress::SetStatusText(const CExoString& text) {
    lProgress->SetCaption(plat::rtl::ToUString(text.Text() ? text.Text() : ""));
    if (TdlgProgress* host = StageOf()) host->SetStatusText(text);
}

void TdlgProgress::SetTitle(const CExoString& text) {
    CExoString title = FormatTlkString(7791);
    std::string caption = std::string(title.Text() ? title.Text() : "") + ": " + (text.Text() ? text.Text() : "");
    SetCaption(plat::rtl::ToUString(caption));
}

// After a run at tick 1000, a call at 1020 is refused and one at 1030 passes. A bar that has just
// become full passes early, once. A refused call leaves full as it was, so quick tasks that fill
// the bar in turn do not each force a run. The unsigned difference stays right when the tick count
// wraps: from 0xFFFFFFF0 to 0x10 is 32.
bool TdlgProgress::Throttle::Due(uint32_t now, int at, int max) {
    const bool newlyFull = at >= max && !full;
    if (ran && !newlyFull && now - tick < RefreshIntervalMs) return false;
    ran = true;
    tick = now;
    full = at >= max;
    return true;
}

bool TdlgProgress::Refresh() {
    if (TdlgProgress* host = StageOf()) {
        // The host's throttle decides, so a stage and its host share one message rate.
        // HearHostCancel then looks the host up afresh, as it may have left the screen while the
        // messages ran.
        const bool ran = host->Refresh();
        HearHostCancel();
        return ran;
    }
    if (!refresh_.Due(plat::sys::GetTickCount(), pbTask->Position(), pbTask->Max())) return false;
    if (Application) Application->ProcessMessages();
    return true;
}

void TdlgProgress::FormShow(plat::rtl::TObject*) {
    // Makes the first Refresh and the first bar paint after showing go through at once, whatever
    // the tick count.
    refresh_.ran = false;
    barPaint_.ran = false;
    SavedOwnerWindow = ToolsetGlobals.OwnerWindow;
    ToolsetGlobals.OwnerWindow = this;
    Cancelled = false;
    bCancel->SetEnabled(true);
    // The other windows take no input while the operation pumps messages.
    if (!busy_ && Application) {
        busy_ = true;
        Application->DisableTaskWindows(this);
    }
}

void TdlgProgress::FormHide(plat::rtl::TObject*) { GiveBackOwnerWindow(); }

void TdlgProgress::FormDeactivate(plat::rtl::TObject*) {
    if (!Visible() || !Application) return;
    // Posted rather than done inside the deactivation. Visible is tested again when it runs, since
    // the box may have been hidden in between.
    Application->Post([this] {
        if (Visible()) BringToFront();
    }, this);
}

// Stops nothing itself: the work has to poll Cancelled. The button stays disabled until the next
// FormShow, so one showing takes one click.
void TdlgProgress::bCancelClick(plat::rtl::TObject*) {
    bCancel->SetEnabled(false);
    Cancelled = true;
}

// own_ is worked out from box_, so box_ must stay declared before it in the class.
ProgressReport::ProgressReport(plat::rtl::TComponent* owner, bool showTaskPanel, int taskCount)
    : box_(TdlgProgress::OnScreen()), own_(box_ == nullptr) {
    if (own_) {
        box_ = new TdlgProgress(owner, showTaskPanel);
        box_->TaskCount = taskCount;
        box_->CurrentTask = 1;
    } else {
        line_ = box_->CurrentTaskLine();
    }
}

// An own box is freed with the report. A borrowed one is compared by address with the box now
// showing before it is touched, and gets its saved line back.
ProgressReport::~ProgressReport() {
    if (own_)
        box_->Free();
    else if (TdlgProgress::OnScreen() == box_)  // the box on the screen may have gone first
        box_->GiveBack(line_);
}

void ProgressReport::Show(const CExoString& title) {
    if (!own_) return;
    box_->SetTitle(title);
    box_->Show();
}

// Tasks count from 1: task 1 has a finished share of 0, task 3 one of 200. In a stage the call
// does nothing, leaving the host's count alone.
void ProgressReport::StartTask(int task) {
    if (!own_) return;
    box_->CurrentTask = task;
    box_->UpdateTotal();
}
