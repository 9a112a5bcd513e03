// The keyboard order: shortcuts, dialog keys, KeyPreview, the control's handler.
#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ui::WithAccessKeys(c.captions), c.shown) << plat::rtl::ToUtf8(c.captions.front());
    }
}

}  // namespace
