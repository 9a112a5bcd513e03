// Control-bar bands floating in tool windows and docking again, by code, by
// the mouse and from a saved layout text.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "plat/ui/extctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// A shown form at a known place with a bar of three bands: a tool bar with two
// buttons (60 wide) and two panels (50 and 40 wide).
class DockingTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        formsBefore = Screen->FormCount();
        form = new TForm(Application);
        form->SetBounds(100, 80, 400, 200);
        std::tie(bar, file, display, mode) = MakeBar(form);
        newButton = file->Buttons(0);
        form->Show();
        driver.ProcessMessages();
    }
    void TearDown() override {
        if (form) form->Free();
        UiTest::TearDown();
    }

    static std::tuple<TControlBar*, TToolBar*, TPanel*, TPanel*> MakeBar(TForm* owner) {
        auto* bar = New<TControlBar>(owner, owner, "ctlbMain");
        bar->SetAlign(alTop);
        auto* tools = New<TToolBar>(owner, bar, "pFile");
        tools->SetCaption(u"File");
        tools->SetWidth(60);
        for (const char* name : {"sbNew", "sbOpen"}) New<TToolButton>(owner, tools, name);
        auto* display = New<TPanel>(owner, bar, "pDisplay");
        display->SetWidth(50);
        auto* mode = New<TPanel>(owner, bar, "pMode");
        mode->SetWidth(40);
        bar->ArrangeBands();
        return {bar, tools, display, mode};
    }

    static TFloatingBandWindow* WindowOf(TControl* band) {
        return dynamic_cast<TFloatingBandWindow*>(HostDockSite(band));
    }
    // Screen point of a point in a control, as the pointer reports it.
    static TPoint OnScreen(TControl* control, TPoint p) {
        const QPoint q = WidgetOf(control)->mapToGlobal(QPoint(p.X, p.Y));
        return {q.x(), q.y()};
    }

    int formsBefore = 0;
    TForm* form = nullptr;
    TControlBar* bar = nullptr;
    TToolBar* file = nullptr;
    TPanel* display = nullptr;
    TPanel* mode = nullptr;
    TToolButton* newButton = nullptr;
};

TEST_F(DockingTest, FloatsIntoAnOwnedToolWindowAndDocksBack) {
    int clicks = 0;
    newButton->OnClick = [&](TObject*) { ++clicks; };
    auto* actions = new TActionList(form);
    auto* open = new TAction(form);
    open->SetActionList(actions);
    bool openAllowed = true;
    open->OnUpdate = [&](TObject*) { open->SetEnabled(openAllowed); };
    file->Buttons(1)->SetAction(open);

    ManualFloat(file, Bounds(300, 250, 0, 0));
    TFloatingBandWindow* window = WindowOf(file);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Floating(file));
    EXPECT_EQ(window->Owner(), form);
    EXPECT_EQ(window->Bar(), bar);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), u"File");
    EXPECT_EQ(window->BorderStyle(), bsToolWindow);
    EXPECT_EQ(window->Left(), 300);
    EXPECT_EQ(window->Top(), 250);
    EXPECT_EQ(WidgetOf(window)->pos(), QPoint(300, 250));
    // The band keeps its docked size below the caption strip.
    EXPECT_EQ(UndockWidth(file), 60);
    EXPECT_EQ(UndockHeight(file), bar->RowSize() - 4);
    EXPECT_EQ(window->ClientWidth(), 60);
    EXPECT_EQ(window->ClientHeight(), UndockHeight(file) + TFloatingBandWindow::kCaptionHeight);
    EXPECT_EQ(file->BoundsRect(), Bounds(0, TFloatingBandWindow::kCaptionHeight, 60, UndockHeight(file)));
    EXPECT_EQ(Screen->ActiveForm(), form);  // the tool window does not take activation
    // The other bands close up; the bar lists the band as floating.
    EXPECT_EQ(bar->BandRow(file), -1);
    EXPECT_EQ(display->Left(), 11);
    EXPECT_EQ(mode->Left(), 74);
    EXPECT_EQ(bar->FloatingBands(), std::vector<TControl*>{file});

    // The band keeps working while it floats.
    driver.Click(newButton);
    EXPECT_EQ(clicks, 1);
    openAllowed = false;
    driver.Idle();
    EXPECT_FALSE(file->Buttons(1)->Enabled());

    SetUndockWidth(file, 80);
    EXPECT_EQ(window->ClientWidth(), 80);
    EXPECT_EQ(file->Width(), 80);

    EXPECT_TRUE(ManualDock(file, bar));
    driver.ProcessMessages();
    EXPECT_FALSE(Floating(file));
    EXPECT_EQ(HostDockSite(file), bar);
    EXPECT_EQ(Screen->FormCount(), formsBefore + 1);  // the window is gone
    EXPECT_TRUE(bar->FloatingBands().empty());
    EXPECT_EQ(bar->BandRow(file), 0);
    EXPECT_EQ(file->Left(), 74 + 40 + 2 + 11);  // at the end of the last row
    EXPECT_EQ(UndockWidth(file), 80);
    driver.Click(newButton);
    EXPECT_EQ(clicks, 2);

    // Into a row asked for; floating the only band of a row closes the row up.
    ManualDock(file, bar, TPoint{0, 30});
    EXPECT_EQ(bar->BandRow(file), 1);
    EXPECT_EQ(bar->Height(), 2 * bar->RowSize());
    ManualFloat(file, Bounds(300, 250, 70, 30));
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(bar->Height(), bar->RowSize());
    EXPECT_EQ(WindowOf(file)->ClientWidth(), 70);
    EXPECT_EQ(UndockHeight(file), 30);

    EXPECT_THROW(ManualFloat(form, Bounds(0, 0, 10, 10)), plat::rtl::EInvalidOperation);
    EXPECT_FALSE(ManualDock(display, nullptr));
}

