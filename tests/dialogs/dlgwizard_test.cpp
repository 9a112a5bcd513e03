// The wizard base on a four-page fixture whose callbacks follow a script: the enabled and
// default state of Back, Next and Finish after every step, skip tests, jumps and done flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dlgwizard.h"
#include "plat/testkit/modalscript.h"
#include "services/servicesfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Drives a wizard built from plain page scripts and compares its buttons, callback order, result
// and done flags with written-out expectations. TestWizard turns each PageScript into a sheet and
// registered callbacks, and those callbacks write to one shared log. StateOf reads the live
// buttons and Describe puts them into words, so a failure shows both states as text. The table
// test clicks through a modal run of each scenario, while smaller tests call the page methods
// directly. Slots are registered in SetupPages, so an answer absent at that point has no effect
// when a test sets it later.
class TestWizard;

// An absent answer registers no callback for that slot.
struct PageScript {
    // Having a value and what the value says are separate: canNext = false registers a callback
    // that answers no, while an empty canNext registers none. For onNext, a next hook alone is
    // enough to get a callback, which then answers true.
    std::optional<bool> canNext, canFinish, skip, onNext, onBack;
    std::function<void(TestWizard&)> enter, next;  // run inside OnEnter / OnNext
};

// Its callbacks look up script[i] when they run, so a test can change the script of a live wizard
// and the next call sees it. The exception is onBack, whose answer is copied at registration.
class TestWizard : public TdlgWizard {
    PLAT_CLASS(TestWizard, TdlgWizard)
public:
    // SetupPages reads sheets[i] for every script, so the sheets are created before the page count
    // is set.
    TestWizard(std::vector<PageScript> pages, std::optional<bool> finish)
        : TdlgWizard(nullptr), script(std::move(pages)), finishAnswer(finish) {
        for (size_t i = 0; i < script.size(); ++i) {
            auto* sheet = New<TTabSheet>(this, nullptr, "tsPage" + std::to_string(i));
            sheet->SetPageControl(pcSteps);
            sheet->SetTabVisible(false);
            sheets.push_back(sheet);
        }
        Localize();
        SetPageCount(static_cast<int>(script.size()));
    }

    // Called from the constructor, where the virtual call resolves to this override. The row with
    // 9000 gives the form its caption, which the fixture's talk table defines as "Test Wizard" and
    // the modal script matches on.
    void Localize() override {
        static const LocalizationEntry table[] = {
            {-1, -1, -1},          {9000, -1, -1},        kWizardButtonRows[0], kWizardButtonRows[1],
            kWizardButtonRows[2], kWizardButtonRows[3], kWizardButtonRows[4],
        };
        LocalizeControls(this, table);
    }

