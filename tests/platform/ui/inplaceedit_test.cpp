// In-place editors of tree views, list views and grids: how editing starts
// and ends, the events in order, grid edit masks, and the editor on screen.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;

// Drives a real form with a tree, a list, a grid and a spare edit box, and compares what the user
// would see with what the handlers were told. The fixture's handlers append one line per event to
// a shared log, and each check reads the log, the hidden or visible Qt line edit, and the text
// stored in the control. Tree and list tests share a table runner that crosses every start with
// every end; the grid has its own table because it also reports each keystroke. The log must be
// cleared after a case is set up and before its edit starts, or set-up events count as results.
std::string Utf8(const UString& s) { return ToQt(s).toStdString(); }

class InplaceEditTest : public plat::testkit::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetClientWidth(320);
        form->SetClientHeight(260);
        tree = New<TTreeView>(form, form, "tvTree");
        tree->SetBounds(0, 0, 150, 120);
        a = tree->Items().Add(nullptr, u"a");
        a1 = tree->Items().AddChild(a, u"a1");
        b = tree->Items().Add(nullptr, u"b");
        a->Expand(false);
        // The attempt is logged before it is judged, so a refused edit still leaves its "editing"
        // entry.
        tree->OnEditing = [this](TObject*, TTreeNode* n, bool& allow) {
            log.push_back("editing " + Utf8(n->Text()));
            allow = refuse.empty() || Utf8(n->Text()) != refuse;
        };
        // The node still holds its old text when this runs, which is why an entry can read "edited
        // b>xy". The text parameter is a reference, and a handler may change what gets stored.
        tree->OnEdited = [this](TObject*, TTreeNode* n, UString& text) {
            log.push_back("edited " + Utf8(n->Text()) + ">" + Utf8(text));
        };
        list = New<TListView>(form, form, "lvList");
        list->SetBounds(160, 0, 150, 120);
        list->AddColumn(u"Name", 100);
        for (const char16_t* caption : {u"apple", u"pear", u"plum"}) list->Items().Add()->SetCaption(caption);
        list->OnEditing = [this](TObject*, TListItem* i, bool& allow) {
            log.push_back("editing " + Utf8(i->Caption()));
            allow = refuse.empty() || Utf8(i->Caption()) != refuse;
        };
        list->OnEdited = [this](TObject*, TListItem* i, UString& text) {
            log.push_back("edited " + Utf8(i->Caption()) + ">" + Utf8(text));
        };
        grid = New<TStringGrid>(form, form, "sgGrid");
        grid->SetBounds(0, 130, 300, 90);
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(18);
        // With goTabs, Tab moves to the next cell instead of leaving the grid; the grid table
        // expects 1,1 to become 2,1.
        grid->SetOptions(grid->Options() | goEditing | goTabs);
        grid->OnSelectCell = [this](TObject*, int c, int r, bool&) { log.push_back("select " + Cell(c, r)); };
        // The mask field is read each time the grid asks, so a test has to set it before the
        // editor opens.
        grid->OnGetEditMask = [this](TObject*, int c, int r, UString& m) {
            log.push_back("mask " + Cell(c, r));
            m = mask;
        };
        grid->OnGetEditText = [this](TObject*, int c, int r, UString& v) { log.push_back("get " + Cell(c, r) + " " + Utf8(v)); };
        // EditorMode is sampled inside the event: a call made while typing has no suffix, and the
        // last one, made once the editor is shut, ends in " closed".
        grid->OnSetEditText = [this](TObject*, int c, int r, const UString& v) {
            log.push_back("set " + Cell(c, r) + " " + Utf8(v) + (grid->EditorMode() ? "" : " closed"));
        };
        edit = New<TEdit>(form, form, "eOther");
        edit->SetBounds(0, 230, 100, 21);
    }
    void TearDown() override {
        // Freeing the form is enough, as it owns the controls. A test that frees the tree or grid
        // itself sets that pointer to null.
        if (form) form->Free();
        UiTest::TearDown();
    }
    // StartEnd is not a fixture, so it reaches the driver through this.
    plat::testkit::Driver& Drive() { return driver; }
    static std::string Cell(int c, int r) { return std::to_string(c) + "," + std::to_string(r); }
    // Gives null when the control has no line edit among its children. Shown and Placed use the
    // result unchecked, so call them only once an editor exists.
    static QLineEdit* Editor(TControl* control) { return WidgetOf(control)->findChild<QLineEdit*>(); }
    // Existence alone proves nothing, since a line edit may be there but hidden; only a visible
    // one counts as editing.
    static bool Editing(TControl* control) { return Editor(control) && Editor(control)->isVisible(); }
    static std::string Shown(TControl* control) { return Editor(control)->text().toStdString(); }
    // The right and bottom edges are built from width and height because TRect excludes them,
    // while QRect::right() is one less: left 60 and width 60 give 120 here, but 119 from Qt.
    static TRect Placed(TControl* control) {
        QRect g = Editor(control)->geometry();
        return Rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    // Reading empties the log, so each call returns just the events since the last one.
    std::string Log() {
        std::string s;
        for (const auto& e : log) s += (s.empty() ? "" : ", ") + e;
        log.clear();
        return s;
    }

    TForm* form = nullptr;
    TTreeView* tree = nullptr;
    TTreeNode *a = nullptr, *a1 = nullptr, *b = nullptr;
    TListView* list = nullptr;
    TStringGrid* grid = nullptr;
    TEdit* edit = nullptr;
    std::vector<std::string> log;
    // Text of the node or item whose edit OnEditing turns down; while it is empty, every edit is
    // allowed.
    std::string refuse;
    UString mask;
};

