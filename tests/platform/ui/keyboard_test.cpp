// The keyboard order: shortcuts, dialog keys, KeyPreview, the control's handler.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"

namespace {

using namespace plat::ui;

class KeyboardTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        edit = New<TEdit>(form, form, "eText");
        memo = New<TMemo>(form, form, "mText");
        ok = New<TButton>(form, form, "bOK");
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { log.push_back("ok"); };
        cancel = New<TButton>(form, form, "bCancel");
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { log.push_back("cancel"); };
        edit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { log.push_back("edit-down-" + std::to_string(key)); };
        form->Show();
    }
    void TearDown() override {
        form->Hide();
        form->Free();
        UiTest::TearDown();
    }
    std::string Take() {
        std::string s;
        for (auto& e : log) s += (s.empty() ? "" : ",") + e;
        log.clear();
        return s;
    }
    TForm* form;
    TEdit* edit;
    TMemo* memo;
    TButton *ok, *cancel;
    std::vector<std::string> log;
};

TEST_F(KeyboardTest, EnterAndEscapeGoToDefaultAndCancelBeforeOnKeyDown) {
    struct Case { const char* what; uint16_t key; const char* expected; };
    const Case cases[] = {
        {"Enter", VK_RETURN, "ok"},
        {"Escape", VK_ESCAPE, "cancel"},
        {"a letter reaches the edit", 'A', "edit-down-65"},
    };
    for (const Case& c : cases) {
        driver.Key(edit, c.key);
        EXPECT_EQ(Take(), c.expected) << c.what;
    }
}

TEST_F(KeyboardTest, AControlThatWantsEnterGetsItFirst) {
    edit->SetWantReturn(true);
    driver.Key(edit, VK_RETURN);
    EXPECT_EQ(Take(), "edit-down-13");
    driver.Key(memo, VK_RETURN);  // a memo with WantReturns takes Enter as a new line
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(memo->Text(), u"\r\n");
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonClicksThatButton) {
    driver.Key(cancel, VK_RETURN);
    EXPECT_EQ(Take(), "cancel");
}

TEST_F(KeyboardTest, TabMovesFocusInTabOrderAndFiresEnterExit) {
    edit->OnEnter = [this](TObject*) { log.push_back("enter-edit"); };
    edit->OnExit = [this](TObject*) { log.push_back("exit-edit"); };
    EXPECT_EQ(form->ActiveControl(), edit);  // the first tab stop got the focus at show
    driver.Tab(edit);
    EXPECT_EQ(Take(), "exit-edit");
    EXPECT_EQ(form->ActiveControl(), memo);
    driver.Tab(memo, false);
    EXPECT_EQ(Take(), "enter-edit");
    EXPECT_EQ(form->ActiveControl(), edit);
}

TEST_F(KeyboardTest, KeyPreviewRunsBeforeTheControlAndCanSwallow) {
    form->SetKeyPreview(true);
    form->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        log.push_back("form");
        if (key == 'X') key = 0;
    };
    driver.Key(edit, 'B');
    EXPECT_EQ(Take(), "form,edit-down-66");
    driver.Key(edit, 'X');
    EXPECT_EQ(Take(), "form");
}

TEST_F(KeyboardTest, ShortcutsOfEnabledActionsComeFirstAndMayChangeAtRunTime) {
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetShortCut(ShortCut('S', ssCtrl));
    action->OnExecute = [this](TObject*) { log.push_back("save"); };
    driver.Key(edit, 'S', ssCtrl);
    EXPECT_EQ(Take(), "save");
    action->SetShortCut(ShortCut(VK_F2, 0));
    driver.Key(edit, 'S', ssCtrl);
    EXPECT_EQ(Take(), "edit-down-83");
    action->SetEnabled(false);
    driver.Key(edit, VK_F2);
    EXPECT_EQ(Take(), "edit-down-113");
}

