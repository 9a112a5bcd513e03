// The message queue, the wait cursor and the progress dialog.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/fakes.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/dlgprogress.h"
#include "services/messagequeue.h"
#include "services/toolsetglobals.h"

namespace {

using namespace plat::ui;

TEST(MessageQueueTest, StringListsAreTrimmedToTheirMaxLines) {
    struct Case { int32_t maxLines; const char* before; const char* posted; const char* after; };
    const Case cases[] = {
        {3, "a\r\nb", "c\r\nd\ne", "c\r\nd\r\ne\r\n"},
        {-1, "a", "b\rc", "a\r\nb\r\nc\r\n"},
        {0, "a", "b", ""},
        {2, "a", "", "a\r\n"},
    };
    for (const Case& c : cases) {
        plat::rtl::TStringList lines;
        lines.SetText(plat::rtl::ToUString(c.before));
        TMessageQueue queue;
        queue.AddStringList(nullptr, 1);  // ignored
        queue.AddStringList(&lines, c.maxLines);
        queue.Post(c.posted, false);
        EXPECT_EQ(lines.Text(), plat::rtl::ToUString(c.after)) << c.maxLines;
    }
}

class ProgressTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{67, "Cancel"}, {7791, "Toolset"}, {10338, "Status"}});
        main = new TForm(nullptr);
        main->SetCaption(u"Main");
        main->Show();
        ToolsetGlobals.OwnerWindow = main;
    }
    void TearDown() override {
        ToolsetGlobals.OwnerWindow = nullptr;
        main->Hide();
        main->Free();
        ServicesTest::TearDown();
    }
    // The build box's own task line in the stage tests, and the check that it came back.
    static void StartCompiling(TdlgProgress* build) {
        build->SetTaskText("Compiling scripts");
        build->SetTaskRange(0, 4);
        build->SetTaskPosition(3);
    }
    static void ExpectCompilingLine(TdlgProgress* build) {
        EXPECT_EQ(build->lTask->Caption(), u"Compiling scripts");
        EXPECT_EQ(build->pbTask->Max(), 4);
        EXPECT_EQ(build->pbTask->Position(), 3);
    }
    TForm* main = nullptr;
};

TEST_F(ProgressTest, MessageQueueReplacesControlTextsAndShowsABoxWhenAsked) {
    auto* edit = New<TEdit>(main, main, "eStatus");
    TMessageQueue queue;
    queue.AddControl(edit);
    plat::testkit::ModalScript script;
    script.Box(plat::testkit::Match::Exact(u"two\r\nlines"), plat::testkit::Match::Exact(u""), IDOK, MB_OK);
    queue.Post("two\r\nlines", true);
    EXPECT_EQ(edit->Text(), u"two\r\nlines");
}

TEST_F(ProgressTest, MousePointersNest) {
    Screen->SetCursor(crDefault);
    {
        TMousePtr wait(crHourGlass);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        {
            TMousePtr other(crHandPoint);
            EXPECT_EQ(Screen->Cursor(), crHandPoint);
        }
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(ProgressTest, TotalBarArithmeticAndTitle) {
    auto* dlg = new TdlgProgress(main, true);
    EXPECT_EQ(dlg->Caption(), u"Toolset");
    EXPECT_EQ(dlg->bCancel->Caption(), u"Cancel");
    dlg->TaskCount = 4;
    dlg->CurrentTask = 3;
    dlg->SetTaskRange(0, 10);
    dlg->SetTaskPosition(5);
    EXPECT_EQ(dlg->pbTotalProgress->Position(), 250);
    EXPECT_EQ(dlg->pbTotalProgress->Max(), 400);
    dlg->SetTaskRange(3, 3);
    dlg->UpdateTotal();
    EXPECT_EQ(dlg->pbTotalProgress->Position(), 200);  // empty range: the start of the task
    // The finished tasks' share stays within the bar before the current task's is added.
    dlg->SetTaskRange(0, 10);
    for (const auto& [task, expected] : {std::pair{0, 50}, std::pair{1, 50}, std::pair{4, 350}, std::pair{6, 400}}) {
        dlg->CurrentTask = task;
        dlg->SetTaskPosition(5);
        EXPECT_EQ(dlg->pbTotalProgress->Position(), expected) << "task " << task;
    }
    dlg->SetTitle("");
    EXPECT_EQ(dlg->Caption(), u"Toolset: ");
    dlg->Free();
}

TEST_F(ProgressTest, ShownDialogOwnsBoxesBlocksOtherWindowsAndCancelIsPolled) {
    auto* mainButton = New<TButton>(main, main, "bMain");
    auto* dlg = new TdlgProgress(main, false);
    dlg->ShowCancel(true);
    dlg->SetTaskRange(0, 5);
    dlg->Show();
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, dlg);
    EXPECT_FALSE(dlg->pTask->Visible());
    EXPECT_NONFATAL_FAILURE(driver.Click(mainButton), "does not take input");
    int steps = 0;
    for (int step = 0; step < 5 && !dlg->Cancelled; ++step) {
        dlg->StepTask();
        ++steps;
        if (step == 1) driver.Click(dlg->bCancel);  // the user presses Cancel while the work pumps
        driver.ProcessMessages();
    }
    EXPECT_EQ(steps, 2);
    driver.Screenshot(dlg, "cancelled");
    EXPECT_FALSE(dlg->bCancel->Enabled());
    dlg->Hide();
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, main);
    dlg->Show();  // showing again clears the flag and enables Cancel
    EXPECT_FALSE(dlg->Cancelled);
    EXPECT_TRUE(dlg->bCancel->Enabled());
    dlg->Free();  // destroyed while shown
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, main);
    driver.Click(mainButton);  // input is back
}

