// The completion popup over an edit control on a form: its size and place,
// the preselection, the keys and clicks in the list, hiding, and the
// completion as one user edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "sedit/sedit.h"
#include "sedit/seditcompletionlist.h"
#include "sedit/seditkrscript.h"

namespace {

using namespace plat::ui;

// Drives the completion popup over an edit control the way a user does and checks both sides after
// each step: what the list selects and whether it shows, and what the edit then holds. The usual
// path is to put text in the edit with the caret behind the word to complete, display the popup,
// which preselects an entry for that word, and send keys or clicks to the list. The list has the
// focus, yet Backspace and typed letters change the edit. The form owns both the edit and the
// popup, and a counter on the edit's change event shows how many user edits a step made.
class SEditCompletionListTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(40, 30, 480, 240);
        edit = new TSEdit(form);
        edit->SetBounds(0, 0, 480, 240);
        edit->SetParent(form);
        edit->SetSyntaxHighlighter(&krscript);
        edit->OnChange = [this](plat::rtl::TObject*) { ++changes; };
        popup = new TSEditCodeCompletionList(form);
        popup->SetTarget(edit);
        list = popup->lbCompletionCandidates;
        SetNames({u"GetLocalInt", u"GetLocalString", u"GetName", u"SetLocalInt", u"oPC"});
        form->Show();
        driver.Focus(edit);
    }
    void TearDown() override {
        // The popup is a window of its own, so it is hidden before the form that owns it goes.
        popup->Hide();
        form->Hide();
        delete form;
        UiTest::TearDown();
    }
    void SetNames(const std::vector<std::u16string>& names) {
        // This list ends with the call, while the tests go on reading the popup's entries, so the
        // popup has to keep its own.
        plat::rtl::TStringList source;
        for (const auto& n : names) source.Add(n);
        popup->SetItems(&source);
    }
    // The edit holds `text` with the caret at its end, then the popup shows.
    void ShowAt(const std::u16string& text) {
        edit->SetText(text);
        // The text's length serves as the column, so the helper suits single-row texts only.
        edit->SetCaretXY({static_cast<int>(text.size()), 0});
        edit->UpdateCaretPosition();
        popup->Display();
        driver.ProcessMessages();
    }
    // Gives the place in the popup's sorted order, not in the order passed to SetNames.
    int IndexOf(const std::u16string& name) { return popup->GetItems().IndexOf(name); }

    TSEditSyntaxHighlighterKRScript krscript;
    TForm* form = nullptr;
    TSEdit* edit = nullptr;
    TSEditCodeCompletionList* popup = nullptr;
    TListBox* list = nullptr;
    int changes = 0;
};

TEST_F(SEditCompletionListTest, BorderlessStayOnTopSizedByItemsAndSorted) {
    EXPECT_EQ(popup->BorderStyle(), bsNone);
    EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
    EXPECT_EQ(popup->ClientWidth(), 390);
    // Sixteen rows of 13 pixels and a one-pixel border above and below: 210 pixels.
    EXPECT_EQ(popup->ClientHeight(), 13 * 16 + 2);
    ShowAt(u"x");
    EXPECT_TRUE(popup->Visible());
    // The list fills the popup inside its one-pixel border.
    EXPECT_EQ(list->Left(), 1);
    EXPECT_EQ(list->Top(), 1);
    EXPECT_EQ(list->Width(), 388);
    EXPECT_EQ(list->Height(), 13 * 16);
    popup->SetVisibleItems(4);
    // The new row count reaches the window's height through this call: 13 * 4 + 2 = 54.
    popup->SetFormHeight();
    EXPECT_EQ(popup->ClientHeight(), 13 * 4 + 2);
    // Kept sorted in the list box's order, whatever the owner's order was.
    EXPECT_EQ(popup->GetItems().Get(0), u"GetLocalInt");
    // Sorting ignores case: "oPC" comes before "SetLocalInt", although by character code "S" would
    // come before "o".
    EXPECT_EQ(popup->GetItems().Get(3), u"oPC");
    EXPECT_EQ(popup->GetItems().Get(4), u"SetLocalInt");
}

