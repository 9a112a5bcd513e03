// Real Qt input reaches the same entry points as the driver.
#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

class WiringTest : public plat::testkit::UiTest {};

TEST_F(WiringTest, QtClicksAndKeysFireOurEventsAndCodeChangesFireNoQtSignals) {
    auto* form = new TForm(Application);
    auto* edit = New<TEdit>(form, form, "eText");
    auto* button = New<TButton>(form, form, "bGo");
    button->SetDefault(true);
    int clicks = 0, changes = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    edit->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    driver.ProcessMessages();

    edit->SetText(u"code");
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(static_cast<QPushButton*>(WidgetOf(button)), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QWidget* line = WidgetOf(edit);
    QTest::keyClicks(line, "ab");
    EXPECT_EQ(edit->Text(), u"abcode");  // code put the caret at 0
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(edit->Modified());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);  // Enter went to the default button
    button->SetEnabled(false);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    // A memo's widget inserts typed text at its caret; our model follows.
    auto* memo = New<TMemo>(form, form, "mNotes");
    memo->SetText(u"ac");
    int memoChanges = 0;
    memo->OnChange = [&](TObject*) { ++memoChanges; };
    memo->OnKeyPress = [](TObject*, char16_t& key) {
        if (key == u'x') key = 0;  // swallowed by the handler
    };
    driver.ProcessMessages();
    auto* text = static_cast<QPlainTextEdit*>(WidgetOf(memo));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(1);
    text->setTextCursor(cursor);
    QTest::keyClicks(text, "bx");
    EXPECT_EQ(memo->Text(), u"abc");
    EXPECT_EQ(memoChanges, 1);
    EXPECT_TRUE(memo->Modified());
    // Lines set as a whole from code show in the widget.
    memo->Lines().SetText(u"one\r\ntwo\r\n");
    EXPECT_EQ(text->toPlainText(), QString("one\ntwo"));
    form->Hide();
    form->Free();
}

TEST_F(WiringTest, AQtClickWhoseHandlerFreesTheControlIsSafe) {
    auto* form = new TForm(Application);
    auto* check = New<TCheckBox>(form, form, "xbGone");
    bool ran = false;
    check->OnClick = [&](TObject* sender) {
        ran = true;
        static_cast<TCheckBox*>(sender)->Free();
    };
    form->Show();
    driver.ProcessMessages();
    QTest::mouseClick(WidgetOf(check), Qt::LeftButton, {}, QPoint(8, 8));
    driver.ProcessMessages();
    EXPECT_TRUE(ran);
    EXPECT_EQ(form->FindComponent("xbGone"), nullptr);
    form->Hide();
    form->Free();
}

TEST_F(WiringTest, CaptionsSetAfterCreationReachTheWidgets) {
    auto* form = new TForm(Application);
    auto* speed = New<TSpeedButton>(form, form, "spbPick");
    auto* group = New<TGroupBox>(form, form, "gbMode");
    form->Show();
    form->SetCaption(u"Area Properties");
    speed->SetCaption(u"&Pick");
    group->SetCaption(u"Mode");
    EXPECT_EQ(WidgetOf(form)->windowTitle(), QString("Area Properties"));
    EXPECT_EQ(static_cast<QToolButton*>(WidgetOf(speed))->text(), QString("Pick"));
    EXPECT_EQ(static_cast<QGroupBox*>(WidgetOf(group))->title(), QString("Mode"));
    form->Free();
}

}  // namespace

namespace {

using namespace plat::ui;

class DrawnWiringTest : public plat::testkit::UiTest {};

TEST_F(DrawnWiringTest, QtPressesSelectNodesCellsAndItems) {
    auto* form = new TForm(Application);
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    auto* tree = New<TTreeView>(form, form, "tvTree");
    tree->SetAlign(alLeft);
    tree->Items().Add(nullptr, u"first");
    TTreeNode* second = tree->Items().Add(nullptr, u"second");
    auto* grid = New<TStringGrid>(form, form, "sgGrid");
    grid->SetAlign(alClient);
    form->Show();
    driver.ProcessMessages();
    TRect r = tree->NodeRect(second);
    QTest::mouseClick(WidgetOf(tree), Qt::LeftButton, Qt::NoModifier, QPoint(30, r.Top + 4));
    EXPECT_EQ(tree->Selected(), second);
    tree->SetHotTrack(true);
    int moves = 0;
    tree->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    QTest::mouseMove(WidgetOf(tree), QPoint(30, 4));
    EXPECT_EQ(tree->HotNode(), tree->Items().GetFirstNode());
    EXPECT_GT(moves, 0);
    TRect cell = grid->CellRect(2, 3);
    QTest::mouseClick(WidgetOf(grid), Qt::LeftButton, Qt::NoModifier, QPoint(cell.Left + 3, cell.Top + 3));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 4);
    form->Free();
}

}  // namespace