TEST_F(ProgressTest, ManyQuickStepsRepaintAtABoundedRateShowingTheFirstAndTheLast) {
    constexpr int kSteps = 1000;
    const int bound = kSteps / static_cast<int>(TdlgProgress::RefreshIntervalMs) + 2;
    // A thousand steps of 1 ms each, by a pass that refreshes at every step and by one that never
    // lets messages run: the first steps are painted, then one every interval, and the full bar.
    for (const bool pumping : {true, false}) {
        SCOPED_TRACE(pumping ? "refreshed at every step" : "never refreshed");
        auto* dlg = new TdlgProgress(main, true);
        dlg->SetTaskRange(0, kSteps);
        dlg->Show();
        driver.ProcessMessages();
        plat::testkit::PaintWatch watch(dlg->pbTask);
        std::vector<int> painted;  // the task position at each paint of its bar
        watch.OnPaint = [&] { painted.push_back(dlg->pbTask->Position()); };
        int refreshed = 0;
        for (int step = 1; step <= kSteps; ++step) {
            dlg->SetTaskPosition(step);
            if (pumping && dlg->Refresh()) ++refreshed;
            plat::testkit::Clock().Advance(1);
        }
        if (pumping) {
            EXPECT_GE(refreshed, bound - 2);
            EXPECT_LE(refreshed, bound);
        }
        ASSERT_FALSE(painted.empty());
        EXPECT_LE(static_cast<int>(painted.size()), bound);
        // (The bar leaves out paints that would not change a pixel, such as 1 of 1000 after 0.)
        EXPECT_LE(painted.front(), static_cast<int>(TdlgProgress::RefreshIntervalMs) + 1);
        EXPECT_EQ(painted.back(), kSteps);
        EXPECT_EQ(dlg->pbTotalProgress->Position(), 100);
        if (pumping) {
            // A full bar already shown is not refreshed again before the interval.
            EXPECT_FALSE(dlg->Refresh());
            // Shown again, the first refresh runs at once, however soon.
            dlg->Hide();
            dlg->SetTaskPosition(3);
            dlg->Show();
            EXPECT_TRUE(dlg->Refresh());
            EXPECT_EQ(painted.back(), 3);
            EXPECT_FALSE(dlg->Refresh());
        }
        dlg->Free();
    }
}

// Tasks that each fill the bar within one interval (a palette save's palettes of one or two
// entries) paint it full once, not twice a task; the last state still comes on the screen at the
// next message pass.
TEST_F(ProgressTest, QuickTasksThatEachFillTheBarPaintItFullOnce) {
    auto* dlg = new TdlgProgress(main, true);
    dlg->Show();
    driver.ProcessMessages();
    plat::testkit::PaintWatch watch(dlg->pbTask);
    std::vector<int> painted;
    watch.OnPaint = [&] { painted.push_back(dlg->pbTask->Position() * 100 / std::max(1, dlg->pbTask->Max())); };
    for (int task = 0; task < 9; ++task) {
        dlg->SetTaskRange(0, 1 + task % 3);
        dlg->SetTaskPosition(0);
        for (int step = 0; step <= task % 3; ++step) dlg->StepTask();
    }
    EXPECT_LE(painted.size(), 2u) << "paints while the work ran";
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 100), 1) << "paints of the full bar while the work ran";
    dlg->SetTaskRange(0, 4);
    dlg->SetTaskPosition(1);
    driver.ProcessMessages();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), 25) << "the last position was not painted at the next pass";
    dlg->Free();
}

