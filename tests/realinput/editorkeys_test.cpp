// The conversation and journal editors and the instance search from the keyboard alone:
// - EditorKeys.OpenOnTheTree: each opens with its tree holding the keyboard, the Menu key opens the
//   tree's menu of the tool bar's commands, and Escape closes the editor.
// - EditorKeys.ConversationLines: a line added with Ctrl+A takes what is typed in place of the
//   proposed text, the next Ctrl+A answers it, Ctrl+S asks for the file's name, and Escape asks
//   about the unsaved file before the editor closes.
// - EditorKeys.FindInstanceGoesToTheResult: in the search's results, Down and Return go to the
//   row chosen instead of searching again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class EditorKeys : public EditorTest {
protected:
    // Gives the contents pane the keyboard (a click below its last row), as the editors'
    // shortcuts are the main window's.
    void FocusContents() {
        const Box box = Rect(State(), "contents");
        ASSERT_GT(box.width, 0) << "the contents pane is not shown";
        x->Click(box.CentreX(), box.y + box.height - 6);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame"; }, 10s)) << Last();
    }
    void OpenEditor(unsigned long key, const std::string& form) {
        ASSERT_NO_FATAL_FAILURE(FocusContents());
        x->Key(key, kControl | kAlt);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == form; }, 20s)) << form << " did not open: " << Windows();
    }
    // Whether the keyboard is on a row of the editor's tree (the main window's is named alike),
    // as the window manager has given the editor the keyboard.
    bool OnTree(const std::string& form = "dlgConversationEditor") {
        const EditorState now = State();
        return now.Get("form") == form && now.Get("focus") == "tvMain" && now.Get("treeselected") != "-" &&
               x->KeyboardWindow() == x->ActiveWindow();
    }
};

struct EditorRow {
    const char* form;
    unsigned long key;  // with Ctrl+Alt, from the main window
};
const EditorRow kEditors[] = {{"dlgConversationEditor", XK_v}, {"dlgJournalEditor", XK_j}};

TEST_F(EditorKeys, OpenOnTheTree) {
    Start(true);
    for (const EditorRow& row : kEditors) {
        SCOPED_TRACE(row.form);
        ASSERT_NO_FATAL_FAILURE(OpenEditor(row.key, row.form));
        EXPECT_TRUE(WaitFor([&] { return OnTree(row.form); }, 10s)) << "the editor opened with the keyboard elsewhere: " << Last();
        x->SaveScreenshot(Screenshot(row.form));
        // The tree's menu holds the tool bar's commands; the Menu key opens it there.
        x->Key(XK_Menu);
        EXPECT_TRUE(WaitFor([&] { return State().Get("menu0").find("Add|1|") != std::string::npos; }, 5s))
            << "the Menu key opened no menu with Add: " << Last();
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return State().Get("menus") == "0" && OnTree(row.form); }, 5s)) << Last();
        // Nothing was changed: Escape closes it without a question.
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 10s)) << "Escape did not close it: " << Last();
    }
}

TEST_F(EditorKeys, ConversationLines) {
    Start(true);
    ASSERT_NO_FATAL_FAILURE(OpenEditor(XK_v, "dlgConversationEditor"));
    ASSERT_TRUE(WaitFor([&] { return OnTree(); }, 10s)) << Last();
    ASSERT_EQ(State().Get("treelevel"), "0") << "the new conversation's root is not selected: " << Last();
    struct Line {
        const char* typed;
        const char* word;  // as the tree shows it, spaces as '_'
        const char* level;
    };
    // The greeting under the root, then the player's answer under it.
    for (const Line& line : {Line{"Halt who goes there", "Halt_who_goes_there", "1"}, Line{"A friend", "A_friend", "2"}}) {
        SCOPED_TRACE(line.typed);
        x->Key(XK_a, kControl);
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgConversationInput"; }, 10s))
            << "Ctrl+A asked for no text: " << Last();
        ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "TextMemo" && x->KeyboardWindow() == x->ActiveWindow(); }, 10s))
            << Last();
        x->Type(line.typed);
        EXPECT_TRUE(WaitFor([&] { return State().Get("text") == line.word; }, 10s))
            << "the typing did not replace the proposed text: \"" << State().Get("text") << "\"";
        x->Key(XK_Return);
        ASSERT_TRUE(WaitFor([&] { return OnTree(); }, 10s)) << Last();
        EXPECT_TRUE(WaitFor([&] { return State().Get("treelevel") == line.level; }, 5s))
            << "the new line is not the one selected: " << Last();
        EXPECT_NE(State().Get("treeselected").find(line.word), std::string::npos) << Last();
    }
    // Ctrl+S: the new file has no name yet, so the save box asks for one; Escape leaves it.
    x->Key(XK_s, kControl);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "dlgResOpen"; }, 10s)) << "Ctrl+S asked for no name: " << Last();
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return OnTree(); }, 10s)) << Last();
    // Escape on the editor asks whether to save the changed file; No closes it unsaved.
    x->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] {
        const Window question = x->FindWindow(editor_->Pid(), "Confirm");
        return question != 0 && x->ActiveWindow() == question;
    }, 10s)) << "Escape asked nothing about the unsaved file: " << Windows();
    x->SaveScreenshot(Screenshot("question"));
    x->Key(XK_n, kAlt);
    EXPECT_TRUE(WaitFor([&] { return State().Get("modal") == "-"; }, 10s)) << "the editor did not close: " << Last();
}

TEST_F(EditorKeys, FindInstanceGoesToTheResult) {
    Start(true);
    OpenArea("Sample_Clearing");
    // Edit > Find Instance by the menu's access keys.
    x->Key(XK_e, kAlt);
    ASSERT_TRUE(WaitFor([&] { return x->MappedPopupCount() > 0; }, 5s)) << "Alt+E opened no menu";
    x->Key(XK_f);
    ASSERT_TRUE(WaitFor([&] { return State().Get("searching") == "0" && x->KeyboardWindow() == x->ActiveWindow() &&
                                     x->Title(x->ActiveWindow()) == "Find Instance"; }, 10s)) << Windows();
    // Every kind, every area: Return searches.
    x->Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return State().Numbers("result").size() == 2 && State().Get("searching") == "0"; }, 30s))
        << "nothing found: " << Last();
    for (int tab = 0; tab < 20 && State().Get("focus") != "lvResults"; ++tab) {
        const std::string before = State().Get("focus");
        x->Key(XK_Tab);
        WaitFor([&] { return State().Get("focus") != before; }, 2s);
    }
    ASSERT_EQ(State().Get("focus"), "lvResults") << "Tab does not reach the results";
    const std::string camera = State().Get("camera");
    x->Key(XK_Down);
    x->Key(XK_Return);
    // The row's object is selected in the view, which turns to it; no search runs again.
    EXPECT_TRUE(WaitFor([&] { return State().Get("selected") == "1" && State().Get("camera") != camera; }, 20s))
        << "Return in the results did not go to the row: " << Last();
    EXPECT_EQ(State().Get("searching"), "0");
}

}  // namespace
