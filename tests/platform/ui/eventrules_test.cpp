// One table per control family: what code changes and user actions fire.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/testkit/uitest.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/tabhit.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;

// Records event names in order.
struct Recorder {
    // Names stay here in firing order until Take empties the list.
    std::vector<std::string> events;
    // The returned handler copies the name but keeps a bare pointer to this Recorder, so the
    // Recorder must outlive the controls it is attached to.
    TNotifyEvent Note(std::string name) {
        return [this, name](TObject*) { events.push_back(name); };
    }
    // Joins the names with commas and empties the list, so the next call starts afresh: "click"
    // then "change" comes back as "click,change", and no events give "".
    std::string Take() {
        std::string s;
        for (auto& e : events) s += (s.empty() ? "" : ",") + e;
        events.clear();
        return s;
    }
};

// Owns the form and the recorder that the tests share. The form is freed in TearDown, before the
// fixture's members are destroyed, so handlers made by rec.Note never point at a dead Recorder.
class EventRulesTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(Application);
        form->SetCaption(u"Rules");
    }
    void TearDown() override {
        // The test body has returned by now and its locals are gone. A handler that captures such
        // a local by reference must therefore not fire while the form is hidden or freed.
        form->Hide();
        form->Free();
        UiTest::TearDown();
    }
    TForm* form = nullptr;
    Recorder rec;
};

// One row of a rule table: an action, the events it must cause, and a label that is printed when
// the two differ.
struct Step {
    const char* what;
    std::function<void()> act;
    // Has the format of Recorder::Take, so order and repeats count: "change,change" means two
    // firings, and "" means that nothing may fire.
    const char* expected;
};

// Runs the steps in order on the same controls, so a step starts from the state the one before it
// left, and moving or removing a row can change what later rows see. The recorder is not emptied
// beforehand: events left over from the setup are counted against the first step, and a test whose
// setup fires any must call rec.Take() first.
void RunSteps(Recorder& rec, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(rec.Take(), s.expected) << s.what;
    }
}

TEST_F(EventRulesTest, EditTextFromCodeAndUser) {
    auto* edit = New<TEdit>(form, form, "eName");
    edit->OnChange = rec.Note("change");
    form->Show();
    // Setting text from code fires only if the text differs, while typing fires once per
    // character, so "de" gives two events. Modified is set by the user's edit and cleared again by
    // the next SetText.
    RunSteps(rec, {
        {"code sets new text", [&] { edit->SetText(u"abc"); }, "change"},
        {"code sets same text", [&] { edit->SetText(u"abc"); }, ""},
        {"user types two characters", [&] { driver.Type(edit, u"de"); }, "change,change"},
        {"user edit sets Modified", [&] { EXPECT_TRUE(edit->Modified()); }, ""},
        {"code text clears Modified", [&] { edit->SetText(u"x"); EXPECT_FALSE(edit->Modified()); EXPECT_EQ(edit->SelStart(), 0); }, "change"},
    });
    EXPECT_EQ(edit->Text(), u"x");
    auto* memo = New<TMemo>(form, form, "mNotes");
    memo->OnChange = rec.Note("memo");
    // Each change to the lines fires once. The list goes from "one" to "zero", "one", then back to
    // "zero" when index 1 is deleted, and ends empty.
    RunSteps(rec, {
        {"lines add", [&] { memo->Lines().Add(u"one"); }, "memo"},
        {"lines insert", [&] { memo->Lines().Insert(0, u"zero"); }, "memo"},
        {"lines delete", [&] { memo->Lines().Delete(1); }, "memo"},
        {"lines clear", [&] { memo->Lines().Clear(); }, "memo"},
    });
    // Text typed over a selection of a memo replaces that part of its lines.
    memo->SetText(u"Open the gate");
    // Positions count from 0, so in "Open the gate" start 5 and length 3 cover "the". Replacing it
    // with the single character "a" leaves the caret at 5 + 1 = 6.
    memo->SetSelStart(5);
    memo->SetSelLength(3);
    EXPECT_EQ(memo->SelText(), u"the");
    // Drops what the setup above recorded, so that the step counts the insert alone.
    rec.Take();
    RunSteps(rec, {{"memo insert over selection", [&] { memo->UserInsertText(u"a"); }, "memo"}});
    EXPECT_EQ(memo->Lines()[0], u"Open a gate");
    EXPECT_EQ(memo->SelStart(), 6);
}