// How a tree or list edit is started and ended; `Run` types "xy" in between.
struct StartEnd {
    // The names label a failing pair, and Run also compares the end's name with "Escape", so that
    // spelling matters.
    std::vector<std::pair<std::string, std::function<void()>>> starts, ends;
    // Takes the control through every pair, 3 starts by 4 ends in both tables. `reset` must
    // restore the old text and selection, as the pair before may have committed "xy"; `text` reads
    // the stored value back, apart from what the editor shows.
    void Run(InplaceEditTest& t, TWinControl* control, const std::function<void()>& reset,
             const std::function<std::string()>& text, const std::string& old) {
        for (auto& [startName, start] : starts)
            for (auto& [endName, end] : ends) {
                SCOPED_TRACE(startName + " then " + endName);
                reset();
                start();
                EXPECT_TRUE(InplaceEditTest::Editing(control));
                EXPECT_EQ(InplaceEditTest::Shown(control), old);
                // An edit opens with its old text selected, so typing gives "xy" and not "bxy".
                t.Drive().Type(control, u"xy");
                EXPECT_EQ(InplaceEditTest::Shown(control), "xy");
                end();
                EXPECT_FALSE(InplaceEditTest::Editing(control));
                bool cancelled = endName == "Escape";
                // For "b", a commit logs "editing b, edited b>xy" and Escape logs "editing b"
                // alone: OnEdited does not fire for a cancelled edit.
                EXPECT_EQ(t.Log(), "editing " + old + (cancelled ? "" : ", edited " + old + ">xy"));
                EXPECT_EQ(text(), cancelled ? old : "xy");
            }
    }
};

TEST_F(InplaceEditTest, TreeEditsStartAndEndEveryWay) {
    form->Show();
    StartEnd table;
    table.starts = {{"F2", [&] { driver.Key(tree, VK_F2); }},
                    {"EditText", [&] { EXPECT_TRUE(b->EditText()); }},
                    {"click on the selected node", [&] {
                         // The reset has already selected b, so this click lands on a selected
                         // node and starts the pause; 600 ms is enough to outlast it.
                         driver.SelectNode(b);
                         driver.AdvanceTime(600);
                     }}};
    table.ends = {{"Enter", [&] { driver.Key(tree, VK_RETURN); }},
                  {"Escape", [&] { driver.Key(tree, VK_ESCAPE); }},
                  {"focus loss", [&] { driver.Focus(edit); }},
                  {"Tab", [&] {
                       driver.Key(tree, VK_TAB);
                       // Tab both commits and moves on: the list was created right after the tree
                       // and is next in tab order.
                       EXPECT_TRUE(list->Focused());
                   }}};
    // The log is cleared last, so nothing the reset itself causes is counted.
    table.Run(*this, tree, [&] {
        b->SetText(u"b");
        driver.SelectNode(b);
        log.clear();
    }, [&] { return Utf8(b->Text()); }, "b");
}

