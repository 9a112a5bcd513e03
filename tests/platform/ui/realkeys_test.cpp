// Keys as Qt delivers them from a real keyboard (the keypad with and without Num Lock), the
// shortcuts and mnemonics of a window reached from a native child of a form placed inside it,
// and the window a caption change or a modal form must leave as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/glhost.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Sends a key press and release to the widget as the display server's input reaches it.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

class RealKeysTest : public plat::testkit::UiTest {
protected:
    void TearDown() override {
        if (form) {
            form->Hide();
            form->Free();
        }
        UiTest::TearDown();
    }
    TForm* form = nullptr;
};

TEST_F(RealKeysTest, KeypadKeysAreTheKeypadsVirtualKeysWithAndWithoutNumLock) {
    form = new TForm(Application);
    auto* host = New<TGLHost>(form, form, "glView");
    std::vector<uint16_t> seen;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { seen.push_back(key); };
    form->Show();
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        uint16_t expected;
    };
    const Case cases[] = {
        {"keypad 8, Num Lock on", Qt::Key_8, pad, "8", 104},
        {"keypad 8, Num Lock off (KP_Up)", Qt::Key_Up, pad, "", 104},
        {"keypad 2, Num Lock off (KP_Down)", Qt::Key_Down, pad, "", 98},
        {"keypad 4, Num Lock off (KP_Left)", Qt::Key_Left, pad, "", 100},
        {"keypad 6, Num Lock off (KP_Right)", Qt::Key_Right, pad, "", 102},
        {"keypad 7, Num Lock off (KP_Home)", Qt::Key_Home, pad, "", 103},
        {"keypad 1, Num Lock off (KP_End)", Qt::Key_End, pad, "", 97},
        {"keypad 9, Num Lock off (KP_Prior)", Qt::Key_PageUp, pad, "", 105},
        {"keypad 3, Num Lock off (KP_Next)", Qt::Key_PageDown, pad, "", 99},
        {"keypad 0, Num Lock off (KP_Insert)", Qt::Key_Insert, pad, "", 96},
        {"keypad 5, Num Lock on", Qt::Key_5, pad, "5", 101},
        {"keypad 5, Num Lock off (KP_Begin)", Qt::Key_Clear, pad, "", 101},
        {"keypad +", Qt::Key_Plus, pad, "+", VK_ADD},
        {"keypad -", Qt::Key_Minus, pad, "-", VK_SUBTRACT},
        {"keypad *", Qt::Key_Asterisk, pad, "*", VK_MULTIPLY},
        {"keypad /", Qt::Key_Slash, pad, "/", VK_DIVIDE},
        {"keypad decimal point", Qt::Key_Period, pad, ".", VK_DECIMAL},
        {"keypad Enter", Qt::Key_Enter, pad, "\r", VK_RETURN},
        {"keypad Delete, Num Lock off", Qt::Key_Delete, pad, "", VK_DELETE},
        {"the main block's 8", Qt::Key_8, Qt::NoModifier, "8", '8'},
        {"the arrow key Up", Qt::Key_Up, Qt::NoModifier, "", VK_UP},
        {"the arrow key Left", Qt::Key_Left, Qt::NoModifier, "", VK_LEFT},
    };
    for (const Case& c : cases) {
        seen.clear();
        Press(WidgetOf(host), c.key, c.modifiers, c.text);
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0], c.expected) << c.what;
    }
}

// A main window holds a document form in a panel; the document's 3-D view has the focus.
class EmbeddedViewTest : public RealKeysTest {
protected:
    void SetUp() override {
        RealKeysTest::SetUp();
        form = new TForm(Application);
        form->SetName("frmMain");
        menu = new TMainMenu(form);
        fileMenu = new TMenuItem(form);
        fileMenu->SetCaption(u"&File");
        fileMenu->OnClick = [this](TObject*) { log.push_back("file-menu"); };
        menu->Items()->Add(fileMenu);
        auto* list = new TActionList(form);
        undo = new TAction(form);
        undo->SetCaption(u"&Undo");
        undo->SetShortCut(ShortCut('Z', ssCtrl));
        undo->SetActionList(list);
        undo->OnExecute = [this](TObject*) { log.push_back("undo"); };
        auto* undoItem = new TMenuItem(form);
        undoItem->SetAction(undo);
        fileMenu->Add(undoItem);
        form->SetMenu(menu);
        host = New<TPanel>(form, form, "pArea");
        host->SetAlign(alClient);
        document = new TForm(form);
        document->SetBorderStyle(bsNone);
        document->SetParent(host);
        document->SetAlign(alClient);
        view = New<TGLHost>(document, document, "glView");
        view->SetAlign(alClient);
        document->SetKeyPreview(true);
        document->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { log.push_back("view-" + std::to_string(key)); };
        form->Show();
        document->Show();
        view->SetFocus();
    }
    std::string Take() {
        std::string s;
        for (auto& e : log) s += (s.empty() ? "" : ",") + e;
        log.clear();
        return s;
    }
    TMainMenu* menu = nullptr;
    TMenuItem* fileMenu = nullptr;
    TAction* undo = nullptr;
    TPanel* host = nullptr;
    TForm* document = nullptr;
    TGLHost* view = nullptr;
    std::vector<std::string> log;
};

