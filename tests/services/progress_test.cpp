// The message queue, the wait cursor and the progress dialog.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <utility>

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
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

}  // namespace
