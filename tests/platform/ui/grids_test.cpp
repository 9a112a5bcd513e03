// Grids: refusable cell selection, cell geometry, editing and owner drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/testkit/uitest.h"

namespace {

using namespace plat::ui;

// Tests a string grid through one shared fixture: a form filled by a grid of 3 columns and 4 rows,
// whose handlers write each selection question and click into a log. Table-driven tests rebuild
// the form for every case, act through code or the driver, then compare the joined log and the
// resulting cell or ticks with the expected ones. Drawing tests show the form first, grab its
// picture and read pixels at positions taken from the grid's cell rectangles.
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
        // The question is logged before the answer is given, so a refused selection still leaves a
        // "select" entry, but no "click" after it.
        grid->OnSelectCell = [this](TObject*, int c, int r, bool& can) {
            log.push_back("select " + std::to_string(c) + "," + std::to_string(r));
            can = !(c == refuseCol && r == refuseRow);
        };
        grid->OnClick = [this](TObject*) { log.push_back("click"); };
    }
    void TearDown() override {
        // Only the form is freed, since the grid was created with it as owner. The order mirrors
        // SetUp: the form goes first, then the base fixture.
        form->Free();
        UiTest::TearDown();
    }
    // A public way to the inherited driver for the table lambdas, which receive the fixture as a
    // plain GridsTest&.
    plat::testkit::Driver& Drive() { return driver; }
    // Joins the entries as "select 1,2, click"; with no entries the result is "", which is what
    // cases expecting silence compare with.
    std::string Log() const {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : ", ") + e;
        return s;
    }
    TForm* form = nullptr;
    TStringGrid* grid = nullptr;
    std::vector<std::string> log;
    // No cell has negative coordinates, so -1 refuses nothing. SetUp does not assign these fields,
    // so a refused cell carries over to later cases of a table, which have to use other cells.
    int refuseCol = -1, refuseRow = -1;
    bool refuseCheck = false;
};

TEST_F(GridsTest, SelectionRules) {
    struct Case {
        const char* name;
        std::function<void(GridsTest&)> act;
        const char* expectedLog;
        int col, row;
    };
    // Each case starts at cell 1,1, the first one outside the fixed row and column. Choosing the
    // current cell by code is silent, while clicking on it asks and reports again.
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
        // The framework has already run SetUp once, so that form is freed before a new one is
        // built; the last form is left for the framework's own TearDown.
        TearDown();
        SetUp();
        form->Show();
        // SetUp keeps the old log, so this drops the previous case's entries along with whatever
        // building and showing the form logged.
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
    // Add on a view fills a cell instead of growing the list: row 0 holds "title", so the text and
    // its object land in row 1 and 1 is returned.
    EXPECT_EQ(col1.AddObject(u"first", &tag), 1);  // the first empty cell
    EXPECT_EQ(grid->Cells(1, 1), u"first");
    EXPECT_EQ(grid->Objects(1, 1), &tag);
    grid->SetCells(2, 2, u"old");
    plat::rtl::TStringList source;
    source.SetText(u"a\r\nb");
    // Two lines go into three cells, so "old" in the last column has to vanish through the
    // clearing.
    row2.Assign(source);  // Clear, then fill from the left
    EXPECT_EQ(grid->Cells(0, 2), u"a");
    EXPECT_EQ(grid->Cells(1, 2), u"b");
    EXPECT_EQ(grid->Cells(2, 2), u"");
    EXPECT_EQ(&grid->Rows(2), &row2);
    row2.Clear();
    EXPECT_EQ(grid->Cells(0, 2), u"");
    EXPECT_EQ(grid->Objects(1, 2), nullptr);
    for (int i = 0; i < 3; ++i) row2.Add(u"x");
    // All three cells now hold text, so there is no empty one left and Add answers -1 instead of
    // throwing.
    EXPECT_EQ(row2.Add(u"full"), -1);
    // Inserting or deleting would change the number of cells, which belongs to the grid, so both
    // throw.
    EXPECT_THROW(row2.Insert(0, u"no"), plat::rtl::EInvalidOperation);
    EXPECT_THROW(col1.Delete(0), plat::rtl::EInvalidOperation);
    grid->SetColCount(5);
    // The reference obtained before the resize stays valid and counts the new columns.
    EXPECT_EQ(row2.Count(), 5);
    // Five empty cells give five line ends, one for each cell.
    EXPECT_EQ(grid->Rows(3).Text(), u"\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(GridsTest, CellGeometryFollowsWidthsHeightsAndLines) {
    grid->SetColWidths(0, 27);
    grid->SetRowHeights(2, 30);
    EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 27, 17));
    // A one-pixel line separates cells: column 0 ends at 27, so column 1 runs from 28 to 78, and
    // row 1 from 18 to 35. Row 2 then takes 36 to 66, which puts row 3 at 67.
    EXPECT_EQ(grid->CellRect(1, 1), Rect(28, 18, 78, 35));
    EXPECT_EQ(grid->CellRect(2, 3), Rect(79, 67, 129, 84));
    int c, r;
    EXPECT_TRUE(grid->MouseToCell(30, 50, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 2);
    // The columns end at x = 129, so 250 lies in the form but in no cell.
    EXPECT_FALSE(grid->MouseToCell(250, 10, c, r));
    // Scrolled rows leave the view.
    grid->SetTopRow(2);
    EXPECT_EQ(grid->CellRect(1, 1), TRect{});
    // The fixed row stays in place, so the new top row starts just below it and its line, at 17 +
    // 1.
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
    // The first key replaces "old" instead of extending it, hence the reported lengths 1, 2 and 3.
    EXPECT_TRUE(driver.EditCell(grid, 2, 2, u"new"));
    // The last report comes from closing the editor with Enter.
    EXPECT_EQ(events, (std::vector<std::string>{"mask", "text old", "set 1", "set 2", "set 3", "set 3"}));
    EXPECT_EQ(grid->Cells(2, 2), u"new");
    EXPECT_EQ(grid->Objects(2, 2), static_cast<void*>(&value));
    grid->SetOptions(grid->Options() | goRowSelect);
    // Row selection rules out editing even though goEditing is still set.
    EXPECT_FALSE(driver.EditCell(grid, 2, 2, u"x"));
}