// A memo gives back the text it was given, byte for byte, however often it goes round: a
// comment read from it and stored again must not gain a line break or change its line ends.
TEST_F(EventRulesTest, MemoTextComesBackAsItWasSet) {
    auto* memo = New<TMemo>(form, form, "mComments");
    form->Show();
    // Covers no text, a last line with and without a break, bare line feeds, blank lines at the
    // end and a text that is nothing but a break.
    const UString cases[] = {u"", u"One line", u"One line\r\n", u"Two\r\nlines", u"Lone\nfeeds\n",
                             u"Blank lines\r\n\r\n", u"\r\n"};
    for (const UString& text : cases) {
        memo->SetText(text);
        // Repeating the trip makes small errors add up: if storing the text again added one break
        // each time, "One line\r\n" would end in four breaks after three rounds.
        for (int round = 0; round < 3; ++round) memo->SetText(memo->Text());
        EXPECT_EQ(memo->Text(), text);
    }
    // Typed text keeps the line break typed last; lines built by code have none after the last.
    memo->SetText(u"");
    // The typed carriage return is stored as CR LF, so three keystrokes make four characters.
    driver.Type(memo, u"ab\r");
    EXPECT_EQ(memo->Text(), u"ab\r\n");
    memo->Lines().Clear();
    memo->Lines().Add(u"one");
    memo->Lines().Add(u"two");
    EXPECT_EQ(memo->Text(), u"one\r\ntwo");
}

TEST_F(EventRulesTest, CheckBoxAndRadioButtons) {
    auto* check = New<TCheckBox>(form, form, "xbFlag");
    check->OnClick = rec.Note("check");
    auto* r1 = New<TRadioButton>(form, form, "rb1");
    auto* r2 = New<TRadioButton>(form, form, "rb2");
    r1->OnClick = rec.Note("r1");
    r2->OnClick = rec.Note("r2");
    form->Show();
    // The check box fires on a change of state, whether code or the user makes it. From unchecked
    // it takes two clicks to reach grayed, and both fire. A radio button fires when it becomes
    // checked: r1 stays silent when r2 takes over, and clicking it while it is already checked
    // does nothing.
    RunSteps(rec, {
        {"code checks", [&] { check->SetChecked(true); }, "check"},
        {"code sets same", [&] { check->SetChecked(true); }, ""},
        {"user click unchecks", [&] { driver.Click(check); EXPECT_FALSE(check->Checked()); }, "check"},
        {"grayed only with AllowGrayed", [&] { check->SetAllowGrayed(true); driver.Click(check); driver.Click(check);
                                               EXPECT_EQ(check->State(), cbGrayed); }, "check,check"},
        {"radio checked by code", [&] { r1->SetChecked(true); }, "r1"},
        {"sibling checked silently unchecks the other", [&] { r2->SetChecked(true); EXPECT_FALSE(r1->Checked()); }, "r2"},
        {"radio unchecked by code fires nothing", [&] { r2->SetChecked(false); }, ""},
        {"user click on unchecked radio", [&] { driver.Click(r1); }, "r1"},
        {"user click on checked radio", [&] { driver.Click(r1); }, ""},
    });
}

