// The message loop: timers on the fake clock, idle with actions, posted messages, Release.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

#include "plat/rtl/sysutils.h"
#include "plat/sys/process.h"
#include "plat/testkit/fakes.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/imglist.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Runs the platform's loop and basic UI pieces and checks what can be seen from outside: counters
// raised by handlers, widget state and pixels read back from bitmaps. Where time or messages
// matter, the tests step the loop by hand through `driver`, so a timer, an idle pass or a posted
// message has its effect when the test asks for it. `Application` and `Screen` are shared by the
// tests, so those that replace a handler, the main form or the screen cursor put it back before
// they end. The image list tests need no form and draw straight into a bitmap.
class LoopTest : public plat::testkit::UiTest {};

TEST_F(LoopTest, TimersRunOnTheFakeClock) {
    struct Case { uint32_t interval; uint32_t advance; int fired; };
    // The interval counts as elapsed at exactly 100, not at 99. One advance of 350 passes 100, 200
    // and 300, so the handler runs three times and not once. Interval 0 never fires, though the
    // timer is enabled from construction.
    for (const Case& c : {Case{100, 99, 0}, Case{100, 100, 1}, Case{100, 350, 3}, Case{0, 1000, 0}}) {
        TTimer timer(nullptr);
        timer.SetInterval(c.interval);
        int fired = 0;
        timer.OnTimer = [&](TObject*) { ++fired; };
        driver.AdvanceTime(c.advance);
        EXPECT_EQ(fired, c.fired) << c.interval << " " << c.advance;
    }
    TTimer timer(nullptr);
    timer.SetInterval(100);
    int fired = 0;
    timer.OnTimer = [&](TObject*) { ++fired; };
    driver.AdvanceTime(60);
    timer.SetEnabled(true);  // restarts the count
    // Only 60 of the 100 have passed since the restart; had the first 60 still counted, the total
    // of 120 would have fired the timer here. The 40 that follow complete the interval.
    driver.AdvanceTime(60);
    EXPECT_EQ(fired, 0);
    driver.AdvanceTime(40);
    EXPECT_EQ(fired, 1);
}

// The loop sleeps until input or the first timer due: a timer that is off, has no handler or is
// minutes away does not wake it (an editor left alone with its backup timer woke 100 times a
// second).
TEST_F(LoopTest, TheLoopSleepsUntilTheFirstTimerIsDue) {
    // 250 is the longest wait reported, whatever the timers; a timer shortens it only when it is
    // due sooner.
    EXPECT_EQ(Application->TimerWait(), 250u) << "no timer";
    TTimer backup(nullptr);
    // This timer lives through all the cases below. They advance the clock by 89 in total, far
    // from its 300000, so it never affects their waits.
    backup.SetInterval(5 * 60 * 1000);
    backup.OnTimer = [](TObject*) {};
    EXPECT_EQ(Application->TimerWait(), 250u) << "a timer minutes away";
    struct Case { uint32_t interval; bool enabled; bool handler; uint32_t advance; uint32_t wait; };
    // The wait is what remains of the interval: 100 less 60 leaves 40, and 30 less 29 leaves 1.
    // Disabled, without a handler or with interval 0, the timer leaves the wait at 250.
    for (const Case& c : {Case{100, true, true, 60, 40}, Case{100, true, true, 0, 100}, Case{100, false, true, 0, 250},
                          Case{100, true, false, 0, 250}, Case{0, true, true, 0, 250}, Case{30, true, true, 29, 1}}) {
        TTimer timer(nullptr);
        timer.SetInterval(c.interval);
        timer.SetEnabled(c.enabled);
        if (c.handler) timer.OnTimer = [](TObject*) {};
        driver.AdvanceTime(c.advance);
        EXPECT_EQ(Application->TimerWait(), c.wait) << c.interval << " " << c.enabled << " " << c.handler << " " << c.advance;
    }
}

TEST_F(LoopTest, IdleUpdatesActionsOfVisibleFormsThenRunsOnIdle) {
    auto* form = new TForm(Application);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    int updates = 0;
    action->OnUpdate = [&](TObject*) { ++updates; };
    // Starts false, so finding it true later proves both that OnIdle ran and that `done` was
    // already true on entry.
    bool sawDone = false;
    auto saved = Application->OnIdle;
    Application->OnIdle = [&](TObject*, bool& done) { sawDone = done; };
    driver.Idle();
    EXPECT_EQ(updates, 0);  // the form is hidden
    form->Show();
    driver.Idle();
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(sawDone);
    // The handler refers to locals of this test, so it must be gone from the shared Application
    // before they go out of scope.
    Application->OnIdle = saved;
    form->Hide();
    form->Free();
}