namespace {

TEST_F(WiringTest, TheWindowManagerMovingAndResizingAFormReachesTheModel) {
    auto* form = new TForm(Application);
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    auto* panel = New<TPanel>(form, form, "pClient");
    panel->SetAlign(alClient);
    int resizes = 0;
    form->OnResize = [&](TObject*) { ++resizes; };
    form->Show();
    driver.ProcessMessages();
    resizes = 0;
    QWidget* window = WidgetOf(form);
    // The centred window's place is the form's.
    EXPECT_EQ(form->Left(), window->x());
    EXPECT_EQ(form->Top(), window->y());

    window->resize(520, 340);  // as a user dragging the frame
    EXPECT_EQ(form->Width(), 520);
    EXPECT_EQ(form->Height(), 340);
    EXPECT_EQ(panel->Width(), 520);
    EXPECT_EQ(resizes, 1);
    window->move(40, 60);
    EXPECT_EQ(form->Left(), 40);
    EXPECT_EQ(form->Top(), 60);
    EXPECT_EQ(form->ClientToScreen({0, 0}).X, window->geometry().x());
    // Code moves a shown window at once.
    form->SetBounds(100, 120, 520, 340);
    EXPECT_EQ(window->x(), 100);
    EXPECT_EQ(window->y(), 120);
    EXPECT_EQ(resizes, 1);
    // A hidden window moved by code shows where it was put.
    form->Hide();
    form->SetBounds(70, 90, 520, 340);
    form->Show();
    driver.ProcessMessages();
    EXPECT_EQ(window->x(), 70);
    EXPECT_EQ(form->Top(), 90);
    form->Free();
}

TEST_F(WiringTest, BorderWidthInsetsAlignedControls) {
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBorderWidth(3);
    form->SetBounds(10, 10, 200, 100);
    auto* list = New<TListBox>(form, form, "lbInside");
    list->SetAlign(alClient);
    form->Show();
    driver.ProcessMessages();
    EXPECT_EQ(list->BoundsRect(), Rect(3, 3, 197, 97));
    EXPECT_EQ(form->ClientWidth(), 200);
    form->Free();
}

TEST_F(WiringTest, QtMouseOnAListBoxRowFiresPressSelectReleaseInOrder) {
    auto* form = new TForm(Application);
    form->SetBounds(10, 10, 200, 150);
    auto* list = New<TListBox>(form, form, "lbRows");
    list->SetAlign(alClient);
    std::vector<std::string> events;
    list->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    list->OnClick = [&](TObject*) { events.push_back("click " + std::to_string(list->ItemIndex())); };
    list->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    // Many names in one batch reach the widget once the batch ends.
    list->Items().BeginUpdate();
    for (int i = 0; i < 3000; ++i) list->Items().Add(u"row" + plat::rtl::IntToStr(i));
    list->Items().EndUpdate();
    form->Show();
    driver.ProcessMessages();
    auto* widget = static_cast<QListWidget*>(WidgetOf(list));
    ASSERT_EQ(widget->count(), 3000);
    const QRect row = widget->visualItemRect(widget->item(1));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click 1", "up"}));
    events.clear();
    // The driver's click on an item takes the same path.
    driver.ClickItem(list, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click 2", "up"}));
    form->Free();
}

// Items of a sorted list take the style their event gives, also after the list is sorted anew.
TEST_F(WiringTest, ListItemsShowTheStyleTheirEventGives) {
    auto* form = new TForm(Application);
    form->SetBounds(10, 10, 200, 150);
    auto* list = New<TListBox>(form, form, "lbStyled");
    list->SetAlign(alClient);
    list->SetSorted(true);
    list->OnItemStyle = [&](TObject*, int index, TFontStyles& style) {
        if (list->Items().Objects(index) != nullptr) style |= fsBold;
    };
    int marked = 1;
    list->Items().BeginUpdate();
    list->Items().AddObject(u"zeta", &marked);
    list->Items().AddObject(u"alpha", nullptr);
    list->Items().EndUpdate();
    list->Items().AddObject(u"beta", &marked);  // outside a batch
    form->Show();
    driver.ProcessMessages();
    auto* widget = static_cast<QListWidget*>(WidgetOf(list));
    ASSERT_EQ(widget->count(), 3);
    const bool expected[] = {false, true, true};  // alpha, beta, zeta
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->ItemStyle(i), expected[i] ? fsBold : 0) << i;
        EXPECT_EQ(widget->item(i)->font().bold(), expected[i]) << i;
    }
    form->Free();
}

