// The plot wizard's page moves as a table over (page, plot state), the step marks of a shown
// plot, the proposed file name, and the decision loop of saving with the browser, the override
// warning and the overwrite question answered by stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "plotwizard/plotwizard.h"
#include "plotwizard/progressframe.h"

namespace {

using plotwizard::TNavMove;
using plotwizard::TNavState;

// Each row is run through NextMove or BackMove with nothing but the page and the flags, so the
// rows do not depend on one another and can be added in any order.
TEST(PlotWizardNavigation, NextAndBackFollowTheTable) {
    struct Case {
        bool next;
        int32_t page;
        TNavState state;
        // A move that goes nowhere, Next on pwSummary or Back on pwName, has -1 in all three
        // numbers and an empty done list.
        int32_t to, step, nextEnabled, backEnabled;
        // The steps the move marks as done. Leaving pwExtras gives {1, 4}: step 1 is not selected
        // by any row and gets its mark together with step 4.
        std::vector<int32_t> done;
        bool castButtons;
    };
    // The flags decide whether Next is enabled on the page arrived at. Next from pwName gives 0
    // with none and 1 with giver; Back from pwSummary gives 0 with giver and 1 only once the third
    // flag is set too.
    const TNavState none{false, false, false}, giver{true, true, false}, all{true, true, true};
    const Case cases[] = {
        // Next.
        {true, pwName, none, pwCast, 2, 0, 1, {0}, false},
        {true, pwName, giver, pwCast, 2, 1, 1, {0}, false},
        {true, pwCast, none, pwVillain, 3, 1, -1, {2}, false},
        {true, pwVillain, none, pwExtras, 4, 1, -1, {3}, false},
        {true, pwExtras, none, pwProps, 5, 1, -1, {1, 4}, false},
        {true, pwProps, none, pwPlot, 6, 1, -1, {5}, false},
        {true, pwPlot, none, pwSummary, 7, 0, -1, {6, 7}, false},
        {true, pwSummary, all, pwSummary, -1, -1, -1, {}, false},
        // Back never lowers a mark.
        {false, pwName, all, pwName, -1, -1, -1, {}, false},
        {false, pwCast, none, pwName, 0, 0, 0, {}, false},
        {false, pwCast, giver, pwName, 0, 1, 0, {}, false},
        {false, pwVillain, none, pwCast, 2, 1, -1, {}, true},
        {false, pwExtras, none, pwVillain, 3, 1, -1, {}, true},
        {false, pwProps, none, pwExtras, 4, 1, -1, {}, false},
        {false, pwPlot, none, pwProps, 5, 1, -1, {}, false},
        {false, pwSummary, giver, pwPlot, 6, 0, -1, {}, false},
        {false, pwSummary, all, pwPlot, 6, 1, -1, {}, false},
    };
    for (const Case& c : cases) {
        const TNavMove m = c.next ? plotwizard::NextMove(c.page, c.state) : plotwizard::BackMove(c.page, c.state);
        const std::string at = std::string(c.next ? "Next" : "Back") + " on page " + std::to_string(c.page);
        EXPECT_EQ(m.Page, c.to) << at;
        EXPECT_EQ(m.SelectStep, c.step) << at;
        EXPECT_EQ(m.NextEnabled, c.nextEnabled) << at;
        EXPECT_EQ(m.BackEnabled, c.backEnabled) << at;
        // The vectors are compared element by element, so the order of the marks counts as well.
        EXPECT_EQ(m.Done, c.done) << at;
        EXPECT_EQ(m.UpdateCastButtons, c.castButtons) << at;
    }
}

// The first flag sets mark 0, the second marks 1 and 2, the third mark 6. Marks 3 to 5 are done
// even with no flag set, and mark 7 is done only in the row with all three. So {true, false, true}
// misses 1, 2 and 7.
TEST(PlotWizardNavigation, MarksOfAShownPlot) {
    using Marks = std::array<int32_t, kPlotWizardStepCount>;
    const int32_t y = kStepDone, n = kStepMissing;
    EXPECT_EQ(plotwizard::StepStates({false, false, false}), (Marks{n, n, n, y, y, y, n, n}));
    EXPECT_EQ(plotwizard::StepStates({true, true, false}), (Marks{y, y, y, y, y, y, n, n}));
    EXPECT_EQ(plotwizard::StepStates({true, false, true}), (Marks{y, n, n, y, y, y, y, n}));
    EXPECT_EQ(plotwizard::StepStates({true, true, true}), (Marks{y, y, y, y, y, y, y, y}));
    EXPECT_EQ(plotwizard::PageHelp(pwName), 3634u);
    EXPECT_EQ(plotwizard::PageHelp(pwSummary), 3688u);
}

TEST(PlotWizardSaving, ProposedNames) {
    // A resource name that is already set wins over the plot's name.
    EXPECT_EQ(plotwizard::ProposedName(CResRef("p001_amulet"), CExoString("Other")), CResRef("p001_amulet"));
    EXPECT_STREQ(plotwizard::ProposedName(CResRef(), CExoString("The lost amulet!")).CopyToString().Text(),
                 "Thelostamulet");
    // The cut to 16 characters comes after the spaces and punctuation are dropped. Cutting first
    // would leave "A very long ques", and so only "Averylongques".
    EXPECT_STREQ(plotwizard::ProposedName(CResRef(), CExoString("A very long quest name, indeed"))
                     .CopyToString()
                     .Text(),
                 "Averylongquestna");
    // With no usable character left, a fixed name stands in for the empty one.
    EXPECT_STREQ(plotwizard::ProposedName(CResRef(), CExoString("?!, ...")).CopyToString().Text(), "plot");
}

// The browser's answers in order (type 0: Cancel), and what the other hooks answer.
struct SaveRun {
    std::deque<std::pair<uint16_t, const char*>> browser;
    std::vector<std::string> standard, existing;
    // One entry is used up per question, so a run needs as many answers as it asks questions.
    std::deque<bool> overwrite;  // the answers to the overwrite question
    bool declineOverride = false;
    int shown = 0, asked = 0;
    plotwizard::TSaveTarget Run() {
        plotwizard::TSaveHooks hooks;
        // The hooks capture this and count into the struct, which lets a test read shown and asked
        // after Run returns.
        hooks.browse = [this](uint16_t& type, CResRef& name) {
            // Counted before the Cancel check, so a cancelled browser counts as shown.
            ++shown;
            // An exhausted queue answers as Cancel too, so a loop that asks more often than
            // planned still ends.
            if (browser.empty() || browser.front().first == 0) return false;
            type = browser.front().first;
            name = CResRef(browser.front().second);
            browser.pop_front();
            return true;
        };
        hooks.check = [this](const CResRef& name, uint16_t, bool& plain) {
            // plain is true for a name outside the standard list. Such a name passes whatever
            // declineOverride says; a standard one passes only when the warning is not declined.
            plain = std::find(standard.begin(), standard.end(), name.CopyToString().Text()) == standard.end();
            return plain || !declineOverride;
        };
        hooks.exists = [this](const CResRef& name, uint16_t) {
            return std::find(existing.begin(), existing.end(), name.CopyToString().Text()) != existing.end();
        };
        hooks.overwrite = [this](const CResRef&) {
            ++asked;
            const bool yes = overwrite.front();
            overwrite.pop_front();
            return yes;
        };
        return plotwizard::DecideSaveTarget(hooks);
    }
};

TEST(PlotWizardSaving, TheDecisionLoop) {
    {  // A new name.
        SaveRun run{{{2065, "p_new"}}, {}, {}, {}};
        const auto t = run.Run();
        EXPECT_FALSE(t.Cancelled);
        EXPECT_FALSE(t.Overwrite);
        EXPECT_EQ(t.Type, 2065);
        EXPECT_EQ(run.asked, 0);
    }
    {  // Overwrite refused, the browser again, then accepted; the type left in the browser counts.
        // The first p_old exists and is answered false, which brings the browser back; the second
        // is answered true, so the result carries 2066, not the first 2065.
        SaveRun run{{{2065, "p_old"}, {2066, "p_old"}}, {}, {"p_old"}, {false, true}};
        const auto t = run.Run();
        EXPECT_FALSE(t.Cancelled);
        EXPECT_TRUE(t.Overwrite);
        EXPECT_EQ(t.Type, 2066);
        EXPECT_EQ(run.shown, 2);
        EXPECT_EQ(run.asked, 2);
    }
    {  // A standard or hak name: the warning accepted counts as an accepted overwrite, unasked.
        // The name is in both lists, so the overwrite question would be due if the accepted
        // warning did not already settle it.
        SaveRun run{{{2065, "kr_std"}}, {"kr_std"}, {"kr_std"}, {}};
        const auto t = run.Run();
        EXPECT_TRUE(t.Overwrite);
        EXPECT_EQ(run.asked, 0);
    }
    {  // The warning declined opens the browser again; Cancel there ends it.
        SaveRun run{{{2065, "kr_std"}, {0, ""}}, {"kr_std"}, {}, {}};
        run.declineOverride = true;
        const auto t = run.Run();
        EXPECT_TRUE(t.Cancelled);
        EXPECT_EQ(run.shown, 2);
    }
}

}  // namespace
