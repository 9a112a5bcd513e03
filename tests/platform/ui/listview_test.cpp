// List views: selection events, sorting, checks, columns and editing; list style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/rtl/sysutils.h"
#include "plat/ui/imglist.h"
#include "plat/testkit/uitest.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Runs a two-column list of pear, apple and fig through selection, sorting, checks, editing, hit
// testing and the report, list and icon styles. SetUp builds the list and attaches handlers that
// write change and selection events to a log; tests then act by code or through the driver and
// compare the log, the selection, item positions or pixels. The members are public so that the
// captureless lambdas in the selection table can work on the fixture through a reference.
class ListViewTest : public plat::testkit::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        view = New<TListView>(form, form, "lvItems");
        view->SetAlign(alClient);
        view->AddColumn(u"Name", 100);
        view->AddColumn(u"Size", 60);
        // The names are in no sorted order, and neither are their lengths 4, 5 and 3, which fill
        // the Size column as text.
        for (const char16_t* name : {u"pear", u"apple", u"fig"}) {
            TListItem* item = view->Items().Add();
            item->SetCaption(name);
            item->SubItems().Add(plat::rtl::IntToStr(static_cast<int64_t>(std::u16string(name).size())));
        }
        // The handlers are attached after the items are added, so filling the list leaves the log
        // empty.
        view->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
            log.push_back(std::string(selected ? "select " : "deselect ") + Name(item));
        };
        view->OnChange = [this](TObject*, TListItem* item, TItemChange) { log.push_back("change " + Name(item)); };
    }
    // Undoes SetUp in reverse, the form before the base class. SelectionRules calls the pair once
    // per case; form and view keep their old pointers until SetUp assigns them again.
    void TearDown() override {
        form->Free();
        UiTest::TearDown();
    }
    plat::testkit::Driver& Drive() { return driver; }
    TListItem* At(int i) { return view->Items()[i]; }
    // A null item reads as "none", which is how the cases state that nothing is selected.
    static std::string Name(TListItem* item) { return item ? ToQt(item->Caption()).toStdString() : "none"; }
    std::string Log() const {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
    TForm* form = nullptr;
    TListView* view = nullptr;
    std::vector<std::string> log;
};

