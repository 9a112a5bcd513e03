// The drag loop: when a drag starts, what targets hear, the cursor, Escape,
// handlers that free controls, real Qt mouse input, and the splitter.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

const char* StateName(TDragState s) { return s == dsDragEnter ? "enter" : s == dsDragMove ? "move" : "leave"; }

// A form with a source panel and two target panels side by side, 100 px each.
class DragDropTest : public plat::testkit::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(400);
        form->SetClientHeight(200);
        source = Panel("pSource", 0);
        first = Panel("pFirst", 100);
        second = Panel("pSecond", 200);
        source->OnStartDrag = [this](TObject*) { log.push_back("start"); };
        source->OnEndDrag = [this](TObject*, TObject* target, int x, int y) {
            log.push_back("end " + (target ? static_cast<TControl*>(target)->Name() : std::string("null")) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        Target(first, acceptFirst);
        Target(second, acceptSecond);
    }
    void TearDown() override {
        form->Hide();
        form->Free();
        EXPECT_EQ(Screen->Cursor(), crDefault);
        UiTest::TearDown();
    }
    TPanel* Panel(const char* name, int left) {
        auto* p = New<TPanel>(form, form, name);
        p->SetBounds(left, 0, 100, 100);
        return p;
    }
    // Logs what the target hears and answers `accept`.
    void Target(TControl* c, const bool& accept) {
        c->OnDragOver = [this, c, &accept](TObject*, TObject* src, int x, int y, TDragState state, bool& a) {
            EXPECT_EQ(src, source);
            log.push_back(c->Name() + " " + StateName(state) + " " + std::to_string(x) + "," + std::to_string(y));
            a = accept;
        };
        c->OnDragDrop = [this, c](TObject*, TObject*, int x, int y) {
            log.push_back(c->Name() + " drop " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    // Moves the pointer, held on the source, to (x, y) of `over`.
    void MoveTo(TControl* over, int x, int y) {
        TPoint p = source->ScreenToClient(over->ClientToScreen({x, y}));
        source->UserMouseMove(ssLeft, p.X, p.Y);
    }
    void ReleaseOn(TControl* over, int x, int y) {
        TPoint p = source->ScreenToClient(over->ClientToScreen({x, y}));
        source->UserMouseUp(mbLeft, 0, p.X, p.Y);
    }

    TForm* form = nullptr;
    TPanel *source = nullptr, *first = nullptr, *second = nullptr;
    bool acceptFirst = true, acceptSecond = true;
    std::vector<std::string> log;
};

struct StartCase {
    const char* what;
    TDragMode mode;
    int begin;  // -1 none; else BeginDrag(begin != 0) in OnMouseDown
    TMouseButton button;
    int dx, dy;
    bool startsAtPress, startsAfterMove;
};

TEST_F(DragDropTest, ADragStartsByModeOrBeginDragAndTheFivePixelThreshold) {
    const StartCase cases[] = {
        {"automatic, left", dmAutomatic, -1, mbLeft, 0, 0, true, true},
        {"automatic, right", dmAutomatic, -1, mbRight, 10, 0, false, false},
        {"manual", dmManual, -1, mbLeft, 10, 10, false, false},
        {"BeginDrag(true)", dmManual, 1, mbLeft, 0, 0, true, true},
        {"BeginDrag(false), 4 px", dmManual, 0, mbLeft, 4, -4, false, false},
        {"BeginDrag(false), 5 px across", dmManual, 0, mbLeft, 5, 0, false, true},
        {"BeginDrag(false), 5 px up", dmManual, 0, mbLeft, 0, -5, false, true},
    };
    form->Show();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        source->SetDragMode(c.mode);
        source->OnMouseDown = [&c, this](TObject*, TMouseButton, TShiftState, int, int) {
            if (c.begin >= 0) source->BeginDrag(c.begin != 0);
        };
        int moves = 0, ups = 0;
        source->OnMouseMove = [&moves](TObject*, TShiftState, int, int) { ++moves; };
        source->OnMouseUp = [&ups](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
        log.clear();
        source->UserMouseDown(c.button, c.button == mbLeft ? ssLeft : ssRight, 50, 50);
        EXPECT_EQ(!log.empty(), c.startsAtPress);
        source->UserMouseMove(ssLeft, 50 + c.dx, 50 + c.dy);
        const bool started = !log.empty();
        EXPECT_EQ(started, c.startsAfterMove);
        EXPECT_EQ(moves, started ? 0 : 1);  // a running drag takes the moves
        source->UserMouseUp(c.button, 0, 50 + c.dx, 50 + c.dy);
        // A drag ends with OnEndDrag (the source refuses itself); the release
        // then reaches the control only when no drag took it.
        EXPECT_EQ(log.size(), started ? 2u : 0u);
        EXPECT_EQ(ups, started && (c.dx || c.dy) ? 0 : 1);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

TEST_F(DragDropTest, TargetsHearEnterMoveLeaveInOrderAndTheCursorFollowsTheirAnswer) {
    source->SetDragMode(dmAutomatic);
    acceptFirst = false;
    Screen->SetCursor(crIBeam);
    form->Show();
    std::vector<TCursor> cursors;
    source->UserMouseDown(mbLeft, ssLeft, 50, 50);
    cursors.push_back(Screen->Cursor());  // over the source, which takes no drop
    MoveTo(first, 10, 10);
    cursors.push_back(Screen->Cursor());
    first->BeginDrag(true);  // one drag at a time
    MoveTo(first, 20, 30);
    MoveTo(second, 5, 6);
    cursors.push_back(Screen->Cursor());
    MoveTo(second, 7, 8);
    source->UserMouseUp(mbRight, 0, 0, 0);  // another button's release leaves the drag running
    ReleaseOn(second, 7, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pFirst enter 10,10", "pFirst move 20,30", "pFirst leave 105,6",
                                             "pSecond enter 5,6", "pSecond move 7,8", "pSecond drop 7,8",
                                             "end pSecond 7,8"}));
    EXPECT_EQ(cursors, (std::vector<TCursor>{crNoDrop, crNoDrop, crDrag}));
    EXPECT_EQ(Screen->Cursor(), crIBeam);

    // Released over a target that refuses: it hears the leave, nothing drops.
    log.clear();
    source->UserMouseDown(mbLeft, ssLeft, 50, 50);
    ReleaseOn(first, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pFirst enter 50,50", "pFirst leave 50,50", "end null 0,0"}));
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    Screen->SetCursor(crDefault);
}

TEST_F(DragDropTest, TheFrontFormTakesThePointerAndAFormWithoutInputCoversTheOthers) {
    source->SetDragMode(dmAutomatic);
    form->Show();
    auto* front = new TForm(Application);
    front->SetName("fFront");
    front->SetClientWidth(100);
    front->SetClientHeight(100);
    auto* cover = New<TPanel>(front, front, "pCover");
    cover->SetAlign(alClient);
    bool acceptCover = true;
    Target(cover, acceptCover);
    front->Show();
    const TPoint at = second->ClientToScreen({10, 10});
    // Left and Top place the window's frame; its client area starts inside it.
    const TPoint client = front->ClientToScreen({0, 0});
    front->SetLeft(at.X - 20 - (client.X - front->Left()));
    front->SetTop(at.Y - 20 - (client.Y - front->Top()));
    ASSERT_EQ(cover->ClientToScreen({20, 20}), at);
    EXPECT_TRUE(driver.Drag(source, {50, 50}, second, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pCover enter 20,20", "pCover drop 20,20", "end pCover 20,20"}));
    // While only the source's form takes input, the front form covers the target.
    log.clear();
    Application->DisableTaskWindows(form);
    EXPECT_FALSE(driver.Drag(source, {50, 50}, second, {10, 10}));
    Application->EnableTaskWindows();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end null 0,0"}));
    // Hidden, it covers nothing.
    front->Hide();
    log.clear();
    EXPECT_TRUE(driver.Drag(source, {50, 50}, second, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pSecond enter 10,10", "pSecond drop 10,10",
                                             "end pSecond 10,10"}));
    front->Free();
}

TEST_F(DragDropTest, EscapeCancelsWhereverTheFocusIs) {
    source->SetDragMode(dmAutomatic);
    auto* edit = New<TEdit>(form, form, "eFocus");
    edit->SetBounds(0, 150, 100, 21);
    auto* cancel = New<TButton>(form, form, "bCancel");
    cancel->SetBounds(200, 150, 75, 25);
    cancel->SetCancel(true);
    int keys = 0, clicks = 0;
    edit->OnKeyDown = [&keys](TObject*, uint16_t&, TShiftState) { ++keys; };
    cancel->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    driver.Focus(edit);
    driver.DragAndEscape(source, {50, 50}, second, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pSecond enter 10,10", "pSecond leave 10,10", "end null 0,0"}));
    EXPECT_EQ(keys, 0);    // the drag took the key
    EXPECT_EQ(clicks, 0);  // before the dialog keys
    // Afterwards Escape is an ordinary key again.
    driver.Key(edit, VK_ESCAPE);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DragDropTest, HandlersMayFreeTheTargetOrTheSource) {
    source->SetDragMode(dmAutomatic);
    form->Show();
    // The target goes in its own OnDragOver: it is forgotten, nothing drops.
    second->OnDragOver = [this](TObject* sender, TObject*, int, int, TDragState, bool& accept) {
        accept = true;
        log.push_back("gone");
        second = nullptr;
        static_cast<TControl*>(sender)->Free();
    };
    EXPECT_FALSE(driver.Drag(source, {50, 50}, second, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "gone", "end null 0,0"}));
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // The source goes: the drag ends silently, and the next drag runs.
    log.clear();
    first->OnDragOver = [this](TObject*, TObject* src, int, int, TDragState, bool& accept) {
        accept = true;
        log.push_back("free source");
        static_cast<TControl*>(src)->Free();
    };
    EXPECT_FALSE(driver.Drag(source, {50, 50}, first, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "free source"}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    source = Panel("pSource2", 300);
    source->SetDragMode(dmAutomatic);
    Target(first, acceptFirst);
    log.clear();
    EXPECT_TRUE(driver.Drag(source, {50, 50}, first, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"pFirst enter 10,10", "pFirst drop 10,10"}));

    // Freed while its drag waits for the threshold: nothing starts, nothing is blocked.
    log.clear();
    source->SetDragMode(dmManual);
    source->OnMouseDown = [](TObject* sender, TMouseButton, TShiftState, int, int) {
        static_cast<TControl*>(sender)->BeginDrag(false);
    };
    source->OnMouseMove = [](TObject* sender, TShiftState, int, int) { static_cast<TControl*>(sender)->Free(); };
    source->UserMouseDown(mbLeft, ssLeft, 50, 50);
    source->UserMouseMove(ssLeft, 51, 50);
    first->UserMouseMove(ssLeft, 90, 90);
    first->UserMouseUp(mbLeft, 0, 90, 90);
    EXPECT_TRUE(log.empty());
    source = first;
    first->SetDragMode(dmAutomatic);
    first->UserMouseDown(mbLeft, ssLeft, 10, 10);
    first->UserMouseUp(mbLeft, 0, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"pFirst enter 10,10", "pFirst leave 10,10"}));
}

TEST_F(DragDropTest, TreeNodesDragThroughTheLoopAndACycleIsStillRefused) {
    auto* from = New<TTreeView>(form, form, "tvFrom");
    from->SetBounds(0, 100, 150, 100);
    from->SetDragMode(dmAutomatic);
    auto* to = New<TTreeView>(form, form, "tvTo");
    to->SetBounds(150, 100, 150, 100);
    TTreeNode* a = from->Items().Add(nullptr, u"a");
    TTreeNode* a1 = from->Items().AddChild(a, u"a1");
    TTreeNode* target = to->Items().Add(nullptr, u"target");
    form->Show();
    a->Expand(false);
    int asked = 0, drops = 0, ups = 0;
    from->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
        ++asked;
        accept = true;
    };
    from->OnDragDrop = [&](TObject*, TObject*, int, int) { ++drops; };
    from->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    to->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState, bool& accept) { accept = src == from; };
    to->OnDragDrop = [&](TObject*, TObject* src, int, int) {
        EXPECT_EQ(to->DropTarget(), target);
        to->Items().AddChild(to->DropTarget(), u"")->Assign(*static_cast<TTreeView*>(src)->DraggedNode());
    };
    // A click is a click: the automatic drag it starts drops nothing.
    EXPECT_TRUE(driver.SelectNode(a1));
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(ups, 1);
    // Onto itself or its own child: refused before the handler is asked.
    asked = 0;
    EXPECT_FALSE(driver.DragNode(a, from, a1));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_TRUE(driver.DragNode(a, to, target));
    ASSERT_EQ(target->Count(), 1);
    EXPECT_EQ(target->Item(0)->Count(), 1);  // with its child
    EXPECT_EQ(from->Items().Count(), 2);
    // A drag that leaves the tree leaves no drop target behind.
    const TRect onA = from->NodeRect(a), onTarget = to->NodeRect(target);
    driver.DragAndEscape(from, {30, (onA.Top + onA.Bottom) / 2}, to, {30, (onTarget.Top + onTarget.Bottom) / 2});
    EXPECT_EQ(to->DropTarget(), nullptr);
    EXPECT_EQ(target->Count(), 1);
    // Dragging the selected node is no click on it: no edit opens afterwards.
    int editing = 0;
    from->OnEditing = [&](TObject*, TTreeNode*, bool&) { ++editing; };
    ASSERT_TRUE(driver.SelectNode(a));
    EXPECT_TRUE(driver.DragNode(a, to, target));
    driver.AdvanceTime(1000);
    EXPECT_EQ(editing, 0);
}

TEST_F(DragDropTest, RealMouseEventsRunTheDrag) {
    source->SetDragMode(dmAutomatic);
    auto* edit = New<TEdit>(form, form, "eFocus");
    edit->SetBounds(0, 150, 100, 21);
    form->Show();
    driver.ProcessMessages();
    // Through the window: Qt routes the moves and the release to the pressed
    // widget while the button is held.
    QWindow* window = WidgetOf(form)->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(window, QPoint(60, 50));
    QTest::mouseMove(window, QPoint(210, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(210, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pSecond enter 10,20", "pSecond drop 10,20",
                                             "end pSecond 10,20"}));
    // Events sent straight to the source widget, with a drag that waits for the
    // threshold; Escape pressed in another widget cancels it.
    source->SetDragMode(dmManual);
    source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); };
    log.clear();
    driver.Focus(edit);
    QWidget* w = WidgetOf(source);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(w, QPoint(53, 50));
    EXPECT_TRUE(log.empty());
    QTest::mouseMove(w, QPoint(150, 30));
    QTest::keyClick(WidgetOf(edit), Qt::Key_Escape);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "pFirst enter 50,30", "pFirst leave 50,30", "end null 0,0"}));
}