// Rows are drawn exactly as high as the list reckons them, so a list sized for n rows shows n rows
// when it draws no frame; a larger font makes higher rows.
TEST_F(WiringTest, ListRowsAreAsHighAsTheListReckons) {
    auto* form = new TForm(Application);
    form->SetBounds(10, 10, 200, 300);
    auto* list = New<TListBox>(form, form, "lbSized");
    list->SetBorderStyle(bsNone);
    for (int i = 0; i < 30; ++i) list->Items().Add(u"row" + plat::rtl::IntToStr(i));
    EXPECT_EQ(list->ItemHeight(), 13);
    list->SetBounds(0, 0, 150, 16 * list->ItemHeight());
    form->Show();
    driver.ProcessMessages();
    auto* widget = static_cast<QListWidget*>(WidgetOf(list));
    EXPECT_EQ(widget->frameWidth(), 0);
    EXPECT_EQ(widget->visualItemRect(widget->item(0)).height(), 13);
    EXPECT_LE(widget->visualItemRect(widget->item(15)).bottom(), widget->viewport()->height() - 1);
    EXPECT_GE(widget->visualItemRect(widget->item(16)).top(), widget->viewport()->height());
    EXPECT_EQ(list->ItemAtPos({5, 15 * 13 + 2}, true), 15);
    list->Font().SetSize(12);
    driver.ProcessMessages();
    EXPECT_EQ(list->ItemHeight(), 20);
    EXPECT_EQ(widget->visualItemRect(widget->item(1)).top(), 20);
    list->SetBorderStyle(bsSingle);
    EXPECT_GT(widget->frameWidth(), 0);
    form->Free();
}

// A font changed after the caption shows at once: a wizard's title made bold once its text is
// set, with no other change after it, is drawn bold.
TEST_F(WiringTest, AFontSetAfterTheCaptionReachesTheWidget) {
    auto* form = new TForm(Application);
    auto* title = New<TLabel>(form, form, "lTitle");
    title->SetCaption(u"Choose the plot giver");
    form->Show();
    driver.ProcessMessages();
    auto* label = qobject_cast<QLabel*>(WidgetOf(title));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->font().bold());
    title->Font().SetStyle(fsBold);
    driver.ProcessMessages();
    EXPECT_TRUE(label->font().bold());
    title->Font().SetSize(12);
    EXPECT_EQ(label->font().pixelSize(), 16);
    form->Free();
}

// Bold text is drawn heavier than regular text of the same size: at dialog sizes the
// unsmoothed, hinted bold face drew the same one-pixel stems as the regular one.
TEST_F(WiringTest, BoldTextIsDrawnHeavierThanRegularText) {
    auto* form = new TForm(Application);
    form->SetClientWidth(300);
    form->SetClientHeight(80);
    auto* regular = New<TLabel>(form, form, "lRegular");
    regular->SetBounds(10, 10, 200, 20);
    regular->SetCaption(u"Name and tileset");
    auto* bold = New<TLabel>(form, form, "lBold");
    bold->SetBounds(10, 40, 200, 20);
    bold->SetCaption(u"Name and tileset");
    bold->Font().SetStyle(fsBold);
    form->Show();
    driver.ProcessMessages();
    const plat::testkit::Image image = driver.Grab(form);
    // The darkness summed over a label's box, 0 for the dialog face.
    auto ink = [&](TLabel* label) {
        const TRect r = label->BoundsRect();
        long sum = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
                const int luminance = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
                sum += 240 - std::min(luminance, 240);
            }
        return sum;
    };
    const long regularInk = ink(regular), boldInk = ink(bold);
    ASSERT_GT(regularInk, 0);
    // Unsmoothed, the bold face came out about 7% darker; smoothed it is over 20%.
    EXPECT_GT(boldInk * 100, regularInk * 115) << "bold " << boldInk << ", regular " << regularInk;
    form->Free();
}