TEST_F(InplaceEditTest, ListEditsStartAndEndEveryWay) {
    form->Show();
    TListItem* pear = list->Items()[1];
    StartEnd table;
    table.starts = {{"F2", [&] { driver.Key(list, VK_F2); }},
                    {"EditCaption", [&] { EXPECT_TRUE(pear->EditCaption()); }},
                    {"click on the selected item", [&] {
                         driver.SelectItem(pear);
                         driver.AdvanceTime(600);
                     }}};
    table.ends = {{"Enter", [&] { driver.Key(list, VK_RETURN); }},
                  {"Escape", [&] { driver.Key(list, VK_ESCAPE); }},
                  {"focus loss", [&] { driver.Focus(edit); }},
                  {"Tab", [&] {
                       driver.Key(list, VK_TAB);
                       // The grid follows the list in tab order.
                       EXPECT_TRUE(grid->Focused());
                   }}};
    table.Run(*this, list, [&] {
        pear->SetCaption(u"pear");
        driver.SelectItem(pear);
        log.clear();
    }, [&] { return Utf8(pear->Caption()); }, "pear");
}

TEST_F(InplaceEditTest, AClickEditsOnlyASelectedNodeAndOnlyAfterThePause) {
    form->Show();
    driver.SelectNode(b);  // selects: no edit
    driver.AdvanceTime(600);
    EXPECT_FALSE(Editing(tree));
    driver.SelectNode(b);
    // 300 ms falls short of the pause; the second 300 ms brings the total to 600 and opens the
    // editor.
    driver.AdvanceTime(300);
    EXPECT_FALSE(Editing(tree));
    driver.AdvanceTime(300);
    EXPECT_TRUE(Editing(tree));
    driver.Key(tree, VK_ESCAPE);
    // A double-click is no edit.
    driver.SelectNode(b);
    // The click before this has started the pause on a selected node, and the double-click has to
    // call that pending edit off.
    driver.DoubleClick(tree);
    driver.AdvanceTime(600);
    EXPECT_FALSE(Editing(tree));
    // One entry, from the edit that did open: neither the selecting click nor the double-click
    // even asked OnEditing.
    EXPECT_EQ(Log(), "editing b");
}

TEST_F(InplaceEditTest, RefusalsAndHandlersSeeTheEditorsKeys) {
    form->Show();
    driver.SelectNode(b);
    refuse = "b";
    driver.Key(tree, VK_F2);
    EXPECT_FALSE(Editing(tree));
    EXPECT_FALSE(b->EditText());
    refuse.clear();
    tree->SetReadOnly(true);
    driver.Key(tree, VK_F2);
    EXPECT_FALSE(Editing(tree));
    tree->SetReadOnly(false);
    // F2 and EditText each asked and were refused. The F2 on the read-only tree adds no third
    // entry, so read-only is decided before OnEditing.
    EXPECT_EQ(Log(), "editing b, editing b");

    // The tree's key handlers see the editor's keys; a swallowed one never reaches it.
    std::string keys;
    tree->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { if (key == VK_DELETE) keys += "[del]"; };
    tree->OnKeyPress = [&](TObject*, char16_t& key) {
        keys += static_cast<char>(key);
        // Setting the key to 0 swallows it. It was recorded first, so "q" is in `keys` but not in
        // the editor.
        if (key == u'q') key = 0;
    };
    tree->OnEdited = [&](TObject*, TTreeNode*, UString& text) { text = u"<" + text + u">"; };
    // Typing "aqb" leaves "ab"; Left puts the caret between the two, Delete removes the "b", and
    // Enter commits "a", which OnEdited wraps as "<a>".
    driver.Key(tree, VK_F2);
    driver.Type(tree, u"aqb");
    driver.Key(tree, VK_LEFT);
    driver.Key(tree, VK_DELETE);
    driver.Key(tree, VK_RETURN);
    EXPECT_EQ(keys, "aqb[del]");
    EXPECT_EQ(Utf8(b->Text()), "<a>");
    // The entry point runs through the same keys.
    keys.clear();
    EXPECT_TRUE(driver.EditNode(a1, u"new"));
    EXPECT_EQ(keys, "new");
    EXPECT_EQ(Utf8(a1->Text()), "<new>");
}

