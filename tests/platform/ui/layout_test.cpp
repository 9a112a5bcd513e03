// Layout without coordinates: rows, alignment, hidden children, geometry reads.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "plat/testkit/sampleforms.h"
#include "plat/testkit/uitest.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;
using plat::testkit::TfrmSample;

// Checks geometry on real forms: controls that flow without overlap, sizes held within limits, a
// window moved off a point, hidden and wrapping children, and the colours of a grabbed form. The
// tests build their forms on Application, read positions and sizes back, and free the form at the
// end, since the fixture adds nothing to UiTest. Reading a position lays the form out, so several
// tests never show theirs. Those that look at the Qt widget or at pixels call Show first.
class LayoutTest : public plat::testkit::UiTest {};

bool Overlap(TControl* a, TControl* b) { return a->BoundsRect().Intersects(b->BoundsRect()); }

TEST_F(LayoutTest, FlowChildrenDoNotOverlapAndLabelledRowsAlign) {
    auto* form = new TfrmSample(Application);
    std::vector<TControl*> flow = {form->lName, form->eName, form->lKind, form->cbKind, form->lCount, form->eCount,
                                   form->udCount, form->bBrowse, form->xbEnabled, form->pcMain, form->pButtons};
    // The inner index starts past the outer one, so a control is not compared with itself and a
    // pair is tested once: 11 controls give 55 pairs.
    for (size_t i = 0; i < flow.size(); ++i)
        for (size_t j = i + 1; j < flow.size(); ++j)
            EXPECT_FALSE(Overlap(flow[i], flow[j])) << flow[i]->Name() << " overlaps " << flow[j]->Name();
    // The edits of labelled rows share one left edge, right of the widest label.
    EXPECT_EQ(form->eName->Left(), form->cbKind->Left());
    EXPECT_EQ(form->eName->Left(), form->eCount->Left());
    EXPECT_GT(form->eName->Left(), form->lKind->Left() + form->lKind->Width());
    // Joined controls continue the row of the edit.
    EXPECT_EQ(form->udCount->Top(), form->eCount->Top());
    EXPECT_EQ(form->bBrowse->Top(), form->eCount->Top());
    EXPECT_EQ(form->eCount->Height(), 21);
    EXPECT_EQ(form->xbEnabled->Height(), 17);
    // The dialog buttons sit at the bottom, right-aligned, in one row.
    EXPECT_EQ(form->bOK->Top(), form->bCancel->Top());
    EXPECT_LT(form->bOK->Left(), form->bCancel->Left());
    EXPECT_EQ(form->bHelp->Left() + form->bHelp->Width(), form->pButtons->ClientWidth() - 8);
    EXPECT_EQ(form->pButtons->Top() + form->pButtons->Height(), form->ClientHeight());
    form->Free();
}

TEST_F(LayoutTest, ConstraintsLimitSizesAndTheWindow) {
    auto* form = new TForm(Application);
    // The starting size breaks the limits both ways, too wide at 500 and too low at 100, so
    // setting the constraints has to change width and height.
    form->SetClientWidth(500);
    form->SetClientHeight(100);
    form->SetConstraints({.MinWidth = 240, .MinHeight = 300, .MaxWidth = 400});
    EXPECT_EQ(form->Width(), 400);  // the current size follows at once
    EXPECT_EQ(form->Height(), 300);
    struct Case { int w, h, expectedW, expectedH; };
    // The cases lie under both minimums, inside the range, and over the maximum width. No
    // MaxHeight is given, so 900 by 900 becomes 400 by 900.
    for (const Case& c : {Case{100, 100, 240, 300}, Case{300, 350, 300, 350}, Case{900, 900, 400, 900}}) {
        form->SetWidth(c.w);
        form->SetHeight(c.h);
        EXPECT_EQ(form->Width(), c.expectedW);
        EXPECT_EQ(form->Height(), c.expectedH);
        // Setting all bounds in one call must clamp just as the single setters do.
        form->SetBounds(0, 0, c.w, c.h);
        EXPECT_EQ(form->Width(), c.expectedW);
        EXPECT_EQ(form->Height(), c.expectedH);
    }
    form->Show();
    // The limits must reach the Qt widget too, because Qt applies them when the user drags the
    // window's edge.
    EXPECT_EQ(WidgetOf(form)->minimumSize(), QSize(240, 300));
    EXPECT_EQ(WidgetOf(form)->maximumWidth(), 400);
    form->Free();
}