TEST_F(SEditCompletionListTest, PlacedAtTheCaretAndKeptOnTheScreen) {
    edit->SetText(u"abc\ndef\nghi");
    edit->SetCaretXY({2, 1});
    popup->Display();
    const TSEditPoint caret = edit->GetXYPixelsFromCaret(2, 1);
    // The popup's corner is the top left corner of the caret's cell, turned into screen pixels for
    // comparison with a window's position.
    const TPoint expected = edit->ClientToScreen({caret.X, caret.Y});
    EXPECT_EQ(popup->Left(), expected.X);
    EXPECT_EQ(popup->Top(), expected.Y);
    EXPECT_EQ(popup->ActiveControl(), list);  // the focus goes to the list
    popup->Hide();

    const int screenW = Screen->Width(), screenH = Screen->Height();
    struct Case {
        TPoint formAt;
        // A negative value is the marker because 0 is a real expected place, the one for a form
        // moved off the top left of the screen.
        int left, top;  // -1: where the caret is
    } cases[] = {
        {{screenW - 100, 30}, screenW - 390, -1},
        {{40, screenH - 40}, -1, screenH - 210},
        {{screenW - 60, screenH - 30}, screenW - 390, screenH - 210},
        {{-300, -200}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formAt.X << "," << c.formAt.Y);
        // The popup is 390 by 210 pixels. Where the caret leaves less room than that to the right
        // or below, the popup is pushed back until its edge meets the screen's edge, such as
        // screenW - 390.
        form->SetBounds(c.formAt.X, c.formAt.Y, 480, 240);
        driver.ProcessMessages();
        edit->SetCaretXY({0, 0});
        popup->Display();
        const TSEditPoint p = edit->GetXYPixelsFromCaret(0, 0);
        const TPoint at = edit->ClientToScreen({p.X, p.Y});
        EXPECT_EQ(popup->Left(), c.left < 0 ? at.X : c.left);
        EXPECT_EQ(popup->Top(), c.top < 0 ? at.Y : c.top);
        popup->Hide();
    }
}

TEST_F(SEditCompletionListTest, PreselectsTheClosestEntry) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> allowed;
        bool present;
    } cases[] = {
        {u"x = GetLoc", {u"GetLocalInt", u"GetLocalString"}, true},
        {u"x = GetN", {u"GetName"}, true},
        {u"f(oP", {u"oPC"}, true},
        {u"f(", {u"GetLocalInt", u"GetLocalString", u"GetName", u"oPC", u"SetLocalInt"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        ShowAt(c.text);
        // Asserted, not just expected, since the index is used to read the entry on the next line.
        ASSERT_GE(list->ItemIndex(), 0);
        const std::u16string chosen = popup->GetItems().Get(list->ItemIndex());
        // Several entries can be equally close: "GetLoc" begins both "GetLocalInt" and
        // "GetLocalString". After "f(" there is no word, so whichever entry is selected will do.
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), chosen), c.allowed.end());
        EXPECT_EQ(popup->WordPresent(), c.present);
        popup->Hide();
    }
}