TEST_F(GridsTest, OwnerDrawingRunsAfterTheDefaultDrawing) {
    grid->SetCells(1, 0, u"Name");
    grid->SetOptions(grid->Options() | goRowSelect);
    std::vector<TGridDrawState> states(12);
    grid->OnDrawCell = [&](TObject*, int c, int r, TRect rect, TGridDrawState state) {
        // One slot per cell, row by row: column 2 of row 2 is slot 2 * 3 + 2 = 8 of the 12.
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
    // The handler fills just the left 5 pixels, so the rest of the cell must still show the
    // default background.
    EXPECT_EQ(image.Pixel(cell.Left + 20, cell.Top + 3), ColorToRGB(clWindow));
    TRect current = grid->CellRect(2, 1);  // row select paints the whole current row
    EXPECT_EQ(image.Pixel(current.Right - 2, current.Top + 2), ColorToRGB(clHighlight));
    EXPECT_EQ(image.Pixel(grid->CellRect(0, 2).Left + 2, grid->CellRect(0, 2).Top + 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(states[0 * 3 + 1], gdFixed);
    // In row select the whole row is selected, but only the current cell also carries the focus.
    EXPECT_EQ(states[1 * 3 + 1], gdSelected | gdFocused);
    EXPECT_EQ(states[1 * 3 + 2], gdSelected);
    EXPECT_EQ(states[2 * 3 + 2], 0u);
}

// A check column's cells turn only by a click on them or by Space on their row; the arrow keys
// move over them and change no mark, wherever the last click left the current cell.
TEST_F(GridsTest, CheckCellsTurnBySpaceAndClickOnly) {
    struct Case {
        const char* name;
        TGridOptions extra;
        std::function<void(GridsTest&)> act;
        std::vector<int> checked;  // the rows ticked in the check column afterwards
        const char* expectedLog;
    };
    // An accepted turn logs "check" and a further "click"; a refused one stops after "check".
    // Space moves no selection, so it logs no "select".
    const Case cases[] = {
        {"a click on a check cell", 0, [](GridsTest& t) { t.Drive().SelectCell(t.grid, 2, 2); }, {2},
         "select 2,2, click, check 2,2, click"},
        {"a second click on it", 0,
         [](GridsTest& t) { t.Drive().SelectCell(t.grid, 2, 2); t.Drive().SelectCell(t.grid, 2, 2); }, {},
         "select 2,2, click, check 2,2, click, select 2,2, click, check 2,2, click"},
        {"a click on a text cell", 0, [](GridsTest& t) { t.Drive().SelectCell(t.grid, 1, 2); }, {},
         "select 1,2, click"},
        {"the arrows after a click on a check cell", 0,
         [](GridsTest& t) {
             t.Drive().SelectCell(t.grid, 2, 1);
             // The click has already ticked row 1; clearing here leaves the arrow moves alone in
             // the log, while the tick must survive them.
             t.log.clear();
             t.Drive().Key(t.grid, VK_DOWN);
             t.Drive().Key(t.grid, VK_DOWN);
             t.Drive().Key(t.grid, VK_UP);
         },
         {1}, "select 2,2, click, select 2,3, click, select 2,2, click"},
        {"Space on a check cell", 0, [](GridsTest& t) { t.grid->SetCol(2); t.log.clear(); t.Drive().Key(t.grid, VK_SPACE); },
         {1}, "check 2,1, click"},
        {"Space on a row chosen as a whole", goRowSelect,
         [](GridsTest& t) { t.Drive().Key(t.grid, VK_DOWN); t.log.clear(); t.Drive().Key(t.grid, VK_SPACE); }, {2},
         "check 2,2, click"},
        {"Space on a row whose cell has no box", 0,
         [](GridsTest& t) { t.grid->SetRow(3); t.log.clear(); t.Drive().Key(t.grid, VK_SPACE); }, {}, ""},
        {"a refused turn", 0,
         [](GridsTest& t) { t.refuseCheck = true; t.Drive().SelectCell(t.grid, 2, 2); }, {}, "select 2,2, click, check 2,2"},
        {"a typed letter", goEditing, [](GridsTest& t) { t.grid->SetCol(2); t.Drive().Key(t.grid, 'X'); }, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        grid->SetOptions(grid->Options() | c.extra);
        grid->SetCheckColumn(2, true);
        // Storing false still gives a cell a box; a cell never given a mark has none, and Space
        // does nothing there.
        for (int row = 1; row < 3; ++row) grid->SetCellChecked(2, row, false);  // row 3 shows no box
        grid->OnCheckCell = [this](TObject*, int col, int row, bool& allow) {
            log.push_back("check " + std::to_string(col) + "," + std::to_string(row));
            allow = !refuseCheck;
        };
        form->Show();
        log.clear();
        c.act(*this);
        std::vector<int> checked;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->CellChecked(2, row)) checked.push_back(row);
        EXPECT_EQ(checked, c.checked);
        // A null log means the case checks the ticks only.
        if (c.expectedLog) {
            EXPECT_EQ(Log(), c.expectedLog);
        }
        form->Hide();
    }
}

TEST_F(GridsTest, CheckCellsShowTheirMark) {
    grid->SetCheckColumn(2, true);
    grid->SetCellChecked(2, 1, true);
    grid->SetCellChecked(2, 2, false);
    grid->SetCells(2, 3, u"");
    form->Show();
    auto image = driver.Grab(form);
    // The box's white inside, with the tick's dark strokes in the ticked one only.
    const auto darkIn = [&](int row) {
        // Counts text-coloured pixels in a 10 by 10 square starting 4 pixels into the cell, inside
        // the box's border. The ticked box needs more than 10 of the 100, so the exact shape of
        // the tick is left open.
        const TRect cell = grid->CellRect(2, row);
        int dark = 0;
        for (int y = cell.Top + 4; y < cell.Top + 14; ++y)
            for (int x = cell.Left + 4; x < cell.Left + 14; ++x) dark += image.Pixel(x, y) == ColorToRGB(clBtnText);
        return dark;
    };
    EXPECT_GT(darkIn(1), 10);
    EXPECT_EQ(darkIn(2), 0);
    const TRect blank = grid->CellRect(2, 3);
    EXPECT_EQ(image.Pixel(blank.Left + 1, blank.Top + 2), ColorToRGB(clWindow)) << "a cell without a mark has no box";
    // The border is drawn around an unticked box too, 2 pixels in from the cell's corner.
    EXPECT_EQ(image.Pixel(grid->CellRect(2, 2).Left + 2, grid->CellRect(2, 2).Top + 2), ColorToRGB(clBtnShadow));
}

}  // namespace