TEST_F(LoopTest, PostedCloseClosesAndReleaseFreesLater) {
    auto* form = new TForm(Application);
    // The name lets the test look the form up once the pointer may be dangling.
    form->SetName("frmPosted");
    form->Show();
    Application->PostMessage(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(form->Visible());
    driver.ProcessMessages();
    EXPECT_FALSE(form->Visible());
    form->Release();
    // Release only queues the destruction, so a form can release itself from its own handler; it
    // is still owned by Application until the messages run. The close above hid the form without
    // freeing it.
    EXPECT_NE(Application->FindComponent("frmPosted"), nullptr);
    driver.ProcessMessages();
    EXPECT_EQ(Application->FindComponent("frmPosted"), nullptr);
    // A message to a destroyed control is dropped.
    auto* other = new TForm(Application);
    Application->PostMessage(other, WM_CLOSE, 0, 0);
    // Freed with its message still in the queue. The check is that the next pass gets through
    // without touching the dead form.
    other->Free();
    driver.ProcessMessages();
}

// Minimizing the application minimizes its main form; restoring brings it back.
TEST_F(LoopTest, MinimizeAndRestoreTheMainForm) {
    TCustomForm* savedMain = Application->MainForm();
    auto* form = new TForm(Application);
    Application->SetMainForm(form);
    form->Show();
    Application->Minimize();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    Application->Restore();
    EXPECT_EQ(form->WindowState(), wsNormal);
    // Application must stop pointing at this form before it is freed.
    Application->SetMainForm(savedMain);
    form->Hide();
    form->Free();
}

TEST_F(LoopTest, HintsSplitIntoToolTipAndApplicationHint) {
    auto* form = new TForm(Application);
    auto* button = New<TButton>(form, form, "bHint");
    button->SetHint(u"Short|The long help");
    std::vector<UString> seen;
    auto saved = Application->OnHint;
    // OnHint may run more than once for a hover, so each value is kept and the tests search the
    // list instead of looking at the last one.
    Application->OnHint = [&](TObject*) { seen.push_back(Application->Hint()); };
    form->Show();
    driver.Hover(button);
    EXPECT_NE(std::find(seen.begin(), seen.end(), u"The long help"), seen.end());
    // The part before the bar is the tool tip, the part after it the application hint. A hint with
    // no bar serves as both, as the "Build Module..." case below shows.
    EXPECT_EQ(plat::ui::ShortHint(button->Hint()), u"Short");
    // A hint that is a menu caption too shows without its access-key marks; "&&" and a lone "&"
    // are text.
    const struct {
        const char16_t* hint;
        const char16_t* toolTip;
        const char16_t* statusBar;
    } cases[] = {
        {u"&Undo|&Undo the last edit", u"Undo", u"Undo the last edit"},
        {u"Salt && &Pepper|Salt & pepper", u"Salt & Pepper", u"Salt & pepper"},
        {u"Build &Module...", u"Build Module...", u"Build Module..."},
    };
    for (const auto& c : cases) {
        button->SetHint(c.hint);
        // Without this a text left from an earlier case could satisfy the search.
        seen.clear();
        driver.Hover(button);
        EXPECT_EQ(WidgetOf(button)->toolTip().toStdU16String(), c.toolTip);
        EXPECT_NE(std::find(seen.begin(), seen.end(), UString(c.statusBar)), seen.end()) << plat::rtl::ToUtf8(c.hint);
    }
    Application->OnHint = saved;
    form->Hide();
    form->Free();
}

// A hint made from a command's caption shows its tip without the access mark.
TEST_F(LoopTest, ToolTipsLeaveOutTheAccessMark) {
    const struct {
        const char16_t* hint;
        const char16_t* tip;
    } cases[] = {
        {u"&Faction Editor|long", u"Faction Editor"},
        {u"Save &As", u"Save As"},
        {u"Salt && Pepper", u"Salt & Pepper"},
        {u"Salt & Pepper", u"Salt & Pepper"},
        {u"plain", u"plain"},
    };
    auto* form = new TForm(Application);
    auto* button = New<TButton>(form, form, "bHint");
    for (const auto& c : cases) {
        button->SetHint(c.hint);
        // The form is never shown or hovered: the tip must be on the widget as soon as the hint is
        // set.
        EXPECT_EQ(plat::ui::FromQt(plat::ui::WidgetOf(button)->toolTip()), c.tip) << plat::rtl::ToUtf8(c.hint);
    }
    form->Free();
}

TEST_F(LoopTest, ImageListStoresFitsAndDrawsWithTransparency) {
    TImageList images(nullptr);
    images.SetWidth(4);
    images.SetHeight(4);
    TBitmap source;
    source.SetSize(6, 2);
    source.Fill(clRed);
    source.SetPixel(1, 0, clFuchsia);
    // The 6 by 2 source does not match the 4 by 4 cell: columns 4 and 5 are cut off and rows 2 and
    // 3 are padded.
    EXPECT_EQ(images.AddMasked(source, clFuchsia), 0);
    TBitmap target;
    target.SetSize(8, 8);
    target.Fill(clBlue);
    images.Draw(target.Canvas(), 2, 2, 0);
    // The cell is drawn at (2, 2), so target pixel (x, y) shows cell pixel (x - 2, y - 2): (3, 2)
    // is the fuchsia pixel (1, 0), and (2, 4) is row 2, below the source.
    EXPECT_EQ(target.Pixel(2, 2), clRed);
    EXPECT_EQ(target.Pixel(3, 2), clBlue);   // masked
    EXPECT_EQ(target.Pixel(2, 4), clWhite);  // padded area of the fitted image is white
    EXPECT_EQ(target.Pixel(6, 2), clBlue);   // cut to the list's width
}

TEST_F(LoopTest, ImageListDrawsOverlaysAndDisabledImages) {
    TImageList images(nullptr);
    images.SetWidth(4);
    images.SetHeight(4);
    TBitmap red, mark;
    red.SetSize(4, 4);
    red.Fill(clRed);
    mark.SetSize(4, 4);
    mark.Fill(clFuchsia);
    mark.SetPixel(0, 0, clBlack);
    images.Add(red);
    images.AddMasked(mark, clFuchsia);
    // Makes image 1 the overlay in slot 0. Slot 4 is out of range, and so is image 2, as the list
    // holds only images 0 and 1.
    EXPECT_TRUE(images.Overlay(1, 0));
    EXPECT_FALSE(images.Overlay(1, 4));
    EXPECT_FALSE(images.Overlay(2, 1));
    struct Case { bool enabled; TColor corner; TColor body; };
    // Disabled drawing turns both the image and its overlay grey: black becomes 128 and red 170.
    for (const Case& c : {Case{true, clBlack, clRed}, Case{false, RGB(128, 128, 128), RGB(170, 170, 170)}}) {
        TBitmap target;
        target.SetSize(6, 6);
        target.Fill(clBlue);
        images.DrawOverlay(target.Canvas(), 1, 1, 0, 0, c.enabled);
        EXPECT_EQ(target.Pixel(1, 1), c.corner);  // the overlay's one opaque pixel
        EXPECT_EQ(target.Pixel(3, 3), c.body);
        EXPECT_EQ(target.Pixel(0, 0), clBlue);
    }
    images.Delete(1);  // the overlay goes with its image
    TBitmap target;
    target.SetSize(6, 6);
    images.DrawOverlay(target.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(target.Pixel(1, 1), clRed);
}

TEST_F(LoopTest, CursorsShowOverTheScreenAndControls) {
    auto* form = new TForm(Application);
    auto* box = new TPaintBox(form);
    box->SetParent(form);
    struct Case { TCursor cursor; Qt::CursorShape shape; };
    const Case cases[] = {{crIBeam, Qt::IBeamCursor}, {crArrow, Qt::ArrowCursor}, {crDrag, Qt::DragMoveCursor},
                          {crSizeAll, Qt::SizeAllCursor}, {crHourGlass, Qt::WaitCursor}};
    for (const Case& c : cases) {
        box->SetCursor(c.cursor);
        EXPECT_EQ(WidgetOf(box)->cursor().shape(), c.shape);
        Screen->SetCursor(c.cursor);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
    }
    // Qt stacks override cursors, yet one reset must clear them after five changes, so a change
    // has to replace the current override and not push another.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    TBitmap image;
    image.SetSize(8, 8);
    Screen->SetCursorImage(1, image, {3, 4});
    box->SetCursor(1);
    EXPECT_EQ(WidgetOf(box)->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(WidgetOf(box)->cursor().hotSpot(), QPoint(3, 4));
    box->SetCursor(crDefault);
    // With the attribute cleared the widget has no cursor of its own and shows its parent's again.
    EXPECT_FALSE(WidgetOf(box)->testAttribute(Qt::WA_SetCursor));
    form->Free();
}

TEST_F(LoopTest, FixedSystemColoursFontsAndCNumbers) {
    struct Case { TColor color; TColor rgb; };
    // System colours resolve to fixed values, independent of the desktop's theme; a plain colour
    // such as clRed comes back unchanged.
    for (const Case& c : {Case{clBtnFace, RGB(240, 240, 240)}, Case{clHighlight, RGB(0, 120, 215)},
                          Case{clInfoBk, RGB(255, 255, 225)}, Case{clWindowText, RGB(0, 0, 0)}, Case{clRed, clRed}})
        EXPECT_EQ(ColorToRGB(c.color), c.rgb);
    TFont font;
    EXPECT_EQ(font.Name(), u"Liberation Sans");
    EXPECT_EQ(font.Size(), 8);
    // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67, rounded to 11; the minus sign marks
    // a character height, as in Windows fonts.
    EXPECT_EQ(font.Height(), -11);
    font.SetCharset(238);  // stored only
    EXPECT_EQ(font.Charset(), 238);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");  // the test main and TApplication keep LC_NUMERIC at "C"
}

TEST_F(LoopTest, ShellRecorderCapturesOpenedUrls) {
    // Must exist before the first ShellOpen, so that the address is recorded.
    plat::testkit::ShellRecorder shell;
    EXPECT_TRUE(plat::sys::ShellOpen("https://example.org/help#topic"));
    ASSERT_EQ(shell.Opened().size(), 1u);
    EXPECT_NE(shell.Opened()[0].find("example.org/help"), std::string::npos);
    EXPECT_FALSE(plat::sys::ShellOpen("ftp://example.org/x"));  // refused before any opener
    EXPECT_EQ(shell.Opened().size(), 1u);
}

}  // namespace
