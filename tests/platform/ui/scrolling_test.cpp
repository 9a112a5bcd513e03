// Scroll bars of owner-drawn controls, and scrolling trees, list views, grids
// and scroll boxes by bar, wheel and keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/extctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Logs the scroll actions it gets, both as messages and through Scroll.
class Scroller : public TCustomControl {
public:
    explicit Scroller(TComponent* owner) : TCustomControl(owner) {}
    std::vector<std::string> messages, scrolls;
    // Writes "bar code pos", so a thumb drag to 40 on the vertical bar reads "1 5 40". It records
    // and moves nothing, which lets a test tell a reported action from a changed position.
    void Scroll(int bar, int code, int pos) override {
        scrolls.push_back(std::to_string(bar) + " " + std::to_string(code) + " " + std::to_string(pos));
    }

protected:
    // The low word of WParam holds the scroll code and the high word the thumb position, so the
    // same drag reads "V 5 40" here. The message is logged before the base class handles it and is
    // still passed on, as the base needs it and every other message.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL)
            messages.push_back((m.Msg == WM_VSCROLL ? "V " : "H ") + std::to_string(m.WParam & 0xFFFF) + " " +
                               std::to_string(m.WParam >> 16));
        TCustomControl::WndProc(m);
    }
};

// Gives each test a fresh form with a client area of 300 by 240. The controls are created with the
// form as their owner, so freeing it in TearDown frees them too, and that happens before the base
// fixture is taken down.
class ScrollingTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(300);
        form->SetClientHeight(240);
    }
    void TearDown() override {
        form->Free();
        UiTest::TearDown();
    }
    // Called once the controls are in place. Pending messages are processed so that layout and
    // bars are settled before a test measures or grabs them.
    void Show() {
        form->Show();
        driver.ProcessMessages();
    }
    TForm* form = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(ScrollingTest, BarsShowOnlyWhenTheRangeExceedsThePageAndTakeTheClientArea) {
    auto* c = New<Scroller>(form, form, "scroller");
    c->SetBounds(0, 0, 120, 100);
    Show();
    struct Case {
        int min, max, page, pos;
        bool shown;
        int clampedPos;
    };
    // The highest position is max - page + 1, with a page of 0 counted as 1. For 0..99 and page 10
    // that is 90, so 200 is cut to 90. 0..9 holds ten positions: page 10 covers them and hides the
    // bar, page 9 does not. 5..5 has a single position, so the bar hides and position 0 is raised
    // to 5.
    const Case cases[] = {
        {0, 99, 10, 5, true, 5},   {0, 99, 10, 200, true, 90}, {0, 9, 10, 3, false, 0},
        {0, 10, 0, 4, true, 4},    {5, 5, 0, 0, false, 5},     {0, 9, 9, 0, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.min) + ".." + std::to_string(k.max) + " page " + std::to_string(k.page));
        c->SetScrollInfo(SB_VERT, k.min, k.max, k.page, k.pos);
        // A shown bar takes 17 pixels of the 120, which leaves 103.
        EXPECT_EQ(c->ClientWidth(), k.shown ? 120 - 17 : 120);
        EXPECT_EQ(c->ClientHeight(), 100);
        EXPECT_EQ(c->GetScrollPos(SB_VERT), k.clampedPos);
        auto image = driver.Grab(c);
        // x = 115 lies in the strip 103..119 where the bar would be, so the control's own colour
        // is there exactly when the bar is hidden.
        EXPECT_EQ(image.Pixel(115, 50) == ColorToRGB(c->Color()), !k.shown);
    }
    // The two bars are set apart from each other: this one takes its 17 pixels from the height.
    c->SetScrollInfo(SB_HORZ, 0, 500, 100, 0);
    EXPECT_EQ(c->ClientHeight(), 100 - 17);
}