    std::vector<PageScript> script;
    std::optional<bool> finishAnswer;
    std::vector<TTabSheet*> sheets;
    // One sequence for all pages, so tests compare the order of callbacks across pages. The
    // canNext, canFinish and skip tests leave no entry, which keeps the expectations independent
    // of how often the wizard asks them.
    std::vector<std::string> log;

protected:
    void SetupPages() override {
        for (int i = 0; i < static_cast<int>(script.size()); ++i) {
            const PageScript& page = script[static_cast<size_t>(i)];
            const std::string n = std::to_string(i);
            // Both parameters are captured by copy, because they are gone by the time the callback
            // runs.
            auto answer = [this](std::optional<bool> value, std::string entry) -> TWizardTest {
                if (!value) return nullptr;
                return [this, value, entry] {
                    log.push_back(entry);
                    return *value;
                };
            };
            TWizardAction enter = [this, i, n] {
                // Logged before the hook runs, so entries the hook sets off come after it.
                log.push_back("enter" + n);
                if (script[static_cast<size_t>(i)].enter) script[static_cast<size_t>(i)].enter(*this);
            };
            TWizardTest next;
            if (page.onNext || page.next)
                next = [this, i, n] {
                    log.push_back("next" + n);
                    const PageScript& p = script[static_cast<size_t>(i)];
                    // The hook runs before onNext is read through the same reference, so it can
                    // change the answer of the very call it is in.
                    if (p.next) p.next(*this);
                    return p.onNext.value_or(true);
                };
            TWizardTest canNext, canFinish;
            // The dereference needs a value on every call: a test may switch canNext between true
            // and false later, but must not reset it.
            if (page.canNext) canNext = [this, i] { return *script[static_cast<size_t>(i)].canNext; };
            if (page.canFinish) canFinish = [this, i] { return *script[static_cast<size_t>(i)].canFinish; };
            SetPage(i, sheets[static_cast<size_t>(i)], enter, next, answer(page.onBack, "back" + n), canNext, canFinish);
            if (page.skip) SetSkipTest(i, [this, i] { return *script[static_cast<size_t>(i)].skip; });
        }
        // Out-of-range registrations are ignored.
        SetPage(-1, nullptr, [this] { log.push_back("bad"); }, nullptr, nullptr, nullptr, nullptr);
        // The index equal to the page count is the first one past the end, which pins the upper
        // bound exactly. A "bad" entry in the log would show that the callback had been
        // registered.
        SetPage(static_cast<int>(script.size()), nullptr, [this] { log.push_back("bad"); }, nullptr, nullptr, nullptr, nullptr);
        SetSkipTest(99, [] { return true; });
        if (finishAnswer)
            SetOnFinish([this] {
                // Logged before answering, so a refused finish still appears in the log.
                log.push_back("finish");
                return *finishAnswer;
            });
    }
};

// Which page shows and the enabled (E) and default (D) state of the buttons.
struct Buttons {
    int page;
    bool back, next, nextDefault, finish, finishDefault;
    bool operator==(const Buttons&) const = default;
};

// kFirst gives "page 0 next(default)" and kLast "page 3 back finish(default)". The default mark is
// added even when its button is disabled, so "page 1 back(default)" means that Next is the default
// but disabled, not that Back is the default.
std::string Describe(const Buttons& b) {
    return "page " + std::to_string(b.page) + (b.back ? " back" : "") + (b.next ? " next" : "") +
           (b.nextDefault ? "(default)" : "") + (b.finish ? " finish" : "") + (b.finishDefault ? "(default)" : "");
}

// Filled by position, so this order must stay that of Buttons; swapped bools would still compile.
Buttons StateOf(TestWizard& w) {
    return {w.GetCurrentPage(), w.bBack->Enabled(), w.bNext->Enabled(), w.bNext->Default(),
            w.bFinish->Enabled(), w.bFinish->Default()};
}

enum Press { kNext, kBack, kFinish };
struct Step {
    Press press;
    Buttons after;  // ignored when the press closes the wizard
};

struct Scenario {
    const char* name;
    std::vector<PageScript> pages;
    std::optional<bool> finish;
    Buttons start;
    std::vector<Step> steps;
    int result;                      // mrOk when a step closes it; else the test cancels
    std::vector<std::string> log;    // every callback, in order
    // Its length also sets how many pages are checked, so give one entry for each page.
    std::vector<bool> done;          // done flags at the end
};

class WizardTest : public krtest::ServicesTest {
protected:
    // TestWizard localizes itself in its constructor, so the talk table has to be open before a
    // test creates one.
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{9000, "Test Wizard"}, {7729, "Back"}, {7730, "Next"}, {7731, "Finish"}, {67, "Cancel"},
                       {7733, "Previous page"}});
    }
};

constexpr Buttons kFirst{0, false, true, true, false, false};
Buttons Middle(int page) { return {page, true, true, true, false, false}; }
// Page index 3 ties this state to the four-page scenarios; the one-page scenario writes out its
// own, with Back disabled.
constexpr Buttons kLast{3, true, false, false, true, true};