TEST_F(ListViewTest, SelectionRules) {
    struct Case {
        const char* name;
        // setUp may be null, act is always given. The expected log covers act alone, as the log is
        // cleared between the two.
        std::function<void(ListViewTest&)> setUp, act;
        const char* expectedLog;
        const char* expectedSelected;
    };
    // An item logs its change before its select or deselect, and the old selection is given up
    // before the new one is made. With several items selected, Selected() returns the one with the
    // lowest index: pear at 0 and fig at 2 give pear, though fig was added last.
    const Case cases[] = {
        {"select by code", nullptr, [](ListViewTest& t) { t.At(1)->SetSelected(true); }, "change apple, select apple",
         "apple"},
        {"the old item is deselected first", [](ListViewTest& t) { t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { t.At(2)->SetSelected(true); }, "change pear, deselect pear, change fig, select fig", "fig"},
        {"selecting the selected does nothing", [](ListViewTest& t) { t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { t.At(0)->SetSelected(true); }, "", "pear"},
        {"click", [](ListViewTest& t) { t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { EXPECT_TRUE(t.Drive().SelectItem(t.At(1))); },
         "change pear, deselect pear, change apple, select apple", "apple"},
        {"arrow key", [](ListViewTest& t) { t.Drive().SelectItem(t.At(0)); },
         [](ListViewTest& t) { t.Drive().Key(t.view, VK_DOWN); }, "change pear, deselect pear, change apple, select apple",
         "apple"},
        {"deleting the selected item deselects it", [](ListViewTest& t) { t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { t.At(0)->Delete(); }, "change pear, deselect pear", "none"},
        {"clear is silent", [](ListViewTest& t) { t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { t.view->Items().Clear(); }, "", "none"},
        {"Ctrl adds to a multi-selection", [](ListViewTest& t) { t.view->SetMultiSelect(true); t.At(0)->SetSelected(true); },
         [](ListViewTest& t) { t.Drive().SelectItem(t.At(2), ssCtrl); }, "change fig, select fig", "pear"},
        {"Shift selects from the anchor", [](ListViewTest& t) { t.view->SetMultiSelect(true); t.Drive().SelectItem(t.At(0)); },
         [](ListViewTest& t) { t.Drive().SelectItem(t.At(2), ssShift); }, "change apple, select apple, change fig, select fig",
         "pear"},
        {"a shorter Shift range deselects the rest",
         [](ListViewTest& t) {
             // The anchor is fig and the first range reaches pear, so all three are selected. The
             // next Shift click keeps that anchor and shrinks the range to apple and fig, so pear
             // alone is deselected.
             t.view->SetMultiSelect(true);
             t.Drive().SelectItem(t.At(2));
             t.Drive().SelectItem(t.At(0), ssShift);
         },
         [](ListViewTest& t) { t.Drive().SelectItem(t.At(1), ssShift); }, "change pear, deselect pear", "apple"},
        {"Ctrl+Shift adds the range",
         [](ListViewTest& t) {
             // Pear and fig are selected with apple between them. Adding the range up to apple
             // therefore logs apple alone, and pear stays selected because Ctrl keeps what was
             // there.
             t.view->SetMultiSelect(true);
             t.Drive().SelectItem(t.At(0));
             t.Drive().SelectItem(t.At(2), ssCtrl);
         },
         [](ListViewTest& t) { t.Drive().SelectItem(t.At(1), ssShift | ssCtrl); }, "change apple, select apple", "pear"},
        {"Shift without multi-select selects one", nullptr,
         [](ListViewTest& t) { t.Drive().SelectItem(t.At(1), ssShift); }, "change apple, select apple", "apple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp, so the loop tears down first. Every case
        // starts on a fresh list, and the last one is left for the framework's own TearDown.
        TearDown();
        SetUp();
        form->Show();
        // Calling an empty std::function would throw.
        if (c.setUp) c.setUp(*this);
        log.clear();
        c.act(*this);
        EXPECT_EQ(Log(), c.expectedLog);
        EXPECT_EQ(Name(view->Selected()), c.expectedSelected);
        form->Hide();
    }
}

TEST_F(ListViewTest, ColumnClickSortsThroughTheCompareEventStably) {
    // Kiwi has the same size as pear, 4, and comes after it; this tie shows whether the sort is
    // stable.
    TListItem* extra = view->Items().Add();
    extra->SetCaption(u"kiwi");
    extra->SubItems().Add(u"4");
    int sortColumn = -1;
    view->OnColumnClick = [&](TObject*, TListColumn* column) {
        // The column must be stored before AlphaSort runs, because the compare handler reads it to
        // choose which texts to compare.
        sortColumn = column->Index();
        view->AlphaSort();
    };
    // Sizes are compared as text. That matches their numeric order here because they all have one
    // digit; "10" would come before "9".
    view->OnCompare = [&](TObject*, TListItem* a, TListItem* b, intptr_t, int& result) {
        result = sortColumn == 0 ? plat::rtl::AnsiCompareStr(a->Caption(), b->Caption())
                                 : plat::rtl::AnsiCompareStr(a->SubItems()[0], b->SubItems()[0]);
    };
    form->Show();
    // Sorting by size gives 3, 4, 4, 5.
    driver.ClickColumn(view, 1);
    std::vector<std::string> order;
    for (int i = 0; i < view->Items().Count(); ++i) order.push_back(Name(At(i)));
    EXPECT_EQ(order, (std::vector<std::string>{"fig", "pear", "kiwi", "apple"}));  // pear before kiwi: stable
    driver.ClickColumn(view, 0);
    EXPECT_EQ(Name(At(0)), "apple");
    // A comparator that is not an order loses nothing.
    int calls = 0;
    // The answers cycle through 0, 1 and -1 whatever the items are, so no order can be expected
    // and the count is all that is checked.
    view->CustomSort([&](TListItem*, TListItem*, intptr_t) { return (++calls % 3) - 1; }, 0);
    EXPECT_EQ(view->Items().Count(), 4);
}

TEST_F(ListViewTest, ChecksEditingDataAndHitTesting) {
    view->SetCheckboxes(true);
    int value = 0;
    At(2)->SetData(&value);
    form->Show();
    driver.CheckItem(At(1));
    EXPECT_TRUE(At(1)->Checked());
    // Checking an item is a change but not a selection, so there is no select entry.
    EXPECT_EQ(Log(), "change apple");
    bool allow = true;
    // allow is captured by reference, so setting it to false further down refuses the next edit.
    view->OnEditing = [&](TObject*, TListItem*, bool& ok) { ok = allow; };
    // The handler may rewrite the text before the item takes it: "plum" is stored as "[plum]".
    view->OnEdited = [](TObject*, TListItem*, UString& text) { text = u"[" + text + u"]"; };
    EXPECT_TRUE(driver.EditItem(At(2), u"plum"));
    EXPECT_EQ(Name(At(2)), "[plum]");
    allow = false;
    EXPECT_FALSE(driver.EditItem(At(2), u"no"));
    EXPECT_EQ(At(2)->Data(), static_cast<void*>(&value));
    // One row height plus 3 below the header falls in the second row.
    EXPECT_EQ(view->GetItemAt(50, view->HeaderHeight() + view->RowHeight() + 3), At(1));
    EXPECT_EQ(view->GetItemAt(50, 3), nullptr);  // the header
    view->Scroll(0, view->RowHeight());
    EXPECT_EQ(view->TopItem(), At(1));
    // A deleted item refuses everything.
    TListItem* gone = At(0);
    // The pointer is still used after Delete: the item then has index -1, and selecting it leaves
    // the list without a selection.
    gone->Delete();
    gone->SetCaption(u"x");
    gone->SetSelected(true);
    EXPECT_EQ(gone->Index(), -1);
    EXPECT_EQ(view->Selected(), nullptr);
    auto image = driver.Grab(form);
    // The list was scrolled down by a row above, yet the header still stands at the top.
    EXPECT_EQ(image.Pixel(5, 3), ColorToRGB(clBtnFace));  // header
}

TEST_F(ListViewTest, ListStyleFlowsCaptionsDownColumnsAndScrollsAcross) {
    // Brings the list to 30 items, numbered so that the name matches the index.
    for (int i = 3; i < 30; ++i) view->Items().Add()->SetCaption(u"item" + plat::rtl::IntToStr(int64_t{i}));
    view->SetViewStyle(vsList);
    form->Show();
    driver.ProcessMessages();
    EXPECT_EQ(view->HeaderHeight(), 0);
    // Eleven rows fit; three columns of 120 pixels overflow 300, so the bar across
    // takes its height and ten rows remain.
    ASSERT_EQ(view->ClientHeight(), 200 - 17);
    // At ten rows a column, item 10 opens the second column and item 12 is the third row in it.
    const TRect tenth = At(10)->DisplayRect();
    EXPECT_EQ(tenth.Left, 120);
    EXPECT_EQ(tenth.Top, 0);
    EXPECT_EQ(At(12)->DisplayRect().Top, 2 * view->RowHeight());
    EXPECT_EQ(view->GetItemAt(125, 3), At(10));
    EXPECT_EQ(view->GetItemAt(5, 2 * view->RowHeight() + 3), At(2));
    EXPECT_EQ(view->GetItemAt(5, 10 * view->RowHeight() + 3), nullptr);  // below the last row
    // The third column starts at 240, so x 290 is inside it, and y 150 falls in its ninth row: 20
    // + 8 = 28.
    EXPECT_EQ(view->GetItemAt(290, 150), At(28));
    EXPECT_EQ(view->GetItemAt(-1, 3), nullptr);
    driver.SelectItem(At(0));
    // In list style a sideways key moves by a whole column, here ten items.
    driver.Key(view, VK_RIGHT);
    EXPECT_EQ(view->Selected(), At(10));
    driver.Key(view, VK_RIGHT);
    EXPECT_EQ(view->Selected(), At(20));
    // The third column came into view by scrolling across.
    EXPECT_EQ(At(20)->DisplayRect().Left, 180);
    // The columns take 360 pixels and the view has 300, so showing the third one whole scrolls by
    // 60 and moves it from 240 to 180. Hit testing has to count that offset.
    EXPECT_EQ(view->GetItemAt(185, 3), At(20));
    auto image = driver.Grab(view);
    // A point this near the right edge lies past the short caption, so the highlight must fill the
    // column's width and not just the text.
    EXPECT_EQ(image.Pixel(At(20)->DisplayRect().Right - 4, 1), ColorToRGB(clHighlight));
    driver.Key(view, VK_LEFT);
    EXPECT_EQ(view->Selected(), At(10));
    // Back in report style the header returns, and rows are again placed one below another beneath
    // it.
    view->SetViewStyle(vsReport);
    EXPECT_EQ(view->HeaderHeight(), 19);
    EXPECT_EQ(At(1)->DisplayRect().Top, 19 + view->RowHeight());
}

TEST_F(ListViewTest, IconStyleSetsImagesWithCaptionsInRowsAcross) {
    for (int i = 3; i < 20; ++i) view->Items().Add()->SetCaption(u"item" + plat::rtl::IntToStr(int64_t{i}));
    auto* images = new TImageList(view);
    images->SetWidth(32);
    images->SetHeight(50);
    // A plain red image makes it possible to find the drawn icon by a single pixel.
    TBitmap red;
    red.SetSize(32, 50);
    red.Fill(clRed);
    images->Add(red);
    for (int i = 0; i < view->Items().Count(); ++i) At(i)->SetImageIndex(0);
    view->SetLargeImages(images);
    view->SetViewStyle(vsIcon);
    form->Show();
    driver.ProcessMessages();
    EXPECT_EQ(view->HeaderHeight(), 0);
    // Cells of 60 x 75: the 20 items need four rows of five, more than fit, so a bar takes
    // its width and four cells remain across.
    EXPECT_EQ(view->IconCellWidth(), 60);
    EXPECT_EQ(view->IconCellHeight(), 75);
    // The full 300 pixels would hold five cells. The bar takes some of them, and the division
    // drops the part of a cell that is left.
    const int across = view->ClientWidth() / 60;
    ASSERT_EQ(across, 4);
    EXPECT_EQ(At(1)->DisplayRect().Left, 60);
    EXPECT_EQ(At(across)->DisplayRect().Top, 75);
    // x 65 is in the second cell and y 80 in the second row, so the index is 4 + 1 = 5.
    EXPECT_EQ(view->GetItemAt(65, 80), At(across + 1));
    // Past the fourth cell there is a strip too narrow for another one, and it belongs to no item.
    EXPECT_EQ(view->GetItemAt(4 * 60 + 1, 3), nullptr);
    const TRect first = At(0)->DisplayRect();
    auto image = driver.Grab(view);
    // The point is halfway across the 60-pixel cell and well inside the image's height of 50.
    EXPECT_EQ(image.Pixel(first.Left + 30, first.Top + 20), ColorToRGB(clRed));
    driver.SelectItem(At(0));
    driver.Key(view, VK_RIGHT);
    EXPECT_EQ(view->Selected(), At(1));
    // Down keeps the place in the row and adds one row of items, from 1 to 5.
    driver.Key(view, VK_DOWN);
    EXPECT_EQ(view->Selected(), At(1 + across));
    driver.Key(view, VK_END);
    // The last row came into view.
    EXPECT_LT(At(19)->DisplayRect().Bottom, view->ClientHeight() + 1);
    // Twenty items at four across make five rows, 375 pixels in a form 200 high. Reaching the end
    // must scroll the first row up, but by no more than four rows.
    EXPECT_GE(At(0)->DisplayRect().Top, -4 * 75);
    EXPECT_LT(At(0)->DisplayRect().Top, 0);
    // A caption is edited in place below its image.
    EXPECT_TRUE(driver.EditItem(At(19), u"last"));
    EXPECT_EQ(At(19)->Caption(), u"last");
}

}  // namespace
