// Owner-drawn controls: painting, messages, input handlers, capture, the caret,
// and the routing of wheel turns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/ui/extctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Paints a red square, logs its messages and overridden handlers.
class Pad : public TCustomControl {
public:
    // White is the background the pixel checks compare with, and what the caret inverts to black.
    explicit Pad(TComponent* owner) : TCustomControl(owner) { SetColor(clWhite); }
    // Borrowed from the fixture and may stay null; Note then records nothing, as for a pad built
    // without a log.
    std::vector<std::string>* log = nullptr;
    // The answer to WM_GETDLGCODE. Zero asks for no special keys, so Tab stays a navigation key.
    unsigned dialogCode = 0;
    void Note(const std::string& s) { if (log) log->push_back(s); }
    void Paint() override {
        Canvas().Brush().Color = clRed;
        Canvas().FillRect(Rect(0, 0, 10, 10));
    }
    // Only records the request and does not call the base, so the log shows the raw codes a wheel
    // turn produces.
    void Scroll(int bar, int code, int pos) override {
        Note("scroll " + std::to_string(bar) + " " + std::to_string(code) + " " + std::to_string(pos));
    }

protected:
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            case WM_CREATE: Note("WM_CREATE"); break;
            case WM_SETFOCUS: Note("WM_SETFOCUS"); break;
            case WM_KILLFOCUS: Note("WM_KILLFOCUS"); break;
            // Returns at once so that the base cannot replace the result; the messages noted above
            // still go on to the base.
            case WM_GETDLGCODE: m.Result = dialogCode; return;
            default: break;
        }
        TCustomControl::WndProc(m);
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Note("MouseDown");
        // The base call is what raises OnMouseDown, so the override's own entry comes first in the
        // log.
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void KeyDown(uint16_t& key, TShiftState shift) override {
        if (key == VK_LEFT) {  // taken before OnKeyDown
            Note("KeyDown left");
            // A zeroed key counts as consumed. Returning without the base call keeps it from
            // OnKeyDown.
            key = 0;
            return;
        }
        TCustomControl::KeyDown(key, shift);
    }
};

// Nests the pad at (10, 10) in a panel that is itself at (10, 10) of the form, so the pad's origin
// lies at (20, 20) in form coordinates. The edit gives the focus somewhere else to go.
class CustomControlTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(240);
        form->SetClientHeight(160);
        panel = New<TPanel>(form, form, "pnHost");
        panel->SetBounds(10, 10, 200, 120);
        pad = new Pad(form);
        // Must come before SetParent below, which sends WM_CREATE; attached later, the log would
        // miss it.
        pad->log = &log;
        pad->SetName("pad");
        pad->SetBounds(10, 10, 100, 80);
        pad->SetParent(panel);
        edit = New<TEdit>(form, form, "eOther");
        edit->SetBounds(10, 135, 100, 21);
        // Set before Show, because showing the form already focuses the pad and the first test
        // expects that OnEnter.
        pad->OnEnter = [this](TObject*) { log.push_back("OnEnter"); };
        pad->OnExit = [this](TObject*) { log.push_back("OnExit"); };
        form->Show();
        driver.ProcessMessages();
    }
    void TearDown() override {
        // The form owns the controls made in SetUp, so they go with it.
        form->Free();
        UiTest::TearDown();
    }
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    Pad* pad = nullptr;
    TEdit* edit = nullptr;
    // Shared by the pad and the handlers. It already holds the creation and focus entries when a
    // test starts, so tests clear it before the actions they check.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(CustomControlTest, PaintsThroughItsCanvasAndGetsCreateAndFocusMessages) {
    // WM_CREATE once, at the first SetParent; showing the form focused the pad.
    EXPECT_EQ(log, (Log{"WM_CREATE", "OnEnter", "WM_SETFOCUS"}));
    auto image = driver.Grab(pad);
    EXPECT_EQ(image.Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(image.Pixel(50, 40), RGB(255, 255, 255));
    EXPECT_THROW(pad->Canvas(), plat::rtl::Exception);  // only while painting

    log.clear();
    driver.Focus(edit);
    driver.Focus(pad);
    // Each event handler runs before the matching focus message, both on leaving and on entering.
    EXPECT_EQ(log, (Log{"OnExit", "WM_KILLFOCUS", "OnEnter", "WM_SETFOCUS"}));
}