TEST_F(WizardTest, ButtonsAfterEveryStep) {
    const std::vector<PageScript> four(4);
    // Changes a copy of the blank four-page script, so no scenario sees the edits of another.
    auto pages = [&](std::function<void(std::vector<PageScript>&)> change) {
        std::vector<PageScript> p = four;
        change(p);
        return p;
    };
    const Scenario scenarios[] = {
        {"through and back", four, true, kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(2)}, {kNext, kLast}, {kBack, Middle(2)}, {kNext, kLast}, {kFinish, {}}},
         mrOk,
         {"enter0", "enter1", "enter2", "enter3", "enter2", "enter3", "finish"},
         {true, true, true, false}},
        {"skip tests both ways", pages([](auto& p) { p[1].skip = true; p[3].skip = true; }), true, kFirst,
         {{kNext, Middle(2)}, {kBack, kFirst}, {kNext, Middle(2)}, {kNext, {2, true, false, true, false, false}}},
         mrCancel,
         {"enter0", "enter2", "enter0", "enter2"},
         {true, false, true, false}},
        {"forward jump, then back walks", pages([](auto& p) { p[0].next = [](TestWizard& w) { w.SetNextJump(2); }; }),
         true, kFirst,
         {{kNext, Middle(2)}, {kBack, Middle(1)}},
         mrCancel,
         {"enter0", "next0", "enter2", "enter1"},
         {true, false, false, false}},
        {"jump past the end finishes", pages([](auto& p) {
             // With four pages, 4 is the index just past the last one, and the press is expected
             // to finish the wizard from page 1.
             p[1].next = [](TestWizard& w) { w.SetNextJump(4); };
             // Gives page 3 a Next callback, so the log can show "next3" although the page is
             // never entered. Its done flag stays false.
             p[3].onNext = true;
         }),
         true, kFirst,
         {{kNext, Middle(1)}, {kNext, {}}},
         mrOk,
         {"enter0", "enter1", "next1", "next3", "finish"},
         {true, true, false, false}},
        {"jumps that name no page are dropped", pages([](auto& p) {
             // Dropped, so Next goes to page 1 as it would without a jump.
             p[0].next = [](TestWizard& w) { w.SetNextJump(-3); };
             // Also dropped: Back from page 2 still lands on page 1.
             p[2].enter = [](TestWizard& w) { w.SetBackJump(7); };
         }),
         true, kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(2)}, {kBack, Middle(1)}},
         mrCancel,
         {"enter0", "next0", "enter1", "enter2", "enter1"},
         {true, true, false, false}},
        {"back jump set on entry", pages([](auto& p) { p[3].enter = [](TestWizard& w) { w.SetBackJump(0); }; }), true,
         kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(2)}, {kNext, kLast}, {kBack, kFirst}, {kNext, Middle(1)}},
         mrCancel,
         {"enter0", "enter1", "enter2", "enter3", "enter0", "enter1"},
         {true, true, true, false}},
        {"refused Next keeps the page and the pending jump", pages([](auto& p) {
             // Page 1 sets a jump on entry and refuses the first Next only.
             p[1].enter = [](TestWizard& w) { w.SetNextJump(3); };
             p[1].onNext = true;
             // The answer starts as true and is flipped before it is read. The first press turns
             // it to false and is refused; the second turns it back to true and follows the jump
             // to page 3, so page 2 is never entered.
             p[1].next = [](TestWizard& w) { w.script[1].onNext = !*w.script[1].onNext; };
         }),
         true, kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(1)}, {kNext, kLast}},
         mrCancel,
         {"enter0", "enter1", "next1", "next1", "enter3"},
         {true, true, false, false}},
        {"refused Back keeps the page", pages([](auto& p) { p[2].onBack = false; }), true, kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(2)}, {kBack, Middle(2)}},
         mrCancel,
         {"enter0", "enter1", "enter2", "back2"},
         {true, true, false, false}},
        {"Finish from an earlier page runs the last page's collection", pages([](auto& p) {
             // Enables Finish on page 1 while Next keeps the default, hence the expected state
             // with both enabled.
             p[1].canFinish = true;
             p[3].onNext = false;  // its answer is not used
         }),
         true, kFirst,
         {{kNext, {1, true, true, true, true, false}}, {kFinish, {}}},
         mrOk,
         {"enter0", "enter1", "next3", "finish"},
         {true, false, false, false}},
        {"a page that cannot go on cannot finish", pages([](auto& p) {
             // The two answers contradict each other on purpose. The expected start has Next and
             // Finish both disabled, and with no steps the test goes straight to Cancel.
             p[0].canNext = false;
             p[0].canFinish = true;
         }),
         true, {0, false, false, true, false, false}, {}, mrCancel, {"enter0"}, {false, false, false, false}},
        {"a refusing finish keeps the wizard open", four, false, kFirst,
         {{kNext, Middle(1)}, {kNext, Middle(2)}, {kNext, kLast}, {kFinish, kLast}},
         mrCancel,
         {"enter0", "enter1", "enter2", "enter3", "finish"},
         {true, true, true, false}},
        {"one page", std::vector<PageScript>(1), true, {0, false, false, false, true, true}, {{kFinish, {}}}, mrOk,
         {"enter0", "finish"}, {false}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        auto* wizard = new TestWizard(s.pages, s.finish);
        // Checked before ShowModal, so page 0 and its buttons must already be right on a wizard
        // that was never shown.
        EXPECT_EQ(Describe(StateOf(*wizard)), Describe(s.start));
        plat::testkit::ModalScript script;
        // Registered ahead of ShowModal, which does not return until the wizard closes; the clicks
        // run inside that call.
        script.Form("dlgWizard", Match::Exact(u"Test Wizard"), [&](TForm&, Driver& d) {
            for (size_t i = 0; i < s.steps.size(); ++i) {
                const Step& step = s.steps[i];
                TButton* button = step.press == kNext ? wizard->bNext : step.press == kBack ? wizard->bBack : wizard->bFinish;
                d.Click(button);
                // A closed wizard has no state worth comparing, so the step's after value is
                // skipped.
                if (wizard->ModalResult() == mrOk) break;
                EXPECT_EQ(Describe(StateOf(*wizard)), Describe(step.after)) << "after step " << i;
            }
            // Without this the wizard would stay open after a scenario that never finishes, and
            // ShowModal would not return.
            if (wizard->ModalResult() != mrOk) d.Click(wizard->bCancel);
        });
        EXPECT_EQ(wizard->ShowModal(), s.result);
        EXPECT_EQ(wizard->log, s.log);
        for (size_t i = 0; i < s.done.size(); ++i) EXPECT_EQ(wizard->IsPageDone(static_cast<int>(i)), s.done[i]) << i;
        wizard->Free();
    }
}