// Two shortcuts back to back, with no idle pass between them (keys that arrive together): the
// first's action is enabled by a change no idle pass has seen, the second's only by what the first
// did. Each key acts on the state its action has at that moment, whether the window's menu or only
// the action list carries the shortcut.
TEST_F(KeyboardTest, AShortcutActsOnTheStateTheCommandBeforeItLeft) {
    for (const bool inMenu : {false, true}) {
        SCOPED_TRACE(inMenu ? "menu item" : "action list");
        auto* list = new TActionList(form);
        bool selected = false, copied = false;
        auto* copy = new TAction(form);
        copy->SetActionList(list);
        copy->SetShortCut(ShortCut('C', ssCtrl));
        copy->OnUpdate = [&](TObject*) { copy->SetEnabled(selected); };
        copy->OnExecute = [&](TObject*) { copied = true; log.push_back("copy"); };
        auto* paste = new TAction(form);
        paste->SetActionList(list);
        paste->SetShortCut(ShortCut('V', ssCtrl));
        paste->OnUpdate = [&](TObject*) { paste->SetEnabled(copied); };
        paste->OnExecute = [&](TObject*) { log.push_back("paste"); };
        auto* menu = inMenu ? new TMainMenu(form) : nullptr;
        if (menu) {
            auto* edit = new TMenuItem(form);
            menu->Items()->Add(edit);
            for (TAction* action : {copy, paste}) {
                auto* item = new TMenuItem(form);
                item->SetAction(action);
                edit->Add(item);
            }
            form->SetMenu(menu);
        }
        driver.Idle();
        ASSERT_FALSE(copy->Enabled());
        ASSERT_FALSE(paste->Enabled());
        selected = true;
        driver.Key(edit, 'C', ssCtrl);
        driver.Key(edit, 'V', ssCtrl);
        EXPECT_EQ(Take(), "copy,paste");
        // Disabled by a change no idle pass has seen, the action lets the key through.
        copied = false;
        driver.Key(edit, 'V', ssCtrl);
        EXPECT_EQ(Take(), "edit-down-86");
        if (menu) {
            form->SetMenu(nullptr);
            menu->Free();
        }
        list->Free();
        copy->Free();
        paste->Free();
    }
}

TEST_F(KeyboardTest, TypingRespectsMaxLengthCharCaseAndReadOnly) {
    edit->SetMaxLength(3);
    edit->SetCharCase(ecUpperCase);
    driver.Type(edit, u"abcd");
    EXPECT_EQ(edit->Text(), u"ABC");
    edit->SetText(u"longer by code");
    EXPECT_EQ(edit->Text(), u"LONGER BY CODE");
    edit->SetReadOnly(true);
    driver.Type(edit, u"z");
    EXPECT_EQ(edit->Text(), u"LONGER BY CODE");
    Take();
}

}  // namespace

namespace {

// Every item of a menu gets an access key of its own: marks the captions carry stay, the others
// are matched to free letters, word starts first, moving an earlier choice when a later caption
// has no other letter; items of one caption share one key.
TEST(MenuAccessKeys, EveryItemGetsAKeyOfItsOwn) {
    using plat::ui::UString;
    const struct {
        std::vector<UString> captions;
        std::vector<UString> shown;
    } cases[] = {
        {{u"&File", u"Edit", u"-", u"Exit"}, {u"&File", u"&Edit", u"-", u"E&xit"}},
        {{u"Save", u"Save As", u"Setup"}, {u"&Save", u"Save &As", u"S&etup"}},
        {{u"Animate", u"Delete", u"Animate"}, {u"&Animate", u"&Delete", u"&Animate"}},
        // "Ab" would take A first; "A" has nothing else, so "Ab" moves to b.
        {{u"Ab", u"A"}, {u"A&b", u"&A"}},
        {{u"Salt && Pepper", u"&Salt"}, {u"Salt && &Pepper", u"&Salt"}},
        {{u"&One", u"O"}, {u"&One", u"O"}},  // no free letter: no key rather than a shared one
        // Marks that clash: the first item keeps its key, the later ones take free ones.
        {{u"&Copy", u"&Close", u"&Check Spelling"}, {u"&Copy", u"C&lose", u"Check &Spelling"}},
        {{u"&Save", u"&Save", u"&Setup"}, {u"&Save", u"&Save", u"S&etup"}},
        {{u"Salt && &Pepper", u"&Paste"}, {u"Salt && &Pepper", u"P&aste"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ui::WithAccessKeys(c.captions), c.shown) << plat::rtl::ToUtf8(c.captions.front());
    }
}

}  // namespace

#include "plat/ui/comctrls.h"

namespace {

using namespace plat::ui;

// The keys every control class answers as in every other desktop program, whatever its window
// does with them: number boxes step, page controls turn their pages, a combo box opens its list.
class ControlKeysTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        pages = New<TPageControl>(form, form, "pcPages");
        for (int i = 0; i < 3; ++i) {
            auto* sheet = New<TTabSheet>(form, nullptr, ("ts" + std::to_string(i)).c_str());
            sheet->SetPageControl(pages);
            sheet->SetCaption(u"Page");
            edits.push_back(New<TEdit>(form, sheet, ("e" + std::to_string(i)).c_str()));
        }
        number = New<TEdit>(form, edits[0]->Parent(), "eNumber");
        upDown = New<TUpDown>(form, edits[0]->Parent(), "udNumber");
        upDown->SetMin(0);
        upDown->SetMax(30);
        upDown->SetAssociate(number);
        ok = New<TButton>(form, form, "bOK");
        combo = New<TComboBox>(form, form, "cbScript");
        for (const char16_t* item : {u"first", u"second", u"third"}) combo->Items().Add(item);
        combo->OnChange = [this](TObject*) { ++changes; };
        form->Show();
    }
    void TearDown() override {
        form->Hide();
        form->Free();
        UiTest::TearDown();
    }
    TForm* form;
    TPageControl* pages;
    std::vector<TEdit*> edits;
    TEdit* number;
    TUpDown* upDown;
    TButton* ok;
    TComboBox* combo;
    int changes = 0;
};