TEST_F(SEditCompletionListTest, KeysInTheList) {
    struct Case {
        uint16_t key;
        std::u16string line;  // the edit's row afterwards
        bool visible;
        std::u16string selected;  // empty: no check
    } cases[] = {
        {VK_DOWN, u"x = GetN", true, u"oPC"},
        {VK_UP, u"x = GetN", true, u"GetLocalString"},
        {VK_HOME, u"x = GetN", true, u"GetLocalInt"},
        {VK_END, u"x = GetN", true, u"SetLocalInt"},
        {VK_BACK, u"x = Get", true, u""},
        {VK_RETURN, u"x = GetName", false, u""},
        {VK_ESCAPE, u"x = GetN", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShowAt(u"x = GetN");
        // Each key starts from "GetName", the third of the five entries, so Up and Down both have
        // a neighbour to move to.
        ASSERT_EQ(list->ItemIndex(), IndexOf(u"GetName"));
        // Setting the text in ShowAt may count as a change, so the counter starts again just
        // before the key.
        changes = 0;
        driver.Key(list, c.key);
        EXPECT_EQ(edit->GetLine(0), c.line);
        EXPECT_EQ(popup->Visible(), c.visible);
        if (!c.selected.empty()) {
            EXPECT_EQ(list->ItemIndex(), IndexOf(c.selected));
        }
        if (c.visible) {
            EXPECT_EQ(popup->ActiveControl(), list);
        }
        // Moving and Escape leave the edit alone; Backspace and Return each make exactly one
        // change.
        EXPECT_EQ(changes, c.line == u"x = GetN" ? 0 : 1);
        popup->Hide();
    }
    // Backspace reselects for the shorter word and keeps the list open.
    ShowAt(u"x = SetL");
    EXPECT_EQ(list->ItemIndex(), IndexOf(u"SetLocalInt"));
    driver.Key(list, VK_BACK);
    driver.Key(list, VK_BACK);
    driver.Key(list, VK_BACK);
    driver.Key(list, VK_BACK);
    EXPECT_EQ(edit->GetLine(0), u"x = ");
    // Four Backspaces have eaten "SetL", so no word touches the caret; the fifth takes the space
    // and the list still stays open.
    EXPECT_EQ(popup->WordPresent(), false);
    driver.Key(list, VK_BACK);
    EXPECT_EQ(edit->GetLine(0), u"x =");
    EXPECT_TRUE(popup->Visible());
    // With no word at the caret the entry goes in at the caret.
    ASSERT_GE(list->ItemIndex(), 0);
    const std::u16string chosen = popup->GetItems().Get(list->ItemIndex());
    driver.Key(list, VK_RETURN);
    EXPECT_EQ(edit->GetLine(0), u"x =" + chosen);
}

TEST_F(SEditCompletionListTest, OnlyAClickPressedInTheListCompletes) {
    ShowAt(u"x = GetN");
    // A selection without a press (as keys make) only moves.
    driver.Select(list, IndexOf(u"oPC"));
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(edit->GetLine(0), u"x = GetN");
    // A click on a row: pressed, selected, released.
    driver.ClickItem(list, IndexOf(u"GetLocalString"));
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(popup->MousePressed());
    EXPECT_EQ(edit->GetLine(0), u"x = GetLocalString");
    // Four characters of "x = " and fourteen of the name put the caret at column 18.
    EXPECT_EQ(edit->GetCaretXY(), (TSEditPoint{18, 0}));
    // A press whose release was lost does not turn the next key move into a completion.
    ShowAt(u"y = o");
    list->UserMouseDown(mbLeft, ssLeft, 4, 4);
    // Hiding and showing again must forget the press; otherwise the selection made by the next
    // Down would pass for a click and complete.
    popup->Hide();
    popup->Display();
    driver.Key(list, VK_DOWN);
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(edit->GetLine(0), u"y = o");
}

TEST_F(SEditCompletionListTest, HidesWhenItsWindowIsDeactivated) {
    ShowAt(u"x = GetN");
    EXPECT_TRUE(popup->Active());
    // The popup loses its active state to the form here; the second half of the test sends it the
    // loss of focus directly instead.
    form->UserActivate(true);  // the user clicks the editor's window
    EXPECT_FALSE(popup->Visible());
    ShowAt(u"x = GetN");
    popup->Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(edit->GetLine(0), u"x = GetN");
}

TEST_F(SEditCompletionListTest, CompletionIsOneUserEditAfterOnCodeCompletion) {
    std::vector<std::string> seen;
    popup->OnCodeCompletion = [&](std::string& text) {
        seen.push_back(text);
        // The handler may change the text before it goes in. The row already has a "(" behind the
        // word, hence the two in the result.
        text += "(";
    };
    ShowAt(u"x = GetLoc(oPC);");
    edit->SetCaretXY({7, 0});  // inside the word
    // The caret moved after the popup was shown, so the word and the selection are worked out
    // again.
    popup->SetInitialSelection();
    // Chosen by hand, because "GetLoc" fits two entries equally well.
    list->SetItemIndex(IndexOf(u"GetLocalInt"));
    edit->SetModified(false);
    const int records = edit->History().Count();
    changes = 0;
    driver.Key(list, VK_RETURN);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "GetLocalInt");
    EXPECT_EQ(edit->GetLine(0), u"x = GetLocalInt((oPC);");
    // Four characters before the word and twelve of "GetLocalInt(" give column 16.
    EXPECT_EQ(edit->GetCaretXY(), (TSEditPoint{16, 0}));
    // Removing the old word and inserting the new one share one history record, so one undo brings
    // back "GetLoc".
    EXPECT_EQ(edit->History().Count(), records + 1);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(changes, 1);
    edit->EditUndo();
    EXPECT_EQ(edit->GetLine(0), u"x = GetLoc(oPC);");
    edit->EditRedo();
    EXPECT_EQ(edit->GetLine(0), u"x = GetLocalInt((oPC);");
}