TEST_F(InplaceEditTest, DeletingOrSortingTheEditedNodeEndsTheEdit) {
    form->Show();
    EXPECT_TRUE(a1->EditText());
    driver.Type(tree, u"zz");
    // Deleting the node drops the typed "zz" without an OnEdited, so the log shows only "editing
    // a1".
    a1->Delete();
    EXPECT_FALSE(Editing(tree));
    driver.Key(tree, VK_RETURN);  // nothing left to commit
    EXPECT_TRUE(b->EditText());
    a->Delete();  // another node: the edit goes on, over b's new row
    EXPECT_TRUE(Editing(tree));
    EXPECT_EQ(Placed(tree).Top, tree->NodeRect(b).Top);
    // Sorting ends the edit without a commit too: no "edited b" follows in the log.
    tree->SetSortType(stText);
    EXPECT_FALSE(Editing(tree));
    EXPECT_EQ(Log(), "editing a1, editing b");
    TListItem* pear = list->Items()[1];
    EXPECT_TRUE(pear->EditCaption());
    // Removing "apple" moves pear from row 1 to row 0, and the open editor has to move with it.
    list->Items().Delete(0);  // the edit follows its item up a row
    EXPECT_EQ(Placed(list).Top, pear->DisplayRect().Top);
    pear->Delete();
    EXPECT_FALSE(Editing(list));
    EXPECT_EQ(Log(), "editing pear");
    // A handler that frees the tree on commit.
    tree->OnEdited = [&](TObject*, TTreeNode*, UString&) {
        // The tree goes away inside its own commit, so the code after the handler must not touch
        // it or the node; EditNode reports false.
        tree->Free();
        tree = nullptr;
    };
    EXPECT_FALSE(driver.EditNode(b, u"gone"));
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(Log(), "editing b");
}

// Grid edits: start (a typed "7", F2 or Enter on cell 1,1 holding "12"), type
// "5", end. Typing replaces the selected cell text.
TEST_F(InplaceEditTest, GridEditsStartAndEndEveryWay) {
    struct Start {
        const char* name;
        std::function<void()> run;
        std::string text;  // after typing "5"
        std::string events;
    };
    struct End {
        const char* name;
        std::function<void()> run;
        std::string events;  // with T for the typed text
        bool cancels;
        int col, row;
    };
    // A typed "7" opens the editor and replaces "12" at once, firing its own set event, so "5"
    // then makes "75". F2 and Enter open with "12" selected, and "5" replaces it.
    const std::vector<Start> starts = {
        {"typed character", [&] { driver.Type(grid, u"7"); }, "75", "mask 1,1, get 1,1 12, set 1,1 7, set 1,1 75"},
        {"F2", [&] { driver.Key(grid, VK_F2); }, "5", "mask 1,1, get 1,1 12, set 1,1 5"},
        {"Enter", [&] { driver.Key(grid, VK_RETURN); }, "5", "mask 1,1, get 1,1 12, set 1,1 5"},
    };
    // Moving to another cell fires the select event first and only then the closing set, which
    // still names the old cell 1,1. Escape also ends in a set event, carrying the old "12",
    // because typing has already changed the cell.
    const std::vector<End> ends = {
        {"Enter", [&] { driver.Key(grid, VK_RETURN); }, "set 1,1 T closed", false, 1, 1},
        {"Escape", [&] { driver.Key(grid, VK_ESCAPE); }, "set 1,1 12 closed", true, 1, 1},
        {"Tab", [&] { driver.Key(grid, VK_TAB); }, "select 2,1, set 1,1 T closed", false, 2, 1},
        {"Down", [&] { driver.Key(grid, VK_DOWN); }, "select 1,2, set 1,1 T closed", false, 1, 2},
        {"another cell", [&] { driver.SelectCell(grid, 2, 3); }, "select 2,3, set 1,1 T closed", false, 2, 3},
        {"focus loss", [&] { driver.Focus(edit); }, "set 1,1 T closed", false, 1, 1},
    };
    form->Show();
    for (const auto& start : starts)
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(start.name) + " then " + end.name);
            // Text, selection and focus are all put back, since the end before may have moved to
            // another cell or into the edit box.
            grid->SetCells(1, 1, u"12");
            grid->SetCol(1);
            grid->SetRow(1);
            driver.Focus(grid);
            log.clear();
            start.run();
            EXPECT_TRUE(grid->EditorMode());
            EXPECT_TRUE(Editing(grid));
            driver.Type(grid, u"5");
            EXPECT_EQ(Shown(grid), start.text);
            end.run();
            EXPECT_FALSE(grid->EditorMode());
            EXPECT_FALSE(Editing(grid));
            std::string events = end.events;
            // Only the placeholder is a capital T: "set 1,1 T closed" becomes "set 1,1 75 closed"
            // after a typed start. Escape's events have none and stay as they are.
            if (auto at = events.find('T'); at != std::string::npos) events.replace(at, 1, start.text);
            EXPECT_EQ(Log(), start.events + ", " + events);
            EXPECT_EQ(Utf8(grid->Cells(1, 1)), end.cancels ? "12" : start.text);
            EXPECT_EQ(grid->Col(), end.col);
            EXPECT_EQ(grid->Row(), end.row);
        }
}