TEST_F(WizardTest, NextOnTheLastPageMarksItDoneAndStaysDisabled) {
    auto* wizard = new TestWizard(std::vector<PageScript>(2), true);
    // Called directly, without showing the wizard. The first call moves from page 0 to 1; the
    // second has nowhere to go but still marks page 1 done, which Finish does not do in the
    // scenarios above.
    wizard->NextPage();
    ASSERT_EQ(wizard->GetCurrentPage(), 1);
    wizard->NextPage();
    EXPECT_EQ(wizard->GetCurrentPage(), 1);
    EXPECT_TRUE(wizard->IsPageDone(1));
    EXPECT_FALSE(wizard->bNext->Enabled());
    // Back never clears done flags; out-of-range indices are ignored or answer false.
    wizard->PreviousPage();
    EXPECT_TRUE(wizard->IsPageDone(0));
    EXPECT_TRUE(wizard->IsPageDone(1));
    wizard->SetPageDone(5, true);
    wizard->SetPageDone(-1, true);
    EXPECT_FALSE(wizard->IsPageDone(5));
    EXPECT_FALSE(wizard->IsPageDone(-1));
    // Page 0 has no canNext callback, which counts as yes. Index 2 is just past the end of this
    // two-page wizard.
    EXPECT_TRUE(wizard->CanPageGoNext(0));
    EXPECT_FALSE(wizard->CanPageGoNext(2));
    EXPECT_FALSE(wizard->CanPageGoNext(-1));
    EXPECT_EQ(std::count(wizard->log.begin(), wizard->log.end(), "bad"), 0);
    wizard->Free();
}