TEST_F(ControlKeysTest, UpDownsStepAndPageByKeysWithinTheirRange) {
    struct Case { int16_t from; uint16_t key; int16_t expected; };
    const Case cases[] = {
        {5, VK_UP, 6}, {5, VK_DOWN, 4}, {5, VK_PRIOR, 15}, {25, VK_PRIOR, 30},
        {5, VK_NEXT, 0}, {0, VK_DOWN, 0}, {30, VK_UP, 30},
    };
    for (const Case& c : cases) {
        upDown->SetPosition(c.from);
        driver.Key(number, c.key);
        EXPECT_EQ(upDown->Position(), c.expected) << "from " << c.from << " by key " << c.key;
        EXPECT_EQ(number->Text(), plat::rtl::IntToStr(c.expected));
    }
}

TEST_F(ControlKeysTest, PageKeysTurnThePagesWhereverTheFocusIsInTheWindow) {
    struct Case { const char* what; uint16_t key; TShiftState shift; int expected; };
    const Case cases[] = {
        {"Ctrl+Tab", VK_TAB, ssCtrl, 1},
        {"Ctrl+Shift+Tab", VK_TAB, ssCtrl | ssShift, 2},
        {"Ctrl+Page Down", VK_NEXT, ssCtrl, 1},
        {"Ctrl+Page Up", VK_PRIOR, ssCtrl, 2},
    };
    for (TWinControl* from : {static_cast<TWinControl*>(edits[0]), static_cast<TWinControl*>(ok)})
        for (const Case& c : cases) {
            pages->SetActivePageIndex(0);
            driver.Focus(from);
            driver.Key(from, c.key, c.shift);
            EXPECT_EQ(pages->ActivePageIndex(), c.expected) << c.what << " from " << from->Name();
            // The focus left with the page it was on: the tabs have it now.
            if (from == edits[0]) EXPECT_EQ(form->ActiveControl(), pages) << c.what;
            else EXPECT_EQ(form->ActiveControl(), ok) << c.what;
        }
}

TEST_F(ControlKeysTest, TheTabsAreAStopAndLeftAndRightTurnThePages) {
    // Tab from the window's last control comes round to the tabs, then the page's first control,
    // and back.
    driver.Focus(combo);
    driver.Tab(combo);
    EXPECT_EQ(form->ActiveControl(), pages);
    driver.Tab(pages);
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    driver.Tab(edits[0], false);
    EXPECT_EQ(form->ActiveControl(), pages);
    struct Case { uint16_t key; int expected; };
    const Case cases[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_HOME, 0}, {VK_LEFT, 0}, {VK_END, 2}};
    for (const Case& c : cases) {
        driver.Key(pages, c.key);
        EXPECT_EQ(pages->ActivePageIndex(), c.expected) << "key " << c.key;
    }
    EXPECT_EQ(form->ActiveControl(), pages);
}

TEST_F(ControlKeysTest, AltDownOpensAComboBoxsListAndChangesNothing) {
    driver.Focus(combo);
    for (const TShiftState shift : {ssAlt}) {
        driver.Key(combo, VK_DOWN, shift);
        EXPECT_EQ(combo->ItemIndex(), -1);
        EXPECT_EQ(combo->Text(), u"");
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(combo->DroppedDown());
    }
    // Down without Alt still steps through the entries.
    driver.Key(combo, VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes, 1);
}

}  // namespace