TEST_F(DockingTest, HiddenBandsTakeNoSpaceAndFloatingWindowsFollowVisible) {
    ManualDock(mode, bar, TPoint{0, 30});
    ASSERT_EQ(bar->Height(), 2 * bar->RowSize());
    display->Hide();
    EXPECT_EQ(file->Left(), 11);
    mode->Hide();
    EXPECT_EQ(bar->Height(), bar->RowSize());  // the row of hidden bands closes up
    mode->Show();
    EXPECT_EQ(mode->Top(), bar->RowSize() + 2);
    display->Show();
    EXPECT_EQ(display->Left(), 11 + 60 + 2 + 11);

    ManualFloat(file, Bounds(300, 250, 0, 0));
    TFloatingBandWindow* window = WindowOf(file);
    file->Hide();
    EXPECT_FALSE(window->Visible());
    file->Show();
    EXPECT_TRUE(window->Visible());

    // The close button hides the band; the window stays for the next show.
    driver.CloseFloatingBand(file);
    EXPECT_FALSE(file->Visible());
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(WindowOf(file), window);
    file->Show();
    EXPECT_TRUE(window->Visible());

    // Floating while hidden shows no window; docking keeps the band hidden.
    display->Hide();
    ManualFloat(display, Bounds(50, 50, 0, 0));
    EXPECT_FALSE(WindowOf(display)->Visible());
    ManualDock(display, bar);
    EXPECT_FALSE(display->Visible());
    EXPECT_EQ(mode->Left(), 11);
}

TEST_F(DockingTest, GripAndCaptionDragsMoveFloatAndDock) {
    int moves = 0;
    bar->OnBandMove = [&](TObject*, TControl*) { ++moves; };
    // Each case drags the band at `at` (in the bar) and checks where it went.
    struct Case {
        TControl* band;
        TPoint at;
        bool floats;
        int row, left, moves;
    };
    const Case cases[] = {
        {mode, {3, 5}, false, 0, 11, 1},          // to the front of the row
        {file, {7, 30}, false, 1, 11, 2},         // just below the rows: a new row
        {file, {7, 40}, false, 1, 11, 2},         // under the threshold: nothing
        {display, {120, -60}, true, -1, 0, 2},    // above the bar: floats there
        {mode, {450, 10}, true, -1, 0, 2},        // right of the bar: floats there
    };
    for (const Case& c : cases) {
        const TPoint screen = OnScreen(bar, c.at);
        driver.DragBand(c.band, c.at);
        EXPECT_EQ(Floating(c.band), c.floats) << c.band->Name();
        EXPECT_EQ(moves, c.moves) << c.band->Name();
        if (c.floats) {
            EXPECT_EQ(WidgetOf(WindowOf(c.band))->pos(), QPoint(screen.X, screen.Y)) << c.band->Name();
            continue;
        }
        EXPECT_EQ(bar->BandRow(c.band), c.row) << c.band->Name();
        EXPECT_EQ(c.band->Left(), c.left) << c.band->Name();
    }

    // The caption strip moves the window; over the bar the band docks where the window's edge is.
    ASSERT_EQ(bar->RowCount(), 1);  // only the tool bar is left
    // A click on the strip of a window over the bar does not dock it.
    const TPoint overBar = OnScreen(bar, {150, 2});
    ManualFloat(display, Bounds(overBar.X, overBar.Y, 0, 0));
    driver.DragFloatingBand(display, WindowOf(display), {4, 4});
    EXPECT_TRUE(Floating(display));
    TFloatingBandWindow* window = WindowOf(display);
    const TPoint press = OnScreen(window, {4, 4});
    const TPoint grab{press.X - window->Left(), press.Y - window->Top()};
    driver.DragFloatingBand(display, nullptr, {420, 330});
    EXPECT_EQ(window->Left(), 420 - grab.X);
    EXPECT_EQ(window->Top(), 330 - grab.Y);
    EXPECT_TRUE(Floating(display));
    driver.DragFloatingBand(display, bar, {grab.X - 2, 5});
    EXPECT_FALSE(Floating(display));
    EXPECT_EQ(bar->BandRow(display), 0);
    EXPECT_EQ(display->Left(), 11);  // before the tool bar
    EXPECT_EQ(file->Left(), 11 + 50 + 2 + 11);
    driver.DockFloatingBand(mode);  // double-click: back where it sat, at the front of the row
    EXPECT_EQ(bar->BandRow(mode), 0);
    EXPECT_EQ(mode->Left(), 11);
    EXPECT_EQ(display->Left(), 11 + mode->Width() + 2 + 11);
    EXPECT_EQ(Screen->FormCount(), formsBefore + 1);
}