TEST_F(CustomControlTest, OverriddenHandlersAndDialogCodeDecideWhatTheControlGets) {
    std::vector<uint16_t> keys;
    pad->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
    pad->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("OnMouseDown"); };
    driver.Focus(pad);
    log.clear();
    driver.Key(pad, VK_LEFT);
    driver.Key(pad, VK_DOWN);
    // Left is missing because Pad::KeyDown swallowed it; Down passed through the base to the
    // handler.
    EXPECT_EQ(keys, std::vector<uint16_t>{VK_DOWN});
    driver.Click(pad);
    EXPECT_EQ(log, (Log{"KeyDown left", "MouseDown", "OnMouseDown"}));

    // Without DLGC_WANTTAB, Tab moves the focus; with it the control gets the key.
    driver.Key(pad, VK_TAB);
    EXPECT_TRUE(edit->Focused());
    pad->dialogCode = DLGC_WANTTAB;
    driver.Focus(pad);
    keys.clear();
    driver.Key(pad, VK_TAB);
    EXPECT_TRUE(pad->Focused());
    EXPECT_EQ(keys, std::vector<uint16_t>{VK_TAB});
}

TEST_F(CustomControlTest, HoldsTheMouseWhileAButtonIsDownOrUntilReleasedByCode) {
    // An ordinary press takes the capture by itself, and the matching release gives it back.
    pad->UserMouseDown(mbLeft, ssLeft, 5, 5);
    EXPECT_TRUE(pad->MouseCapture());
    pad->UserMouseUp(mbLeft, 0, 5, 5);
    EXPECT_FALSE(pad->MouseCapture());

    // An explicit capture outlasts the release and gets the pointer's moves
    // over other widgets.
    std::vector<TPoint> moves;
    pad->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.push_back({x, y}); };
    pad->SetMouseCapture(true);
    pad->UserMouseDown(mbLeft, ssLeft, 5, 5);
    pad->UserMouseUp(mbLeft, 0, 5, 5);
    EXPECT_TRUE(pad->MouseCapture());
    // The moves go to the top-level window, not to the pad's widget, so the capture decides who
    // receives them.
    QWindow* window = WidgetOf(form)->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseMove(window, QPoint(230, 150));  // over the form, outside the pad
    ASSERT_FALSE(moves.empty());
    // The position is relative to the pad, whose origin is at 20, 20: the result (210, 130) lies
    // well outside its 100 by 80 area.
    EXPECT_EQ(moves.back(), (TPoint{230 - 20, 150 - 20}));
    pad->SetMouseCapture(false);
    EXPECT_FALSE(pad->MouseCapture());
    moves.clear();
    // A new position, so the empty list cannot be put down to a pointer that did not move.
    QTest::mouseMove(window, QPoint(232, 152));
    EXPECT_TRUE(moves.empty());
}

TEST_F(CustomControlTest, TheDriversPlainMouseActionsArriveAsTheyWereSent) {
    pad->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        log.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + " " +
                      std::to_string(y));
    };
    pad->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
        log.push_back("move " + std::to_string(shift) + " " + std::to_string(x) + " " + std::to_string(y));
    };
    pad->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        log.push_back("up " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + " " +
                      std::to_string(y));
    };
    log.clear();
    driver.MouseDown(pad, mbRight, ssRight | ssShift, 5, 6);
    EXPECT_TRUE(pad->MouseCapture());
    driver.MouseMove(pad, ssRight | ssShift, 90, 70);
    driver.MouseUp(pad, mbRight, ssShift, 91, 71);
    EXPECT_FALSE(pad->MouseCapture());
    driver.MouseMove(pad, 0, 3, 4);  // no button held
    // Shift states are logged as numbers: ssShift is 1 and ssRight is 16, so both held give 17.
    // The release carries only ssShift, because its button is no longer down.
    EXPECT_EQ(log, (Log{"MouseDown", "down 1 17 5 6", "move 17 90 70", "up 1 1 91 71", "move 0 3 4"}));
}