TEST_F(SEditCompletionListTest, NamesWithAnyByteOfTheCodePage) {
    // Every byte but NUL and the line breaks, in one name; the handler sees the bytes.
    std::string bytes;
    // An int counter can reach 256 and end the loop; a byte would wrap round to 0 first.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    const std::u16string name = plat::sys::AnsiToUtf16(bytes);
    SetNames({name, u"plain"});
    std::string seen;
    popup->OnCodeCompletion = [&](std::string& text) { seen = text; };
    ShowAt(u"a(");
    list->SetItemIndex(popup->GetItems().IndexOf(name));
    driver.Key(list, VK_RETURN);
    // The name went from bytes to UTF-16 and back through the code page; a byte that did not
    // survive the round trip would show here.
    EXPECT_EQ(seen, bytes);
    EXPECT_EQ(edit->GetLine(0), u"a(" + name);
    // A handler that puts a line break in: the caret ends after the text.
    popup->OnCodeCompletion = [](std::string& text) { text = "one\r\ntwo"; };
    ShowAt(u"w");
    driver.Key(list, VK_RETURN);
    EXPECT_EQ(edit->GetLine(0), u"one");
    EXPECT_EQ(edit->GetLine(1), u"two");
    // The caret is counted from the inserted text's last row: "two" is three characters long and
    // stands on row 1.
    EXPECT_EQ(edit->GetCaretXY(), (TSEditPoint{3, 1}));
}

TEST_F(SEditCompletionListTest, EmptyAndHugeLists) {
    SetNames({});
    ShowAt(u"x = Get");
    // With no entries there is nothing to select, and Return then has to close the popup without
    // an edit or a history record.
    EXPECT_EQ(list->ItemIndex(), -1);
    const int records = edit->History().Count();
    driver.Key(list, VK_DOWN);
    driver.Key(list, VK_RETURN);
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(edit->GetLine(0), u"x = Get");
    EXPECT_EQ(edit->History().Count(), records);

    std::vector<std::u16string> names;
    // The letter changes with each number while the numbers run down, so the list arrives far from
    // sorted; the number keeps the names distinct.
    for (int i = 4999; i >= 0; --i) names.push_back(u"Name" + std::u16string(1, u'A' + i % 26) + plat::sys::AnsiToUtf16(std::to_string(i)));
    SetNames(names);
    // Asserted first, because the loop below reads 5000 entries.
    ASSERT_EQ(popup->GetItems().Count(), 5000);
    for (int i = 1; i < 5000; ++i)
        ASSERT_LE(plat::rtl::AnsiCompareText(popup->GetItems().Get(i - 1), popup->GetItems().Get(i)), 0);
    ShowAt(u"x = NameQ4");
    ASSERT_GE(list->ItemIndex(), 0);
    // There is such a name: 42 % 26 = 16 gives the letter Q, so "NameQ42" is in the list.
    EXPECT_EQ(popup->GetItems().Get(list->ItemIndex()).substr(0, 6), u"NameQ4");
    driver.Key(list, VK_END);
    driver.Key(list, VK_RETURN);
    EXPECT_EQ(edit->GetLine(0), u"x = " + popup->GetItems().Get(4999));
}