// Work within other work whose box is on the screen reports to that box and makes no window of
// its own, not even a hidden one, leaving the box's title and task count alone and giving its
// task line back at the end; alone, the work makes its own box, shows it and frees it.
TEST_F(ProgressTest, AReportWithinABoxOnTheScreenMakesNoWindowAndGivesItsLineBack) {
    auto* build = new TdlgProgress(main, true);
    build->SetTitle("Build");
    build->TaskCount = 5;
    build->CurrentTask = 4;
    StartCompiling(build);
    for (const bool within : {true, false}) {
        SCOPED_TRACE(within ? "within the build's box" : "alone");
        if (within) build->Show();
        const int forms = Screen->FormCount();
        {
            ProgressReport report(main, true, 9);
            EXPECT_EQ(report.IsStage(), within);
            EXPECT_EQ(&report.Box() == build, within);
            EXPECT_EQ(Screen->FormCount(), within ? forms : forms + 1);
            report.Show("Saving palettes");
            report.StartTask(3);
            report.Box().SetTaskText("Creatures");
            report.Box().SetTaskRange(0, 10);
            report.Box().SetTaskPosition(5);
            EXPECT_TRUE(report.Box().Visible());
            EXPECT_EQ(report.Box().lTask->Caption(), u"Creatures");
            EXPECT_EQ(report.Box().CurrentTask, within ? 4 : 3);
            EXPECT_EQ(report.Box().Caption(), within ? u"Toolset: Build" : u"Toolset: Saving palettes");
        }
        EXPECT_EQ(Screen->FormCount(), forms);
        ExpectCompilingLine(build);
        build->Hide();
    }
    build->Free();
}

// A box shown while another is on the screen (the palette save within a module build) is a
// stage of that one: one window, whose task line and bar show the stage's work and whose Cancel
// still takes the mouse and reaches the stage; the stage's end gives the box its own line back.
TEST_F(ProgressTest, ABoxShownWhileAnotherIsShownIsAStageOfTheOneOnTheScreen) {
    auto* build = new TdlgProgress(main, true);
    build->ShowCancel(true);
    StartCompiling(build);
    build->Show();
    auto* palettes = new TdlgProgress(main, true);
    palettes->SetTitle("Saving palettes");
    palettes->Show();
    EXPECT_TRUE(build->Visible());
    EXPECT_FALSE(palettes->Visible()) << "two progress windows on the screen";
    EXPECT_EQ(palettes->StageOf(), build);
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, build);
    palettes->SetTaskText("Creatures");
    palettes->SetTaskRange(0, 10);
    palettes->SetTaskPosition(5);
    EXPECT_EQ(build->lTask->Caption(), u"Creatures");
    EXPECT_EQ(build->pbTask->Max(), 10);
    EXPECT_EQ(build->pbTask->Position(), 5);
    driver.Click(build->bCancel);  // takes input: no second box blocks it
    EXPECT_TRUE(build->Cancelled);
    palettes->Refresh();
    EXPECT_TRUE(palettes->Cancelled) << "the Cancel of the box on the screen did not reach its stage";
    palettes->Hide();
    EXPECT_EQ(palettes->StageOf(), nullptr);
    ExpectCompilingLine(build);
    // A stage freed while it runs, and one whose box went first, leave nothing behind.
    palettes->Show();
    palettes->Free();
    EXPECT_EQ(build->lTask->Caption(), u"Compiling scripts");
    auto* late = new TdlgProgress(main, true);
    late->Show();
    build->Free();
    EXPECT_EQ(late->StageOf(), nullptr);
    late->SetTaskText("alone");  // reaches no freed box
    late->Hide();
    late->Show();  // nothing on the screen now: it shows itself
    EXPECT_TRUE(late->Visible());
    late->Free();
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, main);
}

}  // namespace