TEST_F(WizardTest, CanNextAnswersChangeTheButtonsOnUpdate) {
    std::vector<PageScript> pages(3);
    pages[1].canNext = false;
    auto* wizard = new TestWizard(pages, true);
    wizard->NextPage();
    EXPECT_EQ(Describe(StateOf(*wizard)), Describe({1, true, false, true, false, false}));
    EXPECT_FALSE(wizard->CanPageGoNext(1));
    // The registered callback reads this field when asked, so no new registration is needed, just
    // a fresh query through UpdateNextButton.
    wizard->script[1].canNext = true;
    wizard->UpdateNextButton();
    EXPECT_EQ(Describe(StateOf(*wizard)), Describe({1, true, true, true, false, false}));
    wizard->Free();
}

TEST_F(WizardTest, SharedButtonRowsAreLocalised) {
    auto* wizard = new TestWizard(std::vector<PageScript>(2), true);
    EXPECT_EQ(wizard->Caption(), u"Test Wizard");
    EXPECT_EQ(wizard->bBack->Caption(), u"Back");
    EXPECT_EQ(wizard->bBack->Hint(), u"Previous page|Previous page");
    EXPECT_EQ(wizard->bNext->Caption(), u"Next");
    EXPECT_EQ(wizard->bFinish->Caption(), u"Finish");
    EXPECT_EQ(wizard->bCancel->Caption(), u"Cancel");
    EXPECT_FALSE(wizard->bHelp->Visible());
    wizard->Free();
}

// The keyboard through a wizard as a designer uses it: the first page's box has the keyboard at
// open (never Cancel, where a typed space would close the wizard), Return on a page that cannot
// go on says what it lacks and keeps the wizard, Return goes on from each page's first control,
// and on the last page, which has no control, Return presses Finish.
TEST_F(WizardTest, ReturnGoesOnFromEveryPageAndSaysWhatAnIncompletePageLacks) {
    std::vector<PageScript> pages(3);
    pages[0].canNext = false;
    auto* wizard = new TestWizard(pages, true);
    auto* name = New<TEdit>(wizard, wizard->sheets[0], "eName");
    // Eight characters, matching the selection length checked at the end: the whole proposed name
    // is selected at open.
    name->SetText(u"Area 001");
    auto* sizes = New<TListBox>(wizard, wizard->sheets[1], "lbSize");
    sizes->Items().Add(u"Small");
    wizard->SetMissingText(0, [] { return std::string("Type a name and choose a tileset."); });
    plat::testkit::ModalScript script;
    std::vector<std::string> focus;
    // Records a name only when the active control really has the focus, so a control that is
    // merely marked active shows up as "(none)".
    const auto focused = [&] {
        TWinControl* active = wizard->ActiveControl();
        focus.push_back(active && active->Focused() ? active->Name() : "(none)");
    };
    int selected = 0;
    script.Form("TestWizard", Match::Any(), [&](TForm&, Driver& d) {
        focused();
        // Read before any key is sent, while the selection is still the one made at open.
        selected = name->SelLength();
        d.Key(name, VK_RETURN);  // Next is not available yet
        EXPECT_EQ(wizard->GetCurrentPage(), 0);
        wizard->script[0].canNext = true;
        wizard->UpdateNextButton();
        d.Key(name, VK_RETURN);
        focused();
        d.Key(sizes, VK_RETURN);
        focused();
        d.Key(wizard->bFinish, VK_RETURN);
    });
    // Answers the message raised by the first Return. It has to be registered before ShowModal,
    // since the box appears during that call.
    script.Box(Match::Exact(u"Type a name and choose a tileset."), Match::Any(), IDOK);
    EXPECT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_EQ(focus, (std::vector<std::string>{"eName", "lbSize", "bFinish"}));
    EXPECT_EQ(selected, 8) << "typing does not replace the proposed name";
    script.VerifyAllUsed();
    wizard->Free();
}

}  // namespace