#include "plat/ui/grids.h"

namespace {

using namespace plat::ui;

// A list or a grid reached by Tab shows its current item: the keyboard's frame lies on that
// item's edge, which looked otherwise before.
class CurrentItemTest : public plat::testkit::UiTest {};

TEST_F(CurrentItemTest, ListsAndGridsDrawTheirCurrentItemOnceTabbedTo) {
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 400, 300);
    auto* before = New<TEdit>(form, form, "eBefore");
    before->SetBounds(0, 0, 100, 21);
    auto* list = New<TListBox>(form, form, "lbModules");
    list->SetBounds(0, 30, 150, 100);
    for (const char16_t* item : {u"kr_sample", u"kr_other", u"kr_third"}) list->Items().Add(item);
    list->SetItemIndex(1);
    auto* grid = New<TStringGrid>(form, form, "sgTable");
    grid->SetBounds(160, 30, 200, 100);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    // A list with nothing in it shows the focus round its view.
    auto* empty = New<TListBox>(form, form, "lbResults");
    empty->SetBounds(0, 140, 150, 60);
    form->Show();
    struct Case { TWinControl* control; TRect item; };
    const Case cases[] = {{list, list->ItemRect(1)}, {grid, grid->CellRect(1, 1)}, {empty, Rect(0, 0, 150, 60)}};
    for (const Case& c : cases) {
        driver.Focus(before);
        const plat::testkit::Image without = driver.Grab(c.control);
        // Tab from the control before it: the keyboard moved the focus.
        while (form->ActiveControl() != c.control) driver.Key(form->ActiveControl(), VK_TAB);
        const plat::testkit::Image with = driver.Grab(c.control);
        int changed = 0;
        for (int x = c.item.Left; x < c.item.Right; ++x)
            for (int y = c.item.Top; y < c.item.Bottom; ++y) changed += without.Pixel(x, y) != with.Pixel(x, y);
        EXPECT_GT(changed, 4) << c.control->Name() << " shows no focus on its current item";
    }
    form->Hide();
    form->Free();
}

}  // namespace


namespace {

using namespace plat::ui;

TEST_F(ControlKeysTest, ArrowsMoveARadioGroupsChoiceRoundItsEnds) {
    auto* group = New<TRadioGroup>(form, form, "rgChoice");
    for (const char16_t* item : {u"Create", u"Open", u"Nothing"}) group->Items().Add(item);
    group->SetItemIndex(0);
    auto button = [&](int i) { return static_cast<TRadioButton*>(group->Controls(i)); };
    driver.Focus(button(0));
    struct Case { uint16_t key; int expected; };
    const Case cases[] = {{VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_DOWN, 0}, {VK_UP, 2}, {VK_LEFT, 1}};
    for (const Case& c : cases) {
        driver.Key(static_cast<TWinControl*>(form->ActiveControl()), c.key);
        EXPECT_EQ(group->ItemIndex(), c.expected) << "key " << c.key;
        EXPECT_EQ(form->ActiveControl(), button(c.expected)) << "key " << c.key;
    }
}

TEST_F(ControlKeysTest, TabSelectsAProposedTextSoTypingReplacesIt) {
    edits[0]->SetText(u"Enter text here");
    number->SetText(u"7");
    driver.Focus(pages);
    driver.Key(pages, VK_TAB);
    ASSERT_EQ(form->ActiveControl(), edits[0]);
    driver.Type(edits[0], u"Halt");
    EXPECT_EQ(edits[0]->Text(), u"Halt");
    driver.Key(edits[0], VK_TAB);
    ASSERT_EQ(form->ActiveControl(), number);
    driver.Type(number, u"12");
    EXPECT_EQ(number->Text(), u"12");
}

}  // namespace