TEST_F(CustomControlTest, CaretBlinksOnTheTimerOnlyWhileFocusedAndShown) {
    // Moves the focus off the pad first, so that the caret is created and shown while the pad is
    // unfocused.
    driver.Focus(edit);
    pad->CreateCaret(2, 12);
    pad->SetCaretPos(40, 20);
    pad->ShowCaret();
    // The caret covers x 40 to 41 and y 20 to 31, so (41, 25) is inside it and (42, 25) just
    // outside. Each call grabs a new image.
    auto caretPixel = [&] { return driver.Grab(pad).Pixel(41, 25); };
    EXPECT_EQ(caretPixel(), RGB(255, 255, 255));  // no focus
    driver.Focus(pad);
    EXPECT_EQ(caretPixel(), RGB(0, 0, 0));  // white inverted
    EXPECT_EQ(driver.Grab(pad).Pixel(42, 25), RGB(255, 255, 255));  // 2 pixels wide
    driver.AdvanceTime(500);
    EXPECT_EQ(caretPixel(), RGB(255, 255, 255));
    driver.AdvanceTime(500);
    EXPECT_EQ(caretPixel(), RGB(0, 0, 0));
    driver.AdvanceTime(300);
    pad->SetCaretPos(40, 20);  // moving restarts the blink visible
    // 300 + 300 ms is past the 500 ms toggle, so without the restart the caret would be hidden
    // here.
    driver.AdvanceTime(300);
    EXPECT_EQ(caretPixel(), RGB(0, 0, 0));
    pad->HideCaret();
    pad->HideCaret();
    pad->ShowCaret();
    EXPECT_EQ(caretPixel(), RGB(255, 255, 255));  // hidden twice, shown once
    // Hide calls are counted: two of them need two ShowCaret calls before the caret is drawn
    // again.
    pad->ShowCaret();
    EXPECT_EQ(caretPixel(), RGB(0, 0, 0));
    driver.Focus(edit);
    EXPECT_EQ(caretPixel(), RGB(255, 255, 255));
    driver.Focus(pad);
    // Destroyed while the pad has the focus, so a lost focus cannot explain the missing caret.
    pad->DestroyCaret();
    EXPECT_EQ(caretPixel(), RGB(255, 255, 255));
}