TEST_F(EventRulesTest, ComboListAndCheckList) {
    // In contrast to the check box, setting the index, text or check mark of these controls from
    // code fires nothing; the user's actions do.
    auto* combo = New<TComboBox>(form, form, "cbKind");
    combo->Items().Add(u"one");
    combo->Items().Add(u"two");
    combo->OnClick = rec.Note("click");
    combo->OnChange = rec.Note("change");
    auto* list = New<TListBox>(form, form, "lbItems");
    list->Items().Add(u"a");
    list->Items().Add(u"b");
    list->OnClick = rec.Note("list");
    auto* checks = New<TCheckListBox>(form, form, "clbFlags");
    checks->Items().Add(u"p");
    checks->OnClickCheck = rec.Note("clickcheck");
    checks->OnClick = rec.Note("checkclick");
    form->Show();
    // Index and text follow each other: index 1 gives "two", and the text "one" finds index 0.
    // Once OnSelect is assigned, a pick fires it in place of OnChange. The handler stays assigned
    // for the later rows, yet typing still fires OnChange, because typing is not a pick.
    RunSteps(rec, {
        {"combo ItemIndex by code", [&] { combo->SetItemIndex(1); EXPECT_EQ(combo->Text(), u"two"); }, ""},
        {"combo Text by code", [&] { combo->SetText(u"one"); EXPECT_EQ(combo->ItemIndex(), 0); }, ""},
        {"combo pick without OnSelect", [&] { driver.Pick(combo, 1); }, "click,change"},
        {"combo pick with OnSelect", [&] { combo->OnSelect = rec.Note("select"); driver.Pick(combo, 0); }, "click,select"},
        {"combo typing", [&] { driver.Type(combo, u"x"); EXPECT_EQ(combo->Text(), u"onex"); }, "change"},
        {"combo Items.Clear empties Text", [&] { combo->Items().Clear(); EXPECT_EQ(combo->Text(), u""); EXPECT_EQ(combo->ItemIndex(), -1); }, ""},
        {"list ItemIndex by code", [&] { list->SetItemIndex(1); }, ""},
        {"list user click", [&] { driver.Select(list, 0); EXPECT_EQ(list->ItemIndex(), 0); }, "list"},
        {"check list Checked by code", [&] { checks->SetChecked(0, true); }, ""},
        {"check list box click", [&] { driver.Check(checks, 0); EXPECT_FALSE(checks->Checked(0)); }, "clickcheck,checkclick"},
    });
}

// The edit part's selection: code sets it, typing replaces it, Backspace and the
// caret follow; setting the text from code leaves the caret after it.
TEST_F(EventRulesTest, ComboSelectionAndCaret) {
    auto* combo = New<TComboBox>(form, form, "cbName");
    form->Show();
    combo->SetText(u"kr_wolf");
    EXPECT_EQ(combo->SelStart(), 7);
    EXPECT_EQ(combo->SelLength(), 0);
    // With all seven characters selected, the typed "bear" replaces the whole text instead of
    // being added to it.
    combo->SelectAll();
    EXPECT_EQ(combo->SelStart(), 0);
    EXPECT_EQ(combo->SelLength(), 7);
    driver.Type(combo, u"bear");
    EXPECT_EQ(combo->Text(), u"bear");
    EXPECT_EQ(combo->SelStart(), 4);
    // Selects "ea" in "bear". Typing "o" over it gives "bor" with the caret at 2, right after the
    // new letter.
    combo->SetSelStart(1);
    combo->SetSelLength(2);
    driver.Type(combo, u"o");
    EXPECT_EQ(combo->Text(), u"bor");
    EXPECT_EQ(combo->SelStart(), 2);
    char16_t backspace = u'\b';
    // Backspace removes the character before the caret, the "o" at index 1, and the caret moves
    // back to 1.
    combo->UserKeyPress(backspace);
    EXPECT_EQ(combo->Text(), u"br");
    EXPECT_EQ(combo->SelStart(), 1);
    combo->SetSelStart(99);  // clamped to the text
    EXPECT_EQ(combo->SelStart(), 2);
    // The caret already stands at the end of "br", so no characters are left to select and the
    // length is cut to 0.
    combo->SetSelLength(99);
    EXPECT_EQ(combo->SelLength(), 0);
}