TEST_F(InplaceEditTest, GridMasksTakeFittingKeysAndSaveWithOrWithoutLiterals) {
    struct Case {
        const char16_t* mask;
        const char16_t* typed;
        std::string shown, saved;
        size_t changes;  // OnSetEditText while typing
    };
    // The field after the first semicolon decides whether literals are saved: "12:34" is stored
    // with 1 and "1234" with 0. Unfilled places show the blank but are not saved, so "12:3_" is
    // stored as "12:3". A refused key changes nothing and fires no event: "x9" counts one change,
    // and the third digit of "567" finds no place left.
    const Case cases[] = {
        {u"!90:00;1;_", u"1234", "12:34", "12:34", 4},
        {u"!90:00;0;_", u"1234", "12:34", "1234", 4},
        {u"!90:00;1;_", u"1a2b:34", "12:34", "12:34", 4},  // letters refused; the caret is past ':' already
        {u"!90:00;1;_", u"12:3", "12:3_", "12:3", 3},
        {u"!90:00;0;_", u"x9", "9_:__", "9", 1},
        {u"09;; ", u"567", "56", "56", 2},
        {u">LL;0;_", u"ab1", "AB", "AB", 2},
    };
    form->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.mask) + " typed " + Utf8(c.typed));
        mask = c.mask;
        grid->SetCells(1, 1, u"");
        driver.Focus(grid);
        log.clear();
        driver.Type(grid, c.typed);
        EXPECT_EQ(Shown(grid), c.shown);
        // The size is read without Log(), which would empty the log. Typing "12:3" gives 5
        // entries: mask, get and three sets, as the ":" changes nothing.
        EXPECT_EQ(log.size(), 2 + c.changes);  // mask and get first
        driver.Key(grid, VK_RETURN);
        EXPECT_EQ(Utf8(grid->Cells(1, 1)), c.saved);
        EXPECT_EQ(log.back(), "set 1,1 " + c.saved + " closed");
    }
    // A masked editor shows the cell's text in the mask's positions.
    mask = u"!90:00;0;_";
    grid->SetCells(1, 1, u"0930");
    driver.Key(grid, VK_F2);
    // The cell holds "0930" without its literal; the editor puts the colon back for display.
    EXPECT_EQ(Shown(grid), "09:30");
    driver.Key(grid, VK_ESCAPE);
}

TEST_F(InplaceEditTest, TheEditorShowsCellTextSetByAHandlerAndCanAlwaysBeOpen) {
    form->Show();
    // A handler refusing values above 50 writes the cell back; the editor shows it.
    grid->OnSetEditText = [&](TObject*, int c, int r, const UString& v) {
        // This compares text, not numbers: "7" sorts after "50", so the length test lets a single
        // digit through. With "73" the handler writes "50", and the open editor has to take that
        // over.
        if (v.size() > 1 && v > u"50") grid->SetCells(c, r, u"50");
    };
    EXPECT_TRUE(driver.EditCell(grid, 1, 1, u"7"));
    driver.Type(grid, u"7");  // the editor opens again
    driver.Type(grid, u"3");
    EXPECT_EQ(Shown(grid), "50");
    driver.Key(grid, VK_RETURN);
    EXPECT_EQ(Utf8(grid->Cells(1, 1)), "50");

    // Setting the option opens the editor at once, and neither Enter nor Down closes it; only
    // losing the focus hides it, until the grid gets the focus back.
    grid->SetOptions(grid->Options() | goAlwaysShowEditor);
    EXPECT_TRUE(Editing(grid));
    driver.Key(grid, VK_RETURN);
    EXPECT_TRUE(Editing(grid));
    driver.Key(grid, VK_DOWN);
    EXPECT_TRUE(Editing(grid));
    EXPECT_EQ(Placed(grid), grid->CellRect(1, 2));
    driver.Focus(edit);
    EXPECT_FALSE(Editing(grid));
    driver.Focus(grid);
    EXPECT_TRUE(Editing(grid));
    // A handler may free the grid while its editor types.
    grid->OnSetEditText = [&](TObject*, int, int, const UString& v) {
        // The grid is freed on the first of the two characters, so "8" has no editor to go to and
        // EditCell returns false.
        if (v == u"9") {
            grid->Free();
            grid = nullptr;
        }
    };
    EXPECT_FALSE(driver.EditCell(grid, 1, 1, u"98"));
    EXPECT_EQ(grid, nullptr);
}