// Who takes a wheel turn on the pad, and what each one saw.
TEST_F(CustomControlTest, WheelTurnsGoToTheFormThenUpFromTheControlUntilTaken) {
    // The flags say who accepts the turn, expected is the exact log, and taken is what the driver
    // must return.
    struct Case {
        const char* name;
        bool formTakes, padTakes, padScrolls, panelTakes;
        int delta;
        Log expected;
        bool taken;
    };
    // Positive deltas raise the up event and negative ones the down event; 240 is two notches yet
    // raises up once. In the scrolling case one notch becomes three SB_LINEDOWN (1) on SB_VERT
    // (1), then SB_ENDSCROLL (8), and the panel hears nothing.
    const Case cases[] = {
        {"form takes it", true, true, true, true, 120, {"form wheel 120"}, true},
        {"pad's handler takes it", false, true, true, true, -120,
         {"form wheel -120", "form down", "pad wheel -120"}, true},
        {"pad's up event", false, false, false, false, 240,
         {"form wheel 240", "form up", "pad wheel 240", "pad up", "panel wheel 240", "panel up"}, false},
        {"pad scrolls by default", false, false, true, true, -120,
         {"form wheel -120", "form down", "pad wheel -120", "pad down", "scroll 1 1 0", "scroll 1 1 0", "scroll 1 1 0",
          "scroll 1 8 0"},
         true},
        {"the parent takes it", false, false, false, true, -120,
         {"form wheel -120", "form down", "pad wheel -120", "pad down", "panel wheel -120", "panel down"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hook = [&](TControl* control, const std::string& who, bool takes) {
            // Copies who and takes, which are parameters of hook and would dangle by the time the
            // handler runs.
            control->OnMouseWheel = [&, who, takes](TObject*, TShiftState, int delta, TPoint, bool& handled) {
                log.push_back(who + " wheel " + std::to_string(delta));
                // The form and the pad accept here, which suppresses their up or down event. The
                // panel accepts only in that later event, so both ways of taking a turn are
                // covered.
                handled = takes && who != "panel";
            };
            control->OnMouseWheelDown = [&, who, takes](TObject*, TShiftState, TPoint, bool& handled) {
                log.push_back(who + " down");
                handled = takes && who == "panel";
            };
            control->OnMouseWheelUp = [&, who, takes](TObject*, TShiftState, TPoint, bool& handled) {
                log.push_back(who + " up");
                handled = takes && who == "panel";
            };
        };
        hook(form, "form", c.formTakes);
        hook(pad, "pad", c.padTakes);
        hook(panel, "panel", c.panelTakes);
        // Set anew for each case, as all cases share one pad. With a range of 0 to 99 the pad
        // scrolls by default; with 0 to 0 it has nothing to scroll and the turn passes to the
        // panel.
        pad->SetScrollInfo(SB_VERT, 0, c.padScrolls ? 99 : 0, 10, 0);
        log.clear();
        EXPECT_EQ(driver.Wheel(pad, c.delta), c.taken);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CustomControlTest, AWheelHandlerMayFreeItsControl) {
    int panelTurns = 0;
    panel->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++panelTurns; };
    pad->OnMouseWheelDown = [](TObject* sender, TShiftState, TPoint, bool&) { static_cast<Pad*>(sender)->Free(); };
    // The handler leaves handled unset, yet the turn counts as taken: once the control is gone,
    // routing stops and the panel is not asked.
    EXPECT_TRUE(driver.Wheel(pad, -WHEEL_DELTA));
    EXPECT_EQ(panel->ControlCount(), 0);
    EXPECT_EQ(panelTurns, 0);
    // The object is freed, so the fixture must not keep pointing to it.
    pad = nullptr;
}

TEST_F(CustomControlTest, TheWindowsFormHearsTurnsOverAFormPlacedInIt) {
    auto* inner = new TForm(form);
    // Placed in the panel, the inner form is just another parent on the way up from its pad.
    inner->SetParent(panel);
    inner->SetBounds(120, 10, 60, 60);
    inner->Show();
    auto* innerPad = New<Pad>(form, inner, "innerPad");
    innerPad->SetBounds(0, 0, 40, 40);
    driver.ProcessMessages();
    form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { log.push_back("outer"); };
    inner->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { log.push_back("inner"); };
    innerPad->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { log.push_back("pad"); };
    log.clear();
    EXPECT_FALSE(driver.Wheel(innerPad, WHEEL_DELTA));
    // The outer form hears the turn first as the window's form, and not again at the end, though
    // it is also an ancestor. No handler sets handled, so Wheel returns false.
    EXPECT_EQ(log, (Log{"outer", "pad", "inner"}));
    log.clear();
    driver.Wheel(form, WHEEL_DELTA);  // over the bare window
    EXPECT_EQ(log, (Log{"outer"}));
}

TEST_F(CustomControlTest, QtWheelEventsReachTheEntryPointOnceWithScreenPosition) {
    std::vector<int> deltas;
    TPoint at;
    int formTurns = 0;
    form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++formTurns; };
    pad->OnMouseWheel = [&](TObject*, TShiftState shift, int delta, TPoint pos, bool& handled) {
        deltas.push_back(delta);
        at = pos;
        // Accepts only with Ctrl, so the single form turn below also depends on the Qt modifier
        // arriving as ssCtrl.
        handled = (shift & ssCtrl) != 0;
    };
    QWidget* w = WidgetOf(pad);
    QWheelEvent event(QPointF(7, 9), w->mapToGlobal(QPointF(7, 9)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the event can live on the stack and the results can be
    // checked at once.
    QApplication::sendEvent(w, &event);
    EXPECT_EQ(deltas, std::vector<int>{-120});
    EXPECT_EQ(at, pad->ClientToScreen({7, 9}));
    EXPECT_EQ(formTurns, 1);  // not again through the parent widgets
}

// A panel has no widget behaviour that clicks, so the mouse's release over it is its click, as
// for a colour swatch; the second press of a double click is its double click alone.
TEST_F(CustomControlTest, QtMouseReleasesClickAPanelAndADoubleClickClicksOnce) {
    int clicks = 0, doubleClicks = 0;
    panel->OnClick = [&](TObject*) { ++clicks; };
    panel->OnDblClick = [&](TObject*) { ++doubleClicks; };
    QWidget* w = WidgetOf(panel);
    // The pad ends at (110, 90) in panel coordinates, so this point hits the bare panel.
    const QPoint outsideThePad(150, 100);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, outsideThePad);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 0);
    // A double click as the window system sends it: a click, then a double-click press and its release.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, outsideThePad);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, outsideThePad);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, outsideThePad);
    EXPECT_EQ(doubleClicks, 1);
    // One click from the first part plus one from here; the release after the double-click press
    // must not add a third.
    EXPECT_EQ(clicks, 2) << "the first press of the double click";
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, outsideThePad);
    EXPECT_EQ(clicks, 2);
    // Two quick right clicks are no double click.
    QTest::mouseDClick(w, Qt::RightButton, Qt::NoModifier, outsideThePad);
    QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, outsideThePad);
    EXPECT_EQ(doubleClicks, 1);
    // Clicks and double clicks come from the left button only, so both counts stay as they were.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