TEST_F(EmbeddedViewTest, TheWindowsShortcutsWorkFromTheViewAndOtherKeysReachTheView) {
    Press(WidgetOf(view), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Take(), "undo");
    Press(WidgetOf(view), Qt::Key_8, Qt::KeypadModifier, "8");
    EXPECT_EQ(Take(), "view-104");
}

TEST_F(EmbeddedViewTest, AControlBesideTheViewsFormTakesTheFocusFromTheViewAndGivesItBack) {
    // The contents tree of a main window, beside the panel that holds the view's form.
    auto* beside = New<TEdit>(form, form, "eBeside");
    beside->SetAlign(alLeft);
    int exits = 0;
    beside->OnExit = [&](TObject*) { ++exits; };
    ASSERT_TRUE(view->Focused());
    for (int round = 0; round < 2; ++round) {
        beside->UserFocus();
        EXPECT_TRUE(beside->Focused()) << round;
        // Else a Delete the tree passes on would delete what the view has selected.
        EXPECT_FALSE(view->Focused()) << "the view keeps the focus the tree took, round " << round;
        view->UserFocus();
        EXPECT_TRUE(view->Focused()) << round;
        EXPECT_FALSE(beside->Focused()) << "the tree keeps the focus the view took, round " << round;
    }
    EXPECT_EQ(exits, 2) << "the tree leaves each time the view takes the keyboard";
    beside->Free();
    EXPECT_TRUE(view->Focused());
}

TEST_F(EmbeddedViewTest, AltAndAMnemonicOpenTheWindowsMenuFromTheView) {
    Press(WidgetOf(view), Qt::Key_F, Qt::AltModifier);
    auto* bar = WidgetOf(form)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(bar->activeAction()->text(), "&File");
    EXPECT_EQ(Take(), "file-menu");
    bar->setActiveAction(nullptr);
    Press(WidgetOf(view), Qt::Key_Q, Qt::AltModifier);  // no item has it: the view sees it
    EXPECT_EQ(Take(), "view-81");
}

// As a menu bar opened from the keyboard does: the menu starts on its first item (the one a
// disabled line before it does not hold), the first Down goes to the next one.
TEST_F(EmbeddedViewTest, AMenuOpenedFromTheKeyboardStartsOnItsFirstItem) {
    auto* heading = new TMenuItem(form);
    heading->SetCaption(u"Nothing here");
    heading->SetEnabled(false);
    fileMenu->Insert(0, heading);
    auto* redo = new TMenuItem(form);
    redo->SetCaption(u"&Redo");
    redo->OnClick = [this](TObject*) { log.push_back("redo"); };
    fileMenu->Add(redo);
    Press(WidgetOf(view), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Take(), "file-menu");
    auto* bar = WidgetOf(form)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->activeAction(), nullptr);
    QMenu* submenu = bar->activeAction()->menu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_TRUE(submenu->isVisible());
    ASSERT_NE(submenu->activeAction(), nullptr) << "the menu opened with nothing highlighted";
    EXPECT_EQ(submenu->activeAction()->text(), "&Undo\tCtrl+Z");
    Press(submenu, Qt::Key_Down, Qt::NoModifier);
    Press(submenu, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Take(), "redo");
    EXPECT_FALSE(submenu->isVisible());
}