TEST_F(DockingTest, GripDragMovesTheBandLiveAndReportsOnceAtTheRelease) {
    // Bands at the press: file 11, display 84, mode 147 in row 0. The grip is
    // pressed 6 pixels left of the band, so a point (x, y) puts the grip at x - 5.
    int moves = 0, mouseUps = 0;
    bar->OnBandMove = [&](TObject*, TControl*) { ++moves; };
    bar->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseUps; };
    struct Step {
        TPoint at;
        int row, left;  // of the dragged band, while the drag runs
    };
    enum End { kRelease, kEscape };
    struct Case {
        const char* what;
        TControl* band;
        std::vector<Step> steps;
        End end;
        bool floats;
        int row, left, moves;
    };
    const Case cases[] = {
        {"to the front and back again", mode, {{{150, 14}, 0, 147}, {{3, 5}, 0, 11}, {{80, 5}, 0, 147}}, kRelease, false,
         0, 147, 0},
        {"to a new row", file, {{{40, 12}, 0, 11}, {{7, 30}, 1, 11}}, kRelease, false, 1, 11, 1},
        {"over the bar, then off it to float", display, {{{3, 5}, 0, 11}, {{120, -60}, 0, 84}}, kRelease, true, -1, 0,
         0},
        {"Escape puts it back", mode, {{{3, 5}, 0, 11}}, kEscape, false, 0, 147, 0},
    };
    for (const Case& c : cases) {
        ManualDock(file, bar, TPoint{0, 5});
        ManualDock(display, bar, TPoint{100, 5});
        ManualDock(mode, bar, TPoint{200, 5});
        ASSERT_EQ(display->Left(), 84) << c.what;
        ASSERT_EQ(mode->Left(), 147) << c.what;
        moves = 0;
        const TRect r = c.band->BoundsRect();
        bar->UserGripPress(OnScreen(bar, {r.Left - 6, r.Top + 10}));
        ASSERT_TRUE(bar->GripDragging()) << c.what;
        for (const Step& step : c.steps) {
            bar->UserGripDrag(OnScreen(bar, step.at));
            EXPECT_EQ(bar->BandRow(c.band), step.row) << c.what << " at " << step.at.X << "," << step.at.Y;
            EXPECT_EQ(c.band->Left(), step.left) << c.what << " at " << step.at.X << "," << step.at.Y;
        }
        EXPECT_EQ(moves, 0) << c.what;
        const TPoint last = OnScreen(bar, c.steps.back().at);
        if (c.end == kEscape) {
            QTest::keyPress(WidgetOf(form), Qt::Key_Escape);
            EXPECT_FALSE(bar->GripDragging()) << c.what;
            EXPECT_EQ(c.band->Left(), c.left) << c.what;
            // The rest of the gesture goes nowhere: neither the bar nor the band moves.
            const QPoint local = WidgetOf(bar)->mapFromGlobal(QPoint(last.X, last.Y));
            QTest::mouseRelease(WidgetOf(bar), Qt::LeftButton, {}, local);
            EXPECT_EQ(mouseUps, 0) << c.what;
        } else {
            bar->UserGripRelease(last);
        }
        driver.ProcessMessages();
        EXPECT_EQ(Floating(c.band), c.floats) << c.what;
        EXPECT_EQ(moves, c.moves) << c.what;
        if (c.floats) {
            EXPECT_EQ(WidgetOf(WindowOf(c.band))->pos(), QPoint(last.X, last.Y)) << c.what;
            // It floated from where it sat: the double-click docks it back there.
            driver.DockFloatingBand(c.band);
            EXPECT_EQ(c.band->Left(), 84) << c.what;
            continue;
        }
        EXPECT_EQ(bar->BandRow(c.band), c.row) << c.what;
        EXPECT_EQ(c.band->Left(), c.left) << c.what;
    }
}