namespace {

using namespace plat::ui;

// The Menu key and Shift+F10 right-click where the keyboard stands: a list's current item, a
// grid's current cell, an edit's caret (not the middle of the control).
TEST_F(CurrentItemTest, TheMenuKeyClicksWhereTheKeyboardStands) {
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 400, 300);
    auto* list = New<TListBox>(form, form, "lbModules");
    list->SetBounds(0, 0, 150, 120);
    for (const char16_t* item : {u"kr_sample", u"kr_other", u"kr_third", u"kr_fourth"}) list->Items().Add(item);
    list->SetItemIndex(3);
    auto* grid = New<TStringGrid>(form, form, "sgTable");
    grid->SetBounds(160, 0, 220, 120);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    auto* edit = New<TEdit>(form, form, "eName");
    edit->SetBounds(0, 130, 300, 21);
    edit->SetText(u"kr_gate_guard");
    form->Show();
    grid->SetCol(3);
    grid->SetRow(3);
    edit->SetSelStart(0);
    struct Case { TControl* control; TRect where; };
    const Case cases[] = {
        {list, list->ItemRect(3)},
        {grid, grid->CellRect(3, 3)},
        {edit, Rect(0, 0, 12, edit->Height())},
    };
    for (const Case& c : cases) {
        TPoint clicked{-1, -1};
        c.control->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
            if (button == mbRight) clicked = TPoint{x, y};
        };
        c.control->UserContextMenuKey();
        EXPECT_TRUE(clicked.X >= c.where.Left && clicked.X < c.where.Right && clicked.Y >= c.where.Top &&
                    clicked.Y < c.where.Bottom)
            << c.control->Name() << " was right-clicked at " << clicked.X << "," << clicked.Y;
    }
    form->Hide();
    form->Free();
}

}  // namespace

namespace {

using namespace plat::ui;

// Buttons, check boxes and radio buttons each show an access key of their own in their window,
// clear of the menu bar's titles, and Alt with it presses, checks or chooses the control.
TEST_F(ControlKeysTest, EveryButtonOfAWindowShowsAnAccessKeyOfItsOwn) {
    auto* second = new TForm(Application);
    auto* menu = new TMainMenu(second);
    auto* file = new TMenuItem(second);
    file->SetCaption(u"&File");
    menu->Items()->Add(file);
    second->SetMenu(menu);
    auto* create = New<TRadioButton>(second, second, "rbCreateNew");
    create->SetCaption(u"Create a new module");
    create->SetChecked(true);
    auto* open = New<TRadioButton>(second, second, "rbOpenExisting");
    open->SetCaption(u"Open an existing module");
    auto* startup = New<TCheckBox>(second, second, "xbShowAtStartup");
    startup->SetCaption(u"Show this at startup");
    auto* back = New<TButton>(second, second, "bBack");
    back->SetCaption(u"< Back");
    auto* next = New<TButton>(second, second, "bNext");
    next->SetCaption(u"&Next >");
    auto* cancel = New<TButton>(second, second, "bCancel");
    cancel->SetCaption(u"&Cancel");
    auto* copy = New<TButton>(second, second, "bCopy");
    copy->SetCaption(u"&Copy");  // its mark clashes with Cancel's
    int cancelled = 0;
    cancel->OnClick = [&](TObject*) { ++cancelled; };
    second->Show();
    std::set<char16_t> keys{u'f'};
    const std::vector<TButtonControl*> controls{create, open, startup, back, next, cancel, copy};
    for (TButtonControl* c : controls) {
        const char16_t key = AccessKeyOf(c->ShownCaption());
        EXPECT_NE(key, 0) << c->Name();
        EXPECT_TRUE(keys.insert(static_cast<char16_t>(key >= u'A' && key <= u'Z' ? key - u'A' + u'a' : key)).second)
            << c->Name() << " shares its key: " << plat::rtl::ToUtf8(c->ShownCaption());
        EXPECT_EQ(StripHotkey(c->ShownCaption()), StripHotkey(c->Caption())) << "the text stays";
    }
    EXPECT_EQ(next->ShownCaption(), u"&Next >");
    EXPECT_EQ(cancel->ShownCaption(), u"&Cancel");
    const auto keyOf = [](TButtonControl* c) {
        const char16_t key = AccessKeyOf(c->ShownCaption());
        return static_cast<uint16_t>(key >= u'a' && key <= u'z' ? key - u'a' + u'A' : key);
    };
    driver.Key(create, keyOf(open), ssAlt);
    EXPECT_TRUE(open->Checked());
    driver.Key(open, keyOf(startup), ssAlt);
    EXPECT_TRUE(startup->Checked());
    driver.Key(open, 'C', ssAlt);
    EXPECT_EQ(cancelled, 1);
    // A new caption takes a key again.
    back->SetCaption(u"Previous");
    EXPECT_NE(AccessKeyOf(back->ShownCaption()), 0);
    second->Hide();
    second->Free();
}

}  // namespace