TEST_F(ScrollingTest, EachPartOfABarReachesScrollAndWndProcWithItsCode) {
    auto* c = New<Scroller>(form, form, "scroller");
    c->SetBounds(0, 0, 120, 100);
    Show();
    c->SetScrollInfo(SB_VERT, 0, 99, 10, 20);
    c->SetScrollInfo(SB_HORZ, 0, 99, 10, 0);
    struct Case {
        int bar, code, pos;
        Log expected;
    };
    // Each entry is "bar code pos". A line, page or end action is followed by code 8, the end of
    // scrolling. A drag in progress sends 5 alone, while letting the thumb go sends 5, 4 and then
    // 8. The position is filled in for the thumb codes and is 0 for the others, although the
    // vertical bar stands at 20.
    const Case cases[] = {
        {SB_VERT, SB_LINEUP, 0, {"1 0 0", "1 8 0"}},
        {SB_VERT, SB_LINEDOWN, 0, {"1 1 0", "1 8 0"}},
        {SB_VERT, SB_PAGEUP, 0, {"1 2 0", "1 8 0"}},
        {SB_VERT, SB_PAGEDOWN, 0, {"1 3 0", "1 8 0"}},
        {SB_VERT, SB_TOP, 0, {"1 6 0", "1 8 0"}},
        {SB_VERT, SB_BOTTOM, 0, {"1 7 0", "1 8 0"}},
        {SB_VERT, SB_THUMBTRACK, 40, {"1 5 40"}},
        {SB_VERT, SB_THUMBPOSITION, 50, {"1 5 50", "1 4 50", "1 8 0"}},
        {SB_HORZ, SB_LINEDOWN, 0, {"0 1 0", "0 8 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.bar) + " " + std::to_string(k.code));
        // Cleared for each case, unlike messages, which gathers them all for the count after the
        // loop.
        c->scrolls.clear();
        driver.ScrollBar(c, k.bar, k.code, k.pos);
        EXPECT_EQ(c->scrolls, k.expected);
    }
    EXPECT_EQ(c->messages.size(), 18u);
    EXPECT_EQ(c->messages[0], "V 0 0");
    // The control never moved the bar, so it stays where code put it.
    EXPECT_EQ(c->GetScrollPos(SB_VERT), 20);

    // A real click on the down arrow.
    c->scrolls.clear();
    QScrollBar* bar = nullptr;
    // The control has a bar in each direction by now, so the vertical one is picked by its
    // orientation.
    for (auto* b : WidgetOf(c)->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    // Three pixels above the bottom, in the middle of the bar, is on the arrow. Qt's own click
    // must give the same pair of actions as the driver's line down.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    EXPECT_EQ(c->scrolls, (Log{"1 1 0", "1 8 0"}));
}

// A tree of 30 rows, 6 of which fit.
TEST_F(ScrollingTest, TreeScrollsByWheelBarAndKeysKeepingItsSelection) {
    auto* tree = New<TTreeView>(form, form, "tvTree");
    // Sized from the row height, so the row numbers below hold whatever font is in use.
    tree->SetBounds(0, 0, 150, 6 * tree->ItemHeight() + 4);
    std::vector<TTreeNode*> nodes;
    for (int i = 0; i < 30; ++i) nodes.push_back(tree->Items().Add(nullptr, u"n" + plat::rtl::IntToStr(i)));
    Show();
    EXPECT_EQ(tree->ClientWidth(), 150 - 17);
    driver.SelectNode(nodes[1]);
    // One notch is three rows, so the top goes from 0 to 3. Two notches up later take it from 24
    // to 18.
    EXPECT_TRUE(driver.Wheel(tree, -WHEEL_DELTA));
    EXPECT_EQ(tree->TopItem(), nodes[3]);
    driver.ScrollBar(tree, SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(tree->TopItem(), nodes[4]);
    driver.ScrollBar(tree, SB_VERT, SB_THUMBTRACK, 10);
    EXPECT_EQ(tree->TopItem(), nodes[10]);  // trees track the thumb
    driver.ScrollBar(tree, SB_VERT, SB_BOTTOM);
    EXPECT_EQ(tree->TopItem(), nodes[24]);  // the last page stays full
    driver.Wheel(tree, 2 * WHEEL_DELTA);
    EXPECT_EQ(tree->TopItem(), nodes[18]);
    EXPECT_EQ(tree->Selected(), nodes[1]);
    // Arrow keys bring the selection back into view.
    driver.Focus(tree);
    // The selection moves from 1 to 2, which is above the view that starts at 18. The tree scrolls
    // just far enough, so row 2 becomes the top one.
    driver.Key(tree, VK_DOWN);
    EXPECT_EQ(tree->Selected(), nodes[2]);
    EXPECT_EQ(tree->TopItem(), nodes[2]);
    // Row 29 is below the view and ends up on its last line, with 24 at the top.
    driver.Key(tree, VK_END);
    EXPECT_EQ(tree->TopItem(), nodes[24]);
}

// A narrow tree: a root, a short child and a long-named child with children.
TEST_F(ScrollingTest, TreeScrollsAcrossWhenARowIsWiderThanItself) {
    auto* tree = New<TTreeView>(form, form, "tvTree");
    tree->SetBounds(0, 0, 100, 100);
    TTreeNode* root = tree->Items().Add(nullptr, u"r");
    TTreeNode* shortNode = tree->Items().AddChild(root, u"s");
    TTreeNode* longNode = tree->Items().AddChild(root, u"a long node name that reaches far past the edge");
    tree->Items().AddChild(longNode, u"leaf");
    Show();
    EXPECT_EQ(tree->ClientHeight(), 100);  // only the root shows: narrow enough
    // The long node is not expanded along with the root. Three rows now show, which still fit in
    // the 83 pixels the horizontal bar leaves, so no vertical bar appears.
    root->Expand(false);
    EXPECT_EQ(tree->ClientHeight(), 100 - 17);
    EXPECT_EQ(tree->ClientWidth(), 100);

    // The long node's expand box: a 9-pixel square from x = 2 + 19, on row 2.
    const int rowTop = 2 * tree->ItemHeight();
    const TColor edge = ColorToRGB(clBtnShadow);
    auto image = driver.Grab(tree);
    // x = 21 is the left side of the box and 16 lies outside it. After scrolling by 5 the side is
    // drawn at 16, and 21 falls inside the box.
    EXPECT_EQ(image.Pixel(21, rowTop + 5), edge);
    EXPECT_NE(image.Pixel(16, rowTop + 5), edge);
    driver.ScrollBar(tree, SB_HORZ, SB_THUMBPOSITION, 5);
    EXPECT_EQ(tree->ScrollX(), 5);
    image = driver.Grab(tree);
    EXPECT_EQ(image.Pixel(16, rowTop + 5), edge);
    EXPECT_NE(image.Pixel(21, rowTop + 5), edge);
    EXPECT_EQ(tree->TopItem(), root);  // scrolling across leaves the rows

    // Hits follow the drawing: the box is at 16..24 now, the text at 30.
    EXPECT_EQ(tree->GetNodeAt(60, rowTop + 8), longNode);
    // x = 18 is inside the box: the node expands, but the selection stays empty.
    tree->UserMouseDown(mbLeft, ssLeft, 18, rowTop + 8);
    tree->UserMouseUp(mbLeft, 0, 18, rowTop + 8);
    EXPECT_TRUE(longNode->Expanded());
    EXPECT_EQ(tree->Selected(), nullptr);
    tree->UserMouseDown(mbLeft, ssLeft, 32, rowTop + 8);  // on the text: selects
    tree->UserMouseUp(mbLeft, 0, 32, rowTop + 8);
    EXPECT_EQ(tree->Selected(), longNode);
    EXPECT_TRUE(longNode->Expanded());

    // The editor opens over the scrolled text.
    ASSERT_TRUE(longNode->EditText());
    auto* editor = WidgetOf(tree)->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text starts at 2 + 19 + 14 = 35 unscrolled and at 30 after scrolling by 5. The editor
    // begins 2 pixels before it, at 28.
    EXPECT_EQ(editor->geometry().left(), 2 + 19 + 14 - 2 - 5);
    EXPECT_EQ(editor->geometry().top(), rowTop);
    driver.ScrollBar(tree, SB_HORZ, SB_LINEDOWN);  // a line: a few pixels; the editor follows
    // A line across is 8 pixels, so 5 becomes 13 and the editor moves from 28 to 20.
    EXPECT_EQ(tree->ScrollX(), 13);
    EXPECT_EQ(editor->geometry().left(), 2 + 19 + 14 - 2 - 13);
    // Closes the editor, so that the keys below go to the tree.
    driver.Key(tree, VK_ESCAPE);

    // Keys keep their tree meaning; a selected text start scrolled out comes back.
    driver.Focus(tree);
    // Left and Right collapse and expand the selected node here. They must not scroll across,
    // though a horizontal bar is showing.
    driver.Key(tree, VK_LEFT);
    EXPECT_FALSE(longNode->Expanded());
    driver.Key(tree, VK_RIGHT);
    EXPECT_TRUE(longNode->Expanded());
    EXPECT_EQ(tree->ScrollX(), 13);  // its text showed: no jump
    driver.ScrollBar(tree, SB_HORZ, SB_BOTTOM);
    const int far = tree->ScrollX();
    // More than 100 puts the text starts at 35 out of view to the left, which the next key has to
    // undo.
    EXPECT_GT(far, 100);
    QScrollBar* across = nullptr;
    for (auto* b : WidgetOf(tree)->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal) across = b;
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->value(), far);
    driver.Key(tree, VK_UP);
    EXPECT_EQ(tree->Selected(), shortNode);
    // The short node's box place is at 21, so scrolling to 19 leaves a margin of 2 pixels before
    // it and puts the text at 16.
    EXPECT_EQ(tree->ScrollX(), 19);  // its box and text in view
    driver.Key(tree, VK_DOWN);
    // The long node's text starts at 16 as well. It counts as in view although its end is cut off,
    // so nothing moves.
    EXPECT_EQ(tree->ScrollX(), 19);
    // The driver clicks where the scrolled tree draws: the text selects, the box toggles.
    driver.ScrollBar(tree, SB_HORZ, SB_THUMBPOSITION, 12);
    EXPECT_TRUE(driver.SelectNode(longNode));
    EXPECT_TRUE(longNode->Expanded());
    driver.ToggleNode(longNode);
    EXPECT_FALSE(longNode->Expanded());
    driver.ToggleNode(longNode);
    EXPECT_EQ(tree->ScrollX(), 12);
    driver.ScrollBar(tree, SB_HORZ, SB_THUMBPOSITION, 19);
    // A page across is the client width, so 19 becomes 119.
    driver.ScrollBar(tree, SB_HORZ, SB_PAGEDOWN);
    EXPECT_EQ(tree->ScrollX(), 19 + tree->ClientWidth());

    // Without the long row the bar goes and the drawing comes back.
    longNode->SetText(u"l");
    EXPECT_EQ(tree->ClientHeight(), 100);
    EXPECT_EQ(tree->ScrollX(), 0);
    EXPECT_EQ(driver.Grab(tree).Pixel(21, rowTop + 5), edge);
}

TEST_F(ScrollingTest, ListViewScrollsRowsAndColumnsWiderThanItself) {
    auto* view = New<TListView>(form, form, "lvItems");
    // The 17 pixels are for the horizontal bar that the two columns of 150 bring up, so exactly
    // five rows show below the header.
    view->SetBounds(0, 0, 200, view->HeaderHeight() + 5 * view->RowHeight() + 17);
    view->AddColumn(u"Name", 150);
    view->AddColumn(u"Size", 150);
    for (int i = 0; i < 30; ++i) view->Items().Add()->SetCaption(u"item" + plat::rtl::IntToStr(i));
    Show();
    EXPECT_EQ(view->ClientHeight(), view->Height() - 17);  // columns wider than the view
    EXPECT_EQ(view->ClientWidth(), 200 - 17);
    driver.SelectItem(view->Items()[0]);
    driver.Wheel(view, -WHEEL_DELTA);
    EXPECT_EQ(view->TopItem(), view->Items()[3]);
    // A page is the five visible rows: the top goes from 3 to 8.
    driver.ScrollBar(view, SB_VERT, SB_PAGEDOWN);
    EXPECT_EQ(view->TopItem(), view->Items()[8]);
    EXPECT_EQ(view->Selected(), view->Items()[0]);
    // Scrolling across leaves the rows where they were.
    driver.ScrollBar(view, SB_HORZ, SB_THUMBPOSITION, 150);
    EXPECT_EQ(view->GetItemAt(5, view->HeaderHeight() + 2), view->Items()[8]);
    // As far right as it goes, the last column's edge is at the client's edge.
    EXPECT_EQ(driver.Grab(view).Pixel(view->ClientWidth() - 1, 5), ColorToRGB(clBtnShadow));
    // Scrolling back a line moves the last column's edge to the right and out of view, so the
    // plain header face is at that pixel.
    driver.ScrollBar(view, SB_HORZ, SB_LINEUP);
    EXPECT_EQ(driver.Grab(view).Pixel(view->ClientWidth() - 1, 5), ColorToRGB(clBtnFace));
    driver.Focus(view);
    // The selection goes from item 0 to item 1, both above the view, and the list scrolls up until
    // item 1 is on top.
    driver.Key(view, VK_DOWN);
    EXPECT_EQ(view->Selected(), view->Items()[1]);
    EXPECT_EQ(view->TopItem(), view->Items()[1]);
}

TEST_F(ScrollingTest, GridFollowsTheThumbOnlyWithThumbTracking) {
    auto* grid = New<TStringGrid>(form, form, "sgCells");
    grid->SetBounds(0, 0, 200, 150);
    grid->SetRowCount(30);
    grid->SetColCount(12);
    Show();
    // Row 0 is a fixed heading, so the scrolling rows start at 1. The thumb's positions below are
    // row numbers as well.
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_TRUE(driver.Wheel(grid, -WHEEL_DELTA));
    EXPECT_EQ(grid->TopRow(), 4);
    driver.ScrollBar(grid, SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(grid->TopRow(), 5);
    driver.ScrollBar(grid, SB_VERT, SB_THUMBTRACK, 12);
    EXPECT_EQ(grid->TopRow(), 5);  // moves when the thumb is let go
    driver.ScrollBar(grid, SB_VERT, SB_THUMBPOSITION, 12);
    EXPECT_EQ(grid->TopRow(), 12);
    grid->SetOptions(grid->Options() | goThumbTracking);
    driver.ScrollBar(grid, SB_VERT, SB_THUMBTRACK, 15);
    EXPECT_EQ(grid->TopRow(), 15);
    // Letting go where the drag already brought the grid changes nothing.
    driver.ScrollBar(grid, SB_VERT, SB_THUMBPOSITION, 15);
    EXPECT_EQ(grid->TopRow(), 15);
    EXPECT_EQ(grid->Row(), 1);  // the current cell stays
    driver.ScrollBar(grid, SB_HORZ, SB_LINEDOWN);
    EXPECT_EQ(grid->LeftCol(), 2);
    // Moving the current cell brings it into view, across and down.
    driver.Focus(grid);
    // Six steps from column 1 end on column 7.
    for (int i = 0; i < 6; ++i) driver.Key(grid, VK_RIGHT);
    EXPECT_EQ(grid->Col(), 7);
    // An empty rectangle would also pass the next check, so this one rules it out first.
    EXPECT_FALSE(grid->CellRect(7, grid->Row()).Right == 0);
    EXPECT_LE(grid->CellRect(7, grid->Row()).Right, grid->ClientWidth());
    EXPECT_EQ(grid->TopRow(), 1);  // the current row 1 came back into view
}

TEST_F(ScrollingTest, ScrollBoxScrollsItsChildrenByBarAndByAWheelOverThem) {
    auto* box = New<TScrollBox>(form, form, "sbBox");
    box->SetBounds(0, 0, 150, 120);
    auto* top = New<TPanel>(form, box, "pnTop");
    top->SetBounds(0, 0, 100, 50);
    auto* far = New<TPanel>(form, box, "pnFar");
    // The far panel's bottom edge is at 350, which sets the height the box scrolls over; its
    // client height is 120.
    far->SetBounds(0, 300, 100, 50);
    Show();
    EXPECT_EQ(box->ClientWidth(), 150 - 17);
    EXPECT_EQ(box->ClientHeight(), 120);
    // Taken before scrolling, to measure how far the panel moves on the screen.
    const TPoint before = far->ClientToScreen({0, 0});
    EXPECT_TRUE(driver.Wheel(top, -WHEEL_DELTA));  // over a child: the box scrolls
    EXPECT_EQ(box->ScrollY(), 24);
    // Top stays at the panel's place in the content. Scrolling shifts where it is shown, so its
    // screen position and its Qt widget move by 24 while its bounds do not.
    EXPECT_EQ(far->Top(), 300);
    EXPECT_EQ(far->ClientToScreen({0, 0}).Y, before.Y - 24);
    EXPECT_EQ(WidgetOf(far)->mapTo(WidgetOf(box), QPoint(0, 0)).y(), 300 - 24);
    driver.ScrollBar(box, SB_VERT, SB_BOTTOM);
    EXPECT_EQ(box->ScrollY(), 350 - 120);
    driver.ScrollBar(box, SB_VERT, SB_PAGEUP);
    // A page is the client height: 230 - 120 = 110.
    EXPECT_EQ(box->ScrollY(), 350 - 240);
    EXPECT_EQ(box->ScrollX(), 0);
}

TEST_F(ScrollingTest, QtWheelOverATreeOrItsBarScrollsItOnce) {
    auto* tree = New<TTreeView>(form, form, "tvTree");
    tree->SetBounds(0, 0, 150, 100);
    for (int i = 0; i < 30; ++i) tree->Items().Add(nullptr, u"n" + plat::rtl::IntToStr(i));
    Show();
    QWidget* w = WidgetOf(tree);
    // Sent straight to the widget, past the driver, as a mouse wheel would come in: no pixel delta
    // and one notch of angle. If both the tree and its bar acted on it, the top would be row 6 and
    // not 3.
    QWheelEvent event(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -WHEEL_DELTA),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    EXPECT_EQ(tree->TopItem(), tree->Items().Item(3));
    // Over the bar too, and the bar follows the tree.
    QScrollBar* bar = w->findChild<QScrollBar*>();
    for (auto* b : w->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    QWheelEvent overBar(QPointF(5, 20), bar->mapToGlobal(QPointF(5, 20)), QPoint(), QPoint(0, -WHEEL_DELTA),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &overBar);
    // Three rows more, from 3 to 6. Here too a second handling would show, as row 9.
    EXPECT_EQ(tree->TopItem(), tree->Items().Item(6));
    EXPECT_EQ(bar->value(), 6);
}

TEST_F(ScrollingTest, MemoScrollsItsViewByTheWheel) {
    auto* memo = New<TMemo>(form, form, "mText");
    memo->SetBounds(0, 0, 150, 80);
    for (int i = 0; i < 40; ++i) memo->Lines().Add(u"line " + plat::rtl::IntToStr(i));
    Show();
    // The cast relies on a memo's widget being a QPlainTextEdit. That editor's vertical bar counts
    // lines and not pixels, so a notch adds 3.
    QScrollBar* bar = static_cast<QPlainTextEdit*>(WidgetOf(memo))->verticalScrollBar();
    bar->setValue(10);
    EXPECT_TRUE(driver.Wheel(memo, -WHEEL_DELTA));
    EXPECT_EQ(bar->value(), 13);
    // Half a notch is worth a line and a half. One line is moved at once, from 13 to 12, and the
    // rest is kept, so the second half moves two, to 10.
    driver.Wheel(memo, WHEEL_DELTA / 2);  // half notches add up
    EXPECT_EQ(bar->value(), 12);
    driver.Wheel(memo, WHEEL_DELTA / 2);
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(ScrollingTest, MemoSetByTheProgramShowsItsFirstLineAndTypingKeepsTheCaretAtTheEnd) {
    auto* memo = New<TMemo>(form, form, "mSummary");
    memo->SetBounds(0, 0, 150, 80);
    Show();
    auto* edit = static_cast<QPlainTextEdit*>(WidgetOf(memo));
    plat::ui::UString text;
    for (int i = 0; i < 40; ++i) text += u"line " + plat::rtl::IntToStr(i) + u"\r\n";
    memo->SetText(text);
    // Setting the text must leave both view and caret at the start, or a long text would open at
    // its end.
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit->textCursor().position(), 0);
    // Adding a line at the end does not pull the view down to it.
    memo->Lines().Add(u"one more");
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);

    memo->SetText(u"");
    // Each typed letter changes the text too. If that sent the caret back to the start as SetText
    // does, "abc" would come out reversed.
    driver.Type(memo, u"abc");
    EXPECT_EQ(memo->Text(), u"abc");
    EXPECT_EQ(edit->textCursor().position(), 3);
}

TEST_F(ScrollingTest, MemoMarksColourTheirRunsAcrossLineBreaksUntilTheTextChanges) {
    auto* memo = New<TMemo>(form, form, "mText");
    memo->SetBounds(0, 0, 200, 80);
    Show();
    auto* edit = static_cast<QPlainTextEdit*>(WidgetOf(memo));
    // "first line" is 10 characters, the break 2 and "second " 7, which makes 19. Qt keeps the
    // break as one character and has the word at 18, so a mark passed on unchanged would select
    // "urd".
    memo->SetText(u"first line\r\nsecond wurd");
    // "wurd" stands at 19 of Text(), which counts the line break as two.
    memo->SetTextMarks({{19, 4, 0x000080}});
    const QList<QTextEdit::ExtraSelection> selections = edit->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].cursor.selectedText(), QString("wurd"));
    EXPECT_EQ(selections[0].format.foreground().color(), ToQtColor(0x000080));
    // Marks past the end are cut; any change of the text drops them.
    memo->SetTextMarks({{19, 40, 0x000080}});
    ASSERT_EQ(edit->extraSelections().size(), 1);
    EXPECT_EQ(edit->extraSelections()[0].cursor.selectedText(), QString("wurd"));
    // Typing and a change made by the program both drop the marks, because their offsets belong to
    // the text they were set for.
    driver.Type(memo, u"x");
    EXPECT_TRUE(memo->TextMarks().empty());
    EXPECT_TRUE(edit->extraSelections().isEmpty());
    memo->SetTextMarks({{0, 5, 0x000080}});
    memo->Lines().Add(u"third");
    EXPECT_TRUE(memo->TextMarks().empty());
}

}  // namespace