TEST_F(DockingTest, RealQtEventsReachTheEntryPoints) {
    QWidget* barWidget = WidgetOf(bar);
    const QPoint grip(5, 12);
    QTest::mousePress(barWidget, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), barWidget->mapToGlobal(QPointF(200, 150)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(barWidget, &move);
    QTest::mouseRelease(barWidget, Qt::LeftButton, {}, QPoint(200, 150));
    driver.ProcessMessages();
    ASSERT_TRUE(Floating(file));
    const QPoint expected = barWidget->mapToGlobal(QPoint(200, 150));
    EXPECT_EQ(WindowOf(file)->Left(), expected.x());
    EXPECT_EQ(WindowOf(file)->Top(), expected.y());

    QWidget* strip = nullptr;
    for (QWidget* child : WidgetOf(WindowOf(file))->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->geometry() == QRect(0, 0, 60, TFloatingBandWindow::kCaptionHeight)) strip = child;
    ASSERT_NE(strip, nullptr);
    // Moves and the close button of the window manager.
    TFloatingBandWindow* window = WindowOf(file);
    WidgetOf(window)->move(500, 400);
    driver.ProcessMessages();
    EXPECT_EQ(window->Left(), 500);
    EXPECT_EQ(window->Top(), 400);
    WidgetOf(window)->close();
    driver.ProcessMessages();
    EXPECT_FALSE(file->Visible());
    EXPECT_FALSE(WidgetOf(window)->isVisible());
    file->Show();
    EXPECT_TRUE(WidgetOf(window)->isVisible());

    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(5, 5));
    driver.ProcessMessages();
    EXPECT_FALSE(Floating(file));
    EXPECT_EQ(bar->BandRow(file), 0);
}

TEST_F(DockingTest, LayoutTextRoundTripsOntoANewBar) {
    ManualFloat(mode, Bounds(30, 40, 0, 0));
    ManualDock(mode, bar, TPoint{0, 30});  // remembers where it floated
    ManualFloat(file, Bounds(320, 260, 70, 24));
    display->Hide();
    SetUndockWidth(display, 90);
    const UString text = bar->SaveLayout();
    EXPECT_EQ(plat::rtl::ToUtf8(text),
              "pDisplay docked visible=0 row=0 order=0 width=90 height=22\n"
              "pMode docked visible=1 row=1 order=0 left=30 top=40 width=40 height=22\n"
              "pFile floating visible=1 left=320 top=260 width=70 height=24\n");

    auto* other = new TForm(Application);
    auto [otherBar, otherFile, otherDisplay, otherMode] = MakeBar(other);
    other->Show();
    EXPECT_EQ(otherBar->LoadLayout(text), 3);
    EXPECT_EQ(otherBar->SaveLayout(), text);
    EXPECT_TRUE(Floating(otherFile));
    EXPECT_EQ(WindowOf(otherFile)->Owner(), other);
    EXPECT_EQ(WidgetOf(WindowOf(otherFile))->pos(), QPoint(320, 260));
    EXPECT_FALSE(otherDisplay->Visible());
    EXPECT_EQ(otherMode->Top(), 2);  // the hidden band's row takes no space
    EXPECT_EQ(otherBar->Height(), otherBar->RowSize());

    // Back to all docked, in a new order.
    EXPECT_EQ(otherBar->LoadLayout(u"pMode docked visible=1 row=0 order=1\r\n"
                                   u"PFILE docked visible=1 row=0 order=0\n"),
              2);
    EXPECT_FALSE(Floating(otherFile));
    EXPECT_EQ(otherFile->Left(), 11);
    EXPECT_EQ(otherMode->Left(), 11 + 70 + 2 + 11);
    EXPECT_EQ(otherBar->BandRow(otherDisplay), 1);  // not listed: after the listed bands
    other->Free();
}

