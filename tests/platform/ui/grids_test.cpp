// Grids: refusable cell selection, cell geometry, editing and owner drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/testkit/uitest.h"

namespace {

using namespace plat::ui;

class GridsTest : public plat::testkit::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        grid = New<TStringGrid>(form, form, "sgGrid");
        grid->SetAlign(alClient);
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(17);
        grid->OnSelectCell = [this](TObject*, int c, int r, bool& can) {
            log.push_back("select " + std::to_string(c) + "," + std::to_string(r));
            can = !(c == refuseCol && r == refuseRow);
        };
        grid->OnClick = [this](TObject*) { log.push_back("click"); };
    }
    void TearDown() override {
        form->Free();
        UiTest::TearDown();
    }
    plat::testkit::Driver& Drive() { return driver; }
    std::string Log() const {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
    TForm* form = nullptr;
    TStringGrid* grid = nullptr;
    std::vector<std::string> log;
    int refuseCol = -1, refuseRow = -1;
};

TEST_F(GridsTest, SelectionRules) {
    struct Case {
        const char* name;
        std::function<void(GridsTest&)> act;
        const char* expectedLog;
        int col, row;
    };
    const Case cases[] = {
        {"Row by code", [](GridsTest& t) { t.grid->SetRow(2); }, "select 1,2, click", 1, 2},
        {"the same cell by code", [](GridsTest& t) { t.grid->SetRow(1); }, "", 1, 1},
        {"refused by code", [](GridsTest& t) { t.refuseCol = 2; t.refuseRow = 1; t.grid->SetCol(2); },
         "select 2,1", 1, 1},
        {"a fixed cell is never selected", [](GridsTest& t) { t.grid->SetRow(0); }, "", 1, 1},
        {"click", [](GridsTest& t) { EXPECT_TRUE(t.Drive().SelectCell(t.grid, 2, 3)); }, "select 2,3, click", 2, 3},
        {"refused click", [](GridsTest& t) { t.refuseCol = 2; t.refuseRow = 3; t.Drive().SelectCell(t.grid, 2, 3); },
         "select 2,3", 1, 1},
        {"click on the current cell asks again", [](GridsTest& t) { t.Drive().SelectCell(t.grid, 1, 1); },
         "select 1,1, click", 1, 1},
        {"arrow key", [](GridsTest& t) { t.Drive().Key(t.grid, VK_DOWN); }, "select 1,2, click", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        form->Show();
        log.clear();
        c.act(*this);
        EXPECT_EQ(Log(), c.expectedLog);
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), c.row);
        form->Hide();
    }
}