TEST_F(SEditCompletionListTest, TakesInputOverAModalEditor) {
    auto* dialog = new TForm(Application);
    dialog->SetBounds(60, 50, 400, 200);
    auto* code = new TSEdit(dialog);
    code->SetBounds(0, 0, 400, 200);
    code->SetParent(dialog);
    code->SetSyntaxHighlighter(&krscript);
    auto* names = new TSEditCodeCompletionList(dialog);
    plat::rtl::TStringList source;
    source.Add(u"GetName");
    names->SetItems(&source);
    names->SetTarget(code);
    plat::testkit::ModalScript script;
    // ShowModal does not return until the dialog closes, so the steps are registered beforehand
    // and run while it is open. The popup must take the key although the dialog is modal, and the
    // modal result then ends the dialog.
    script.Form("TForm", plat::testkit::Match::Any(), [&](TForm& shown, plat::testkit::Driver& d) {
        code->SetText(u"x = GetN");
        code->SetCaretXY({8, 0});
        names->Display();
        d.Key(names->lbCompletionCandidates, VK_RETURN);
        shown.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(code->GetLine(0), u"x = GetName");
    EXPECT_FALSE(names->Visible());
    delete dialog;
}

TEST_F(SEditCompletionListTest, ReadOnlyOrFreedTarget) {
    edit->ReadOnly = true;
    ShowAt(u"x = GetN");
    driver.Key(list, VK_BACK);
    EXPECT_EQ(edit->GetLine(0), u"x = GetN");
    driver.Key(list, VK_RETURN);
    EXPECT_EQ(edit->GetLine(0), u"x = GetN");
    // Return closes the popup even when the read-only edit refuses the text.
    EXPECT_FALSE(popup->Visible());
    edit->ReadOnly = false;

    delete edit;
    edit = nullptr;
    // The popup belongs to the form and outlives the edit, so its target must become null when the
    // edit is deleted; showing and completing then do nothing.
    EXPECT_EQ(popup->Target(), nullptr);
    popup->Display();
    EXPECT_FALSE(popup->Visible());
    popup->ExecuteCompletion();
    EXPECT_FALSE(popup->Visible());
}

// PageUp and PageDown move by the rows shown; a typed letter goes on with the
// word at the caret and moves to the closest entry.
TEST_F(SEditCompletionListTest, PagesAndTypedLettersMoveTheSelection) {
    std::vector<std::u16string> names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names.push_back(std::u16string(1, c) + u"Name");
    SetNames(names);
    ShowAt(u"x = a");
    ASSERT_EQ(list->ItemIndex(), 0);
    driver.Key(list, VK_NEXT);
    // A page is one row less than the rows shown, so one row stays in view as a link: from 0 to 15
    // with sixteen rows.
    EXPECT_EQ(list->ItemIndex(), popup->VisibleItems() - 1);
    driver.Key(list, VK_NEXT);
    driver.Key(list, VK_NEXT);
    // The second page would reach 30 and stops at 25, the last of the 26 names; the third leaves
    // it there.
    EXPECT_EQ(list->ItemIndex(), 25);
    driver.Key(list, VK_PRIOR);
    EXPECT_EQ(list->ItemIndex(), 25 - (popup->VisibleItems() - 1));
    ShowAt(u"x = ");
    driver.Type(list, u"q");
    // The letter was typed into the list, yet it goes into the edit and extends the word the
    // selection follows.
    EXPECT_EQ(edit->GetLine(0), u"x = q");
    EXPECT_EQ(list->ItemIndex(), IndexOf(u"qName"));
    EXPECT_TRUE(popup->Visible());
}

// The popup shows all its rows: sixteen full names, the seventeenth out of view.
TEST_F(SEditCompletionListTest, ShowsSixteenFullRows) {
    std::vector<std::u16string> names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names.push_back(std::u16string(1, c) + u"Name");
    SetNames(names);
    ShowAt(u"x = a");
    EXPECT_EQ(list->BorderStyle(), bsNone);
    EXPECT_EQ(list->Height(), 16 * list->ItemHeight());
    QListWidget* shown = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* candidate = qobject_cast<QListWidget*>(widget);
        // The Qt widget behind the list is found by being visible and having exactly 26 items, so
        // the test needs a count that no other list on screen has.
        if (candidate && candidate->isVisible() && candidate->count() == 26) shown = candidate;
    }
    ASSERT_NE(shown, nullptr);
    const int rows = shown->viewport()->height();
    // rows counts pixel rows, and bottom() is the last pixel inside the item, so a sixteenth item
    // that just fits ends at rows - 1 and the next one starts at rows or below.
    EXPECT_LE(shown->visualItemRect(shown->item(15)).bottom(), rows - 1);
    EXPECT_GE(shown->visualItemRect(shown->item(16)).top(), rows);
}

}  // namespace