TEST_F(DockingTest, LayoutTextSkipsMalformedAndUnknownLines) {
    const UString before = bar->SaveLayout();
    // Each line is refused and changes nothing.
    const char* const refused[] = {
        "",
        "pMode",
        "pMode sideways visible=1 row=0 order=0",
        "pMode docked visible=2 row=0 order=0",
        "pMode docked visible=1 row=x order=0",
        "pMode docked visible=1 order=0",
        "pMode docked visible=1 row=-1 order=0",
        "pMode docked visible=1 row=99999999999 order=0",
        "pMode docked visible=1 row=0 order=0 row=1",
        "pMode docked visible=1 row=0 order=0 junk",
        "pMode docked visible=1 row=0 order=0 =4",
        "pMode floating visible=1 left=10",
        "pMode floating visible=1 left=10 top=10 width=0 height=5",
        "ctlbMain docked visible=1 row=0 order=0",
        "pNowhere floating visible=1 left=10 top=10",
        "pMode docked visible=1 row=0 order=0 left=1e3 top=0",
        "\xff\x01 docked visible=1 row=0 order=0",
    };
    for (const char* line : refused) {
        EXPECT_EQ(bar->LoadLayout(plat::rtl::FromUtf8(line)), 0) << line;
        EXPECT_EQ(bar->SaveLayout(), before) << line;
    }
    // Unknown keys are ignored, and of repeated names the first line wins.
    EXPECT_EQ(bar->LoadLayout(u"pFile docked visible=1 row=0 order=0 colour=7\n" + before +
                              u"pFile floating visible=1 left=0 top=0\n"),
              3);
    EXPECT_EQ(bar->SaveLayout(), before);

    // A window off every screen comes back onto the primary screen.
    ASSERT_EQ(bar->LoadLayout(u"pFile floating visible=1 left=5000 top=-3000 width=60 height=22"), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(WidgetOf(WindowOf(file))->pos(), QPoint(area.right() + 1 - 60, area.top()));
}

TEST_F(DockingTest, FreeingTheBandTheBarOrTheFormWhileFloatingLeavesNothingBehind) {
    ManualFloat(display, Bounds(300, 250, 0, 0));
    display->Free();
    driver.ProcessMessages();
    EXPECT_TRUE(bar->FloatingBands().empty());
    EXPECT_EQ(Screen->FormCount(), formsBefore + 1);
    EXPECT_EQ(bar->SaveLayout().find(u"pDisplay"), UString::npos);

    // Without its bar a band stays afloat and cannot dock back.
    ManualFloat(mode, Bounds(300, 250, 0, 0));
    TFloatingBandWindow* window = WindowOf(mode);
    bar->Free();
    bar = nullptr;
    EXPECT_EQ(window->Bar(), nullptr);
    EXPECT_TRUE(Floating(mode));
    mode->Hide();
    EXPECT_FALSE(window->Visible());
    mode->Show();
    driver.DockFloatingBand(mode);
    EXPECT_TRUE(Floating(mode));

    form->Free();
    form = nullptr;
    driver.ProcessMessages();
    EXPECT_EQ(Screen->FormCount(), formsBefore);
}

TEST_F(DockingTest, ScreenshotsShowGripsAndTheCaptionStrip) {
    ManualFloat(file, Bounds(300, 250, 0, 0));
    driver.Screenshot(form, "bar");
    driver.Screenshot(WindowOf(file), "floating");
    auto image = driver.Grab(WindowOf(file));
    ASSERT_EQ(image.width, 60);
    EXPECT_EQ(image.Pixel(58, 2), ColorToRGB(clHighlight));  // the strip, right of its text
    EXPECT_EQ(image.Pixel(58, TFloatingBandWindow::kCaptionHeight + 5), ColorToRGB(clBtnFace));
    int text = 0;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < TFloatingBandWindow::kCaptionHeight; ++y) text += image.Pixel(x, y) == clWhite;
    EXPECT_GT(text, 5);  // the caption
    image = driver.Grab(bar);
    const int grip = display->Left() - TControlBar::kGripWidth + 3, middle = display->Top() + 10;
    EXPECT_EQ(image.Pixel(grip, middle), clWhite);
    EXPECT_EQ(image.Pixel(grip + 2, middle), ColorToRGB(clBtnShadow));
}

}  // namespace