TEST_F(EmbeddedViewTest, MenuItemsShowTheirShortcutsOnTheRight) {
    QMenu* submenu = nullptr;
    for (QAction* a : WidgetOf(form)->findChild<QMenuBar*>()->actions())
        if (a->menu()) submenu = a->menu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->actions().size(), 1);
    EXPECT_EQ(submenu->actions()[0]->text(), "&Undo\tCtrl+Z");
    undo->SetShortCut(ShortCut('Z', ssCtrl | ssShift));
    EXPECT_EQ(submenu->actions()[0]->text(), "&Undo\tCtrl+Shift+Z");
}

// A wizard holds a chooser form in its page; the chooser's tree has the focus and the chooser
// has no buttons in view: Return and Escape press the wizard's default and cancel buttons.
TEST_F(RealKeysTest, ReturnAndEscapeInAFormPlacedInADialogPressTheDialogsButtons) {
    form = new TForm(Application);
    std::vector<std::string> pressed;
    const auto button = [&](TWinControl* parent, const char* name, bool isDefault, bool isCancel, bool visible) {
        auto* b = New<TButton>(form, parent, name);
        b->SetDefault(isDefault);
        b->SetCancel(isCancel);
        b->SetVisible(visible);
        b->OnClick = [&pressed, name](TObject*) { pressed.push_back(name); };
    };
    button(form, "bNext", true, false, true);
    button(form, "bCancel", false, true, true);
    auto* page = New<TPanel>(form, form, "pPage");
    page->SetAlign(alClient);
    auto* chooser = new TForm(form);
    chooser->SetBorderStyle(bsNone);
    chooser->SetParent(page);
    chooser->SetAlign(alClient);
    auto* tree = New<TTreeView>(chooser, chooser, "tvChooser");
    tree->SetAlign(alClient);
    tree->Items().Add(nullptr, u"Amulet");
    // The chooser's own buttons, hidden where it is placed in a page.
    button(chooser, "bChooserOk", true, false, false);
    button(chooser, "bChooserCancel", false, true, false);
    form->Show();
    chooser->Show();
    tree->SetFocus();
    struct Case {
        int key;
        const char* pressed;
    };
    for (const Case& c : {Case{Qt::Key_Return, "bNext"}, Case{Qt::Key_Escape, "bCancel"}}) {
        pressed.clear();
        Press(WidgetOf(tree), c.key, Qt::NoModifier);
        EXPECT_EQ(pressed, std::vector<std::string>{c.pressed}) << c.pressed;
    }
}

// Alt and a letter that no menu of the window has as its access key types nothing into the edit
// that has the focus, whatever kind of edit it is; the letter alone still types.
TEST_F(RealKeysTest, AltAndALetterNoMenuHasTypeNothing) {
    form = new TForm(Application);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption(u"&File");
    file->Add(new TMenuItem(form));
    menu->Items()->Add(file);
    form->SetMenu(menu);
    auto* edit = New<TEdit>(form, form, "eName");
    auto* memo = New<TMemo>(form, form, "mComments");
    memo->SetTop(40);
    auto* combo = New<TComboBox>(form, form, "cbTag");
    combo->SetTop(120);
    form->Show();
    struct Case {
        const char* what;
        TWinControl* control;
        QWidget* takesKeys;
        std::function<UString()> text;
    };
    const Case cases[] = {
        {"an edit", edit, WidgetOf(edit), [&] { return edit->Text(); }},
        {"a memo", memo, WidgetOf(memo), [&] { return memo->Text(); }},
        {"a combo box's edit", combo, WidgetOf(combo)->findChild<QLineEdit*>(), [&] { return combo->Text(); }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.takesKeys, nullptr) << c.what;
        c.control->SetFocus();
        Press(c.takesKeys, Qt::Key_Y, Qt::AltModifier, "y");
        EXPECT_EQ(c.text(), u"") << "Alt+Y typed into " << c.what;
        Press(c.takesKeys, Qt::Key_Y, Qt::NoModifier, "y");
        EXPECT_EQ(c.text(), u"y") << "Y did not type into " << c.what;
    }
}