// A separator that is hidden, or whose group empties, never leaves two lines in a row; the
// layer's items keep what the program set.
TEST_F(WiringTest, AnEmptyMenuGroupLeavesOneLineAndNoneAtTheEnds) {
    TPopupMenu popup(nullptr);
    TMenuItem* root = popup.Items();
    auto add = [&](const char16_t* caption) {
        auto* item = new TMenuItem(&popup);
        item->SetCaption(caption);
        root->Add(item);
        return item;
    };
    TMenuItem* top = add(u"-");
    TMenuItem* first = add(u"First");
    TMenuItem* a = add(u"-");
    TMenuItem* optional = add(u"Optional");
    TMenuItem* b = add(u"-");
    TMenuItem* last = add(u"Last");
    TMenuItem* bottom = add(u"-");
    auto lines = [&] {
        std::vector<bool> hidden;
        for (TMenuItem* line : {top, a, b, bottom}) hidden.push_back(MenuLineHidden(*line));
        return hidden;
    };
    EXPECT_EQ(lines(), (std::vector<bool>{true, false, false, true}));
    optional->SetVisible(false);
    EXPECT_EQ(lines(), (std::vector<bool>{true, false, true, true}));
    first->SetVisible(false);  // the group above empties too: the line before "Last" is the first
    EXPECT_EQ(lines(), (std::vector<bool>{true, true, true, true}));
    first->SetVisible(true);
    optional->SetVisible(true);
    root->Remove(optional);
    EXPECT_EQ(lines(), (std::vector<bool>{true, false, true, true}));
    EXPECT_TRUE(a->Visible());  // what the program set stays
    optional->Free();
    (void)last;
}

// A submenu with nothing in it that can be chosen offers nothing: it shows disabled, and again
// enabled once one of its items is. One that fills its items as it opens (OnClick) stays open,
// and so do the menu bar's titles.
TEST_F(WiringTest, ASubmenuWhoseItemsAreAllDisabledIsDisabled) {
    TMainMenu menu(nullptr);
    auto add = [&](TMenuItem* into, const char16_t* caption, bool enabled) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        item->SetEnabled(enabled);
        into->Add(item);
        return item;
    };
    TMenuItem* view = add(menu.Items(), u"&View", true);
    TMenuItem* fade = add(view, u"Fade Geometry", true);
    TMenuItem* never = add(fade, u"Never", false);
    add(fade, u"-", true);
    TMenuItem* always = add(fade, u"Always", false);
    TMenuItem* recent = add(view, u"Recent", true);
    recent->OnClick = [](TObject*) {};
    add(recent, u"None yet", false);
    auto* form = new TForm(Application);
    form->SetMenu(&menu);
    form->Show();
    auto* bar = WidgetOf(form)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* viewMenu = bar->actions()[0]->menu();
    ASSERT_NE(viewMenu, nullptr);
    ASSERT_EQ(viewMenu->actions().size(), 2);
    const auto shown = [&](int index) { return viewMenu->actions()[index]->isEnabled(); };
    EXPECT_TRUE(bar->actions()[0]->isEnabled());
    EXPECT_FALSE(shown(0)) << "Fade Geometry opens with every item in it disabled";
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(fade->Enabled());  // what the program set stays
    never->SetEnabled(true);
    EXPECT_TRUE(shown(0));
    never->SetVisible(false);  // a hidden item cannot be chosen either
    EXPECT_FALSE(shown(0));
    always->SetEnabled(true);
    EXPECT_TRUE(shown(0));
    fade->Remove(always);
    EXPECT_FALSE(shown(0));
    always->Free();
    view->Remove(recent);  // the title stays open with nothing to choose
    recent->Free();
    EXPECT_TRUE(bar->actions()[0]->isEnabled());
    form->SetMenu(nullptr);
    form->Hide();
    form->Free();
}

}  // namespace