TEST_F(EventRulesTest, SortedAndMultiSelectLists) {
    auto* list = New<TListBox>(form, form, "lbSorted");
    list->SetSorted(true);
    // In a sorted list Add returns the place where the item lands, not the end of the list: "A"
    // goes in front of "b", and "c" then becomes index 2 of A, b, c.
    EXPECT_EQ(list->Items().Add(u"b"), 0);
    EXPECT_EQ(list->Items().Add(u"A"), 0);
    EXPECT_EQ(list->Items().Add(u"c"), 2);
    list->SetMultiSelect(true);
    form->Show();
    driver.Select(list, 0);
    // The plain click selects item 0 and the Ctrl click adds item 2 to it, leaving item 1 between
    // them unselected.
    driver.Select(list, 2, ssCtrl);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_EQ(list->ItemIndex(), 2);  // the focused item
    EXPECT_TRUE(list->Selected(0));
    EXPECT_FALSE(list->Selected(1));
}

TEST_F(EventRulesTest, RadioGroupTrackBarUpDownAndProgress) {
    auto* group = New<TRadioGroup>(form, form, "rgMode");
    group->Items().Add(u"First");
    group->Items().Add(u"Second");
    group->OnClick = rec.Note("group");
    auto* track = New<TTrackBar>(form, form, "tbLevel");
    track->OnChange = rec.Note("track");
    auto* edit = New<TEdit>(form, form, "eCount");
    edit->OnChange = rec.Note("edit");
    auto* ud = New<TUpDown>(form, form, "udCount");
    ud->SetAssociate(edit);
    // Attaching the edit may already write to it and fire its OnChange. Emptying the recorder here
    // keeps that out of the first step, which expects "group" alone.
    rec.Take();
    ud->OnClick = [&](TObject*, TUDBtnType b) { rec.events.push_back(b == btNext ? "next" : "prev"); };
    form->Show();
    // The up-down and its edit work both ways: a new Position is written to the edit, and reading
    // Position takes over the number found there. An arrow changes the text before OnClick runs,
    // hence "edit,next". The text "500" fires the edit's event but Position stays 42. The refusing
    // OnChanging stops both the text change and the click.
    RunSteps(rec, {
        {"group ItemIndex by code", [&] { group->SetItemIndex(1); }, "group"},
        {"group same index", [&] { group->SetItemIndex(1); }, ""},
        {"group user pick", [&] { driver.Pick(group, 0); EXPECT_EQ(group->ItemIndex(), 0); }, "group"},
        {"track Position by code", [&] { track->SetPosition(3); }, "track"},
        {"track user", [&] { driver.Slide(track, 4); }, "track"},
        {"up-down Position by code sets the text", [&] { ud->SetPosition(5); EXPECT_EQ(edit->Text(), u"5"); }, "edit"},
        {"up-down arrow", [&] { driver.Spin(ud, btNext); EXPECT_EQ(ud->Position(), 6); }, "edit,next"},
        {"reading Position adopts the edit's number", [&] { edit->SetText(u"42"); EXPECT_EQ(ud->Position(), 42); }, "edit"},
        {"text out of range is not adopted", [&] { edit->SetText(u"500"); EXPECT_EQ(ud->Position(), 42); }, "edit"},
        {"refused arrow", [&] { ud->OnChanging = [](TObject*, bool& allow) { allow = false; }; driver.Spin(ud, btPrev); }, ""},
    });
    auto* bar = New<TProgressBar>(form, form, "pb");
    // No maximum is set here, and 150 is cut to the default of 100.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
}

TEST_F(EventRulesTest, ProgressBarPaintsANewPositionAtOnceOrAtTheNextPass) {
    auto* bar = New<TProgressBar>(form, form, "pb");
    form->Show();
    // Lets the painting caused by showing the form finish before the watch is attached, so that
    // painted starts out empty.
    driver.ProcessMessages();
    plat::testkit::PaintWatch watch(bar);
    std::vector<int> painted;
    // Stores the position at the time of painting, so the list shows which values reached the
    // screen and not just how many paints there were.
    watch.OnPaint = [&] { painted.push_back(bar->Position()); };
    bar->SetPosition(50);
    EXPECT_EQ(painted, std::vector<int>{50}) << "painted at once by default";
    // From here on the two changes share one paint in the next message pass. That paint shows 80,
    // and 70 is never painted.
    bar->SetPaintAtOnce(false);
    bar->SetPosition(70);
    bar->SetPosition(80);
    EXPECT_EQ(bar->Position(), 80);
    EXPECT_EQ(painted, std::vector<int>{50}) << "held back until the next pass";
    driver.ProcessMessages();
    EXPECT_EQ(painted, (std::vector<int>{50, 80}));
}