TEST_F(DragDropTest, TheSplitterShowsTheCursorOfItsAxisAndFollowsTheMouse) {
    auto* left = New<TPanel>(form, form, "pLeft");
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* splitter = New<TSplitter>(form, form, "spSplit");
    auto* rest = New<TPanel>(form, form, "pRest");
    rest->SetAlign(alClient);
    source->SetVisible(false);
    first->SetVisible(false);
    second->SetVisible(false);
    form->Show();
    driver.ProcessMessages();
    QWidget* w = WidgetOf(splitter);
    const std::pair<TAlign, Qt::CursorShape> aligns[] = {
        {alLeft, Qt::SizeHorCursor}, {alTop, Qt::SizeVerCursor}, {alRight, Qt::SizeHorCursor},
        {alBottom, Qt::SizeVerCursor}, {alLeft, Qt::SizeHorCursor}};
    for (auto [align, shape] : aligns) {
        splitter->SetAlign(align);
        EXPECT_EQ(splitter->Cursor(), shape == Qt::SizeHorCursor ? crHSplit : crVSplit);
        EXPECT_EQ(w->cursor().shape(), shape);
    }
    driver.ProcessMessages();
    ASSERT_EQ(splitter->Left(), 100);
    // Real events through the window, which sends them to the pressed splitter.
    QWindow* window = WidgetOf(form)->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(101, 10));
    QTest::mouseMove(window, QPoint(121, 10));
    EXPECT_EQ(left->Width(), 120);
    driver.ProcessMessages();  // the splitter has moved under the pointer
    EXPECT_EQ(splitter->Left(), 120);
    QTest::mouseMove(window, QPoint(131, 10));
    EXPECT_EQ(left->Width(), 130);
    QTest::mouseMove(window, QPoint(-100, 10));
    EXPECT_EQ(left->Width(), splitter->MinSize());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(-100, 10));
    QTest::mouseMove(window, QPoint(100, 10));  // no button: nothing moves
    EXPECT_EQ(left->Width(), splitter->MinSize());
}

}  // namespace