// A box shown for a moment can get the keyboard from the window manager after the program closed
// it, and Qt then hands it the keys typed until the display moves the keyboard on: they reach the
// window that holds the keyboard instead, shortcuts and typing alike.
TEST_F(RealKeysTest, KeysQtHandsAClosedBoxReachTheWindowThatHoldsTheKeyboard) {
    form = new TForm(Application);
    auto* list = new TActionList(form);
    auto* wizard = new TAction(form);
    wizard->SetShortCut(ShortCut('A', ssCtrl | ssAlt));
    wizard->SetActionList(list);
    int opened = 0;
    wizard->OnExecute = [&](TObject*) { ++opened; };
    auto* edit = New<TEdit>(form, form, "eName");
    form->Show();
    edit->SetFocus();
    auto* box = new TForm(Application);
    box->SetCaption(u"Loading plots");
    box->Show();
    box->Hide();
    // The window holds the keyboard again (offscreen, where no display can be asked, Qt's active
    // window stands for it); Qt still hands the closed box the keys.
    QApplication::setActiveWindow(WidgetOf(form));
    QWindow* closed = WidgetOf(box)->windowHandle();
    ASSERT_NE(closed, nullptr);
    const auto send = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, text);
            QApplication::sendEvent(closed, &event);
        }
    };
    send(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, QString());
    EXPECT_EQ(opened, 1) << "the shortcut typed while the closed box held the keyboard was lost";
    send(Qt::Key_N, Qt::NoModifier, "n");
    EXPECT_EQ(edit->Text(), u"n");
    box->Free();
}

TEST_F(RealKeysTest, ACaptionChangeKeepsTheWindow) {
    form = new TForm(Application);
    form->SetCaption(u"Module Editor");
    form->Show();
    QWidget* w = WidgetOf(form);
    const WId before = w->winId();
    for (const char16_t* caption : {u"Module Editor - kr_sample", u"Module Editor - kr_sample *"}) {
        form->SetCaption(caption);
        EXPECT_EQ(w->winId(), before) << "a new native window loses the window manager's state";
        EXPECT_EQ(w->windowTitle().toStdU16String(), std::u16string(caption));
    }
}

TEST_F(RealKeysTest, AModalFormIsTransientForTheWindowItBlocksAndOnTheScreen) {
    form = new TForm(Application);
    form->SetCaption(u"Main");
    form->SetBounds(-300, -200, 400, 300);
    form->Show();
    Application->SetMainForm(form);
    auto* dialog = new TForm(Application);  // owned by the application, as dialogs often are
    dialog->SetCaption(u"Properties");
    dialog->SetBounds(0, 0, 300, 200);
    dialog->SetPosition(poMainFormCenter);
    QWindow* owner = nullptr;
    QPoint at;
    ModalScript script;
    script.Form("TForm", Match::Exact(u"Properties"), [&](TForm& shown, Driver&) {
        QWidget* w = WidgetOf(&shown);
        owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        at = w->pos();
        shown.SetModalResult(mrCancel);
    });
    dialog->ShowModal();
    Application->SetMainForm(nullptr);
    dialog->Free();
    EXPECT_EQ(owner, WidgetOf(form)->windowHandle());
    EXPECT_GE(at.x(), 0);
    EXPECT_GE(at.y(), 0);
}

// A form centred on its owner opens over the window the owner is seen in: the owner form, the
// window a pane owning it sits in, and the main window when the owner is no control.
TEST_F(RealKeysTest, AFormCentredOnItsOwnerOpensOverTheOwnersWindow) {
    form = new TForm(Application);
    form->SetCaption(u"Main");
    form->SetBounds(200, 150, 800, 600);
    auto* pane = New<TPanel>(form, form, "pane");
    pane->SetBounds(0, 0, 200, 600);
    form->Show();
    Application->SetMainForm(form);
    const QPoint centre = WidgetOf(form)->geometry().center();
    struct Case {
        const char* owner;
        plat::rtl::TComponent* component;
    };
    for (const Case& c : {Case{"the form", form}, Case{"a pane on it", pane}, Case{"the application", Application}}) {
        auto* editor = new TForm(c.component);
        editor->SetCaption(u"Editor");
        editor->SetWidth(300);
        editor->SetHeight(200);
        editor->SetPosition(poOwnerFormCenter);
        editor->Show();
        const QRect shown = WidgetOf(editor)->geometry();
        EXPECT_LE(std::abs(WidgetOf(editor)->x() + 150 - centre.x()), 1) << "owned by " << c.owner;
        EXPECT_LE(std::abs(WidgetOf(editor)->y() + 100 - centre.y()), 1) << "owned by " << c.owner;
        EXPECT_TRUE(WidgetOf(form)->geometry().contains(shown.center())) << "owned by " << c.owner;
        editor->Hide();
        editor->Free();
    }
    Application->SetMainForm(nullptr);
}

}  // namespace