TEST_F(EventRulesTest, PageControlActivePageAndTabs) {
    // Sheets join the control through SetPageControl, in page order, and tsA is the active page
    // when the steps begin. Showing the form must record nothing, or the first step would see it.
    auto* pages = New<TPageControl>(form, form, "pc");
    auto* a = New<TTabSheet>(form, nullptr, "tsA");
    a->SetPageControl(pages);
    auto* b = New<TTabSheet>(form, nullptr, "tsB");
    b->SetPageControl(pages);
    pages->OnChanging = [&](TObject*, bool&) { rec.events.push_back("changing"); };
    pages->OnChange = rec.Note("change");
    a->OnHide = rec.Note("hideA");
    b->OnShow = rec.Note("showB");
    b->OnHide = rec.Note("hideB");
    a->OnShow = rec.Note("showA");
    form->Show();
    // Changing the page from code runs just the pages' own OnHide and OnShow; a tab click puts
    // OnChanging before them and OnChange after them. The handler that refuses a click records
    // nothing and stays installed, but the later SetActivePage still works because code does not
    // ask it. A page whose tab is hidden keeps its index.
    RunSteps(rec, {
        {"ActivePage by code", [&] { pages->SetActivePage(b); }, "hideA,showB"},
        {"tab click", [&] { driver.SelectTab(pages, a); }, "changing,hideB,showA,change"},
        {"refused tab click", [&] { pages->OnChanging = [](TObject*, bool& allow) { allow = false; }; driver.SelectTab(pages, b);
                                    EXPECT_EQ(pages->ActivePage(), a); }, ""},
        {"hidden tab can be active", [&] { b->SetTabVisible(false); pages->SetActivePage(b); EXPECT_EQ(pages->ActivePage(), b);
                                           EXPECT_EQ(b->PageIndex(), 1); }, "hideA,showB"},
        {"all tabs hidden: no tab bar", [&] { a->SetTabVisible(false); EXPECT_FALSE(pages->TabBarVisible()); }, ""},
    });
}