TEST_F(GridsTest, ColsAndRowsAreViewsOfTheCells) {
    plat::rtl::TStrings& col1 = grid->Cols(1);
    plat::rtl::TStrings& row2 = grid->Rows(2);
    EXPECT_EQ(col1.Count(), 4);
    EXPECT_EQ(row2.Count(), 3);
    grid->SetCells(1, 0, u"title");
    EXPECT_EQ(col1[0], u"title");
    int tag = 0;
    EXPECT_EQ(col1.AddObject(u"first", &tag), 1);  // the first empty cell
    EXPECT_EQ(grid->Cells(1, 1), u"first");
    EXPECT_EQ(grid->Objects(1, 1), &tag);
    grid->SetCells(2, 2, u"old");
    plat::rtl::TStringList source;
    source.SetText(u"a\r\nb");
    row2.Assign(source);  // Clear, then fill from the left
    EXPECT_EQ(grid->Cells(0, 2), u"a");
    EXPECT_EQ(grid->Cells(1, 2), u"b");
    EXPECT_EQ(grid->Cells(2, 2), u"");
    EXPECT_EQ(&grid->Rows(2), &row2);
    row2.Clear();
    EXPECT_EQ(grid->Cells(0, 2), u"");
    EXPECT_EQ(grid->Objects(1, 2), nullptr);
    for (int i = 0; i < 3; ++i) row2.Add(u"x");
    EXPECT_EQ(row2.Add(u"full"), -1);
    EXPECT_THROW(row2.Insert(0, u"no"), plat::rtl::EInvalidOperation);
    EXPECT_THROW(col1.Delete(0), plat::rtl::EInvalidOperation);
    grid->SetColCount(5);
    EXPECT_EQ(row2.Count(), 5);
    EXPECT_EQ(grid->Rows(3).Text(), u"\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(GridsTest, CellGeometryFollowsWidthsHeightsAndLines) {
    grid->SetColWidths(0, 27);
    grid->SetRowHeights(2, 30);
    EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 27, 17));
    EXPECT_EQ(grid->CellRect(1, 1), Rect(28, 18, 78, 35));
    EXPECT_EQ(grid->CellRect(2, 3), Rect(79, 67, 129, 84));
    int c, r;
    EXPECT_TRUE(grid->MouseToCell(30, 50, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(grid->MouseToCell(250, 10, c, r));
    // Scrolled rows leave the view.
    grid->SetTopRow(2);
    EXPECT_EQ(grid->CellRect(1, 1), TRect{});
    EXPECT_EQ(grid->CellRect(1, 2).Top, 18);
}

TEST_F(GridsTest, EditingAsksForMaskAndTextAndReportsEachKeystroke) {
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(2, 2, u"old");
    int value = 0;
    grid->SetObjects(2, 2, &value);
    std::vector<std::string> events;
    grid->OnGetEditMask = [&](TObject*, int, int, UString&) { events.push_back("mask"); };
    grid->OnGetEditText = [&](TObject*, int, int, UString& v) { events.push_back(v == u"old" ? "text old" : "text ?"); };
    grid->OnSetEditText = [&](TObject*, int, int, const UString& v) { events.push_back("set " + std::to_string(v.size())); };
    form->Show();
    EXPECT_TRUE(driver.EditCell(grid, 2, 2, u"new"));
    // The last report comes from closing the editor with Enter.
    EXPECT_EQ(events, (std::vector<std::string>{"mask", "text old", "set 1", "set 2", "set 3", "set 3"}));
    EXPECT_EQ(grid->Cells(2, 2), u"new");
    EXPECT_EQ(grid->Objects(2, 2), static_cast<void*>(&value));
    grid->SetOptions(grid->Options() | goRowSelect);
    EXPECT_FALSE(driver.EditCell(grid, 2, 2, u"x"));
}

TEST_F(GridsTest, OwnerDrawingRunsAfterTheDefaultDrawing) {
    grid->SetCells(1, 0, u"Name");
    grid->SetOptions(grid->Options() | goRowSelect);
    std::vector<TGridDrawState> states(12);
    grid->OnDrawCell = [&](TObject*, int c, int r, TRect rect, TGridDrawState state) {
        states[static_cast<size_t>(r * 3 + c)] = state;
        if (c == 2 && r == 2) {
            grid->Canvas().Brush().Color = clRed;
            grid->Canvas().FillRect(Rect(rect.Left, rect.Top, rect.Left + 5, rect.Bottom));
        }
    };
    form->Show();
    auto image = driver.Grab(form);
    TRect cell = grid->CellRect(2, 2);
    EXPECT_EQ(image.Pixel(cell.Left + 2, cell.Top + 3), clRed);
    EXPECT_EQ(image.Pixel(cell.Left + 20, cell.Top + 3), ColorToRGB(clWindow));
    TRect current = grid->CellRect(2, 1);  // row select paints the whole current row
    EXPECT_EQ(image.Pixel(current.Right - 2, current.Top + 2), ColorToRGB(clHighlight));
    EXPECT_EQ(image.Pixel(grid->CellRect(0, 2).Left + 2, grid->CellRect(0, 2).Top + 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(states[0 * 3 + 1], gdFixed);
    EXPECT_EQ(states[1 * 3 + 1], gdSelected | gdFocused);
    EXPECT_EQ(states[1 * 3 + 2], gdSelected);
    EXPECT_EQ(states[2 * 3 + 2], 0u);
}

}  // namespace