TEST_F(InplaceEditTest, TheEditorIsDrawnOverItsCellAndFollowsIt) {
    form->Show();
    grid->SetCells(1, 1, u"1");
    driver.Focus(grid);
    TRect cell = grid->CellRect(1, 1);
    // The probe sits halfway down the 18-pixel row and near the right edge, clear of the short
    // text, so it reads pure background.
    EXPECT_EQ(driver.Grab(grid).Pixel(cell.Right - 4, cell.Top + 9), ColorToRGB(clHighlight));
    driver.Key(grid, VK_F2);
    EXPECT_EQ(Placed(grid), cell);
    auto image = driver.Grab(grid);
    EXPECT_EQ(image.Pixel(cell.Left, cell.Top + 9), ColorToRGB(clBlack));  // its frame
    EXPECT_EQ(image.Pixel(cell.Right - 4, cell.Top + 9), ColorToRGB(clWindow));
    // Column 0 grows from 60 to 90, which pushes cell 1,1 right by 30 while its editor is open.
    grid->SetColWidths(0, 90);
    EXPECT_EQ(Placed(grid), grid->CellRect(1, 1));
    driver.Key(grid, VK_ESCAPE);

    // While the editor holds the keys, the tree draws its selected node without the focus state.
    TCustomDrawState drawn = 0;
    tree->OnCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState state, bool&) {
        // Other nodes are drawn in the same pass, so only b's state is kept.
        if (n == b) drawn = state;
    };
    driver.SelectNode(b);
    driver.Key(tree, VK_F2);
    TRect node = tree->NodeRect(b);
    // Kept for the check after Enter, when the same pixel must show the tree's background instead
    // of the frame.
    TRect placed = Placed(tree);
    EXPECT_EQ(placed.Top, node.Top);
    image = driver.Grab(tree);
    EXPECT_EQ(image.Pixel(placed.Left, node.Top + 8), ColorToRGB(clBlack));
    EXPECT_EQ(image.Pixel(placed.Right - 3, node.Top + 8), ColorToRGB(clWindow));
    // The state comes from the repaint that Grab caused, so a Grab has to come before each check
    // of `drawn`.
    EXPECT_EQ(drawn, cdsSelected);
    driver.Key(tree, VK_RETURN);
    EXPECT_EQ(driver.Grab(tree).Pixel(placed.Left, node.Top + 8), ColorToRGB(clWindow));
    EXPECT_EQ(drawn, cdsSelected | cdsFocused);
}

TEST_F(InplaceEditTest, QtKeysInTheEditorTakeTheLayersKeyboardPath) {
    form->Show();
    std::string pressed;
    tree->OnKeyPress = [&](TObject*, char16_t& key) { pressed += static_cast<char>(key); };
    driver.SelectNode(b);
    driver.Key(tree, VK_F2);
    // These are real Qt key events sent to the line edit itself, not calls through the driver, yet
    // OnKeyPress must still see them.
    QTest::keyClicks(Editor(tree), "hi");
    QTest::keyClick(Editor(tree), Qt::Key_Backspace);
    QTest::keyClick(Editor(tree), Qt::Key_Return);
    // Backspace arrives as a character, while Return commits without reaching OnKeyPress. "hi"
    // less one character leaves "h".
    EXPECT_EQ(pressed, "hi\b");
    EXPECT_EQ(Utf8(b->Text()), "h");
    EXPECT_FALSE(Editing(tree));
    // Escape in the grid's editor restores the cell.
    grid->SetCells(1, 1, u"12");
    driver.Focus(grid);
    driver.Key(grid, VK_F2);
    QTest::keyClicks(Editor(grid), "9");
    // The typed text is in the cell before any commit, so Escape has to write "12" back.
    EXPECT_EQ(Utf8(grid->Cells(1, 1)), "9");
    QTest::keyClick(Editor(grid), Qt::Key_Escape);
    EXPECT_EQ(Utf8(grid->Cells(1, 1)), "12");
    EXPECT_FALSE(grid->EditorMode());
}

}  // namespace