// Eight tabs in a bar narrower than they want with the usual margins: all in sight, none behind scroll arrows.
TEST_F(EventRulesTest, PageControlKeepsEveryTabInSight) {
    auto* pages = New<TPageControl>(form, form, "pc");
    pages->SetBounds(0, 0, 480, 300);
    const char16_t* captions[] = {u"Basic", u"Area Transition", u"Lock", u"Trap", u"Scripts", u"Advanced",
                                  u"Description", u"Comments"};
    for (const char16_t* caption : captions) {
        auto* sheet = New<TTabSheet>(form, nullptr, "ts");
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    // Wider than the 480 pixels of the page control, so the form does not cut off any tabs.
    form->SetClientWidth(540);
    form->Show();
    driver.ProcessMessages();
    std::vector<bool> seen(pages->PageCount());
    // Probes each pixel column at a height of 10, inside the tab bar. A negative index means that
    // no tab is there, and a tab counts as seen if a single column hits it.
    for (int x = 0; x < pages->Width(); ++x)
        if (const int index = IndexOfTabAt(*pages, x, 10); index >= 0) seen[index] = true;
    // Page i belongs to captions[i] because the sheets were added in the order of the array, so a
    // failure can name the missing tab.
    for (int i = 0; i < pages->PageCount(); ++i) EXPECT_TRUE(seen[i]) << plat::rtl::ToAnsi(captions[i]);
}

TEST_F(EventRulesTest, ButtonsMenusSpeedButtonsAndActions) {
    auto* button = New<TButton>(form, form, "bGo");
    button->OnClick = rec.Note("button");
    auto* s1 = New<TSpeedButton>(form, form, "sb1");
    auto* s2 = New<TSpeedButton>(form, form, "sb2");
    // Sharing a group index makes the two buttons exclusive: pressing s2 releases s1.
    s1->SetGroupIndex(1);
    s2->SetGroupIndex(1);
    s2->OnClick = rec.Note("speed");
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    // Choosing an entry of this submenu opens the submenu first, so this event comes before the
    // entry's own.
    file->OnClick = rec.Note("open-file");
    menu->Items()->Add(file);
    auto* item = new TMenuItem(form);
    item->SetAutoCheck(true);
    item->OnClick = rec.Note("item");
    file->Add(item);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetCaption(u"Run");
    // ActionComponent tells which control set off the action, which separates a run through the
    // button from any other.
    action->OnExecute = [&](TObject*) { rec.events.push_back(action->ActionComponent() == button ? "action-from-button" : "action"); };
    form->Show();
    // Once the action is linked, a click runs the action and not the button's own OnClick, so
    // "button" does not appear there. AutoCheck flips the mark that code has just set, which is
    // why the item ends up unchecked.
    RunSteps(rec, {
        {"code Click", [&] { button->Click(); }, "button"},
        {"disabled button ignores the user", [&] { button->SetEnabled(false);
                                                    // The driver reports a click on a disabled control
                                                    // as a test failure. The macro swallows that report
                                                    // and itself fails unless there is exactly one
                                                    // containing "disabled". The button is enabled again
                                                    // at once because a later step clicks it.
                                                    EXPECT_NONFATAL_FAILURE(driver.Click(button), "disabled"); button->SetEnabled(true); }, ""},
        {"speed Down by code", [&] { s1->SetDown(true); s2->SetDown(true); EXPECT_FALSE(s1->Down()); }, ""},
        {"speed user click", [&] { driver.Click(s2); EXPECT_TRUE(s2->Down()); }, "speed"},
        {"menu Checked by code", [&] { item->SetChecked(true); }, ""},
        {"menu choose", [&] { driver.Choose(item); EXPECT_FALSE(item->Checked()); }, "open-file,item"},
        {"button linked to an action", [&] { button->SetAction(action); EXPECT_EQ(button->Caption(), u"Run"); driver.Click(button); }, "action-from-button"},
        {"disabled action disables its client", [&] { action->SetEnabled(false); EXPECT_FALSE(button->Enabled()); }, ""},
    });
}

TEST_F(EventRulesTest, HandlerMayFreeItsSender) {
    auto* button = New<TButton>(form, form, "bGone");
    bool ran = false;
    // The flag is set before Free because this lambda is stored in the button and may be destroyed
    // along with it; nothing captured should be touched afterwards.
    button->OnClick = [&](TObject* sender) {
        ran = true;
        static_cast<TButton*>(sender)->Free();
    };
    form->Show();
    driver.Click(button);
    EXPECT_TRUE(ran);
    // The button must also be gone from its owner's list, or freeing the form in TearDown could
    // reach it a second time.
    EXPECT_EQ(form->FindComponent("bGone"), nullptr);
}

TEST_F(EventRulesTest, ThrowingHandlerGoesToHandleException) {
    auto* button = New<TButton>(form, form, "bThrow");
    button->OnClick = [](TObject*) { throw plat::rtl::EConvertError(u"bad number"); };
    form->Show();
    plat::testkit::ModalScript script;
    // The answer must be scripted before the click, since the message box is modal and opens while
    // the click is still being handled. The exception text "bad number" is shown with a full stop
    // added.
    script.Box(plat::testkit::Match::Exact(u"bad number."), plat::testkit::Match::Any(), IDOK);
    driver.Click(button);
    // Nothing pending means that the box did appear and was answered; the exception did not get
    // out of Click and end the test.
    EXPECT_EQ(script.Pending(), 0u);
}

}  // namespace