// A window that covers a point moves the shortest way that uncovers it (and the margin around it)
// while it stays on the screen; one that does not cover it stays where it is.
TEST_F(LayoutTest, MoveClearOfUncoversThePointAndStaysOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint middle = screen.center();
    struct Case {
        const char* name;
        QPoint topLeft;  // of the window, from the screen's middle
        QPoint point;    // from the screen's middle
        bool moves;
    };
    // With a margin of 30, a window starting 25 right of the point still reaches into the margin
    // and moves, while one starting at 60 stays. In the last case the point is 20 pixels from the
    // screen's left edge, so the window cannot clear it to the left without leaving the screen.
    const Case cases[] = {
        {"over the point", {-100, -80}, {0, 0}, true},
        {"its edge on the margin", {25, -80}, {0, 0}, true},
        {"beside it", {60, -80}, {0, 0}, false},
        {"at the screen's left edge", {screen.left() - middle.x(), -80}, {screen.left() - middle.x() + 20, 0}, true},
    };
    for (const Case& c : cases) {
        auto* form = new TForm(Application);
        form->SetClientWidth(200);
        form->SetClientHeight(160);
        form->SetPosition(poDesigned);
        form->SetBounds(middle.x() + c.topLeft.x(), middle.y() + c.topLeft.y(), 200, 160);
        form->Show();
        const QRect before = WidgetOf(form)->frameGeometry();
        const QPoint point = middle + c.point;
        form->MoveClearOf(TPoint{point.x(), point.y()}, 30);
        const QRect after = WidgetOf(form)->frameGeometry();
        EXPECT_EQ(after != before, c.moves) << c.name;
        // The kept-clear square is the point's own pixel plus 30 on either side, hence 61.
        EXPECT_FALSE(after.intersects(QRect(point - QPoint(30, 30), QSize(61, 61)))) << c.name;
        EXPECT_TRUE(screen.contains(after)) << c.name;
        // The form's own Left must follow the move, not just the widget's position.
        EXPECT_EQ(form->Left(), after.x()) << c.name;
        form->Free();
    }
}

TEST_F(LayoutTest, HiddenChildrenTakeNoSpaceAndGeometryReadsLayOut) {
    auto* form = new TForm(Application);
    auto* a = New<TEdit>(form, form, "a");
    auto* b = New<TEdit>(form, form, "b");
    auto* c = New<TEdit>(form, form, "c");
    int cTop = c->Top();  // a read lays out, before any show
    EXPECT_GT(cTop, b->Top());
    b->Hide();
    // With b out of the flow, c moves up to one gap of 6 pixels below a.
    EXPECT_EQ(c->Top(), b->Top() == a->Top() ? cTop : a->Top() + a->Height() + 6);
    EXPECT_LT(c->Top(), cTop);
    form->Free();
}

TEST_F(LayoutTest, WrappingLabelGrowsItsFormAndExplicitGeometryWins) {
    auto* form = new TForm(Application);
    form->SetClientWidth(300);
    auto* label = New<TLabel>(form, form, "lText");
    label->SetWordWrap(true);
    label->SetCaption(u"short");
    int shortHeight = form->Height();
    UString longText;
    // Twelve words of 30 letters, each with a space, make 372 characters, far too many for one
    // line in a form 300 wide.
    for (int i = 0; i < 12; ++i) longText += UString(30, u'w') + u" ";
    label->SetCaption(longText);
    EXPECT_GT(label->Height(), 100);
    EXPECT_GT(form->Height(), shortHeight);
    auto* fixed = New<TButton>(form, form, "bFixed");
    fixed->SetBounds(10, 200, 50, 30);
    EXPECT_EQ(fixed->Left(), 10);
    EXPECT_EQ(fixed->Width(), 50);
    // Until here the content set the form's height; an explicit client height then takes over.
    form->SetClientHeight(400);
    EXPECT_EQ(form->ClientHeight(), 400);
    form->Free();
}

TEST_F(LayoutTest, SampleFormScreenshotHasTheDialogFaceAndWhiteEdits) {
    auto* form = new TfrmSample(Application);
    form->Show();
    std::string path = driver.Screenshot(form, "sample");
    EXPECT_FALSE(path.empty());
    plat::testkit::Image image = driver.Grab(form);
    // The pixel reads below need a real image, so an empty one ends the test here.
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.width, form->Width());
    // Inside the edit, away from its text: the window colour.
    TPoint inEdit{form->eName->Left() + form->eName->Width() - 6, form->eName->Top() + 10};
    EXPECT_EQ(image.Pixel(inEdit.X, inEdit.Y), RGB(255, 255, 255));
    EXPECT_EQ(image.Pixel(2, 2), ColorToRGB(clBtnFace));
    form->Hide();
    form->Free();
}

}  // namespace
