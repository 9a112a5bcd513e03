// The plot wizard's list of steps on the sample module: deleting a step that a later step needs
// done first says so before anything is deleted.
#include <gtest/gtest.h>

#include "areaframefixture.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotwizard.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

using PlotWizardSteps = krtest::AreaFrameTest;

TEST_F(PlotWizardSteps, DeletingAStepAnotherNeedsNamesThatStepFirst) {
    StartShownWithSampleModule();
    ModalScript script;
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        for (size_t i = 0; i < w->TemplateResRefs.size(); ++i)
            if (w->TemplateResRefs[i] == CExoString("kr_nodes_tmpl")) u.ClickItem(w->lbBasic_Templates, int(i));
        u.Click(w->bBasic_ApplyTemplate);
        ASSERT_EQ(w->Plot->GetNodeCount(), 2);
        TPlotNode* first = w->Plot->GetNode(0);
        TPlotNode* second = w->Plot->GetNode(1);
        ASSERT_EQ(second->PreReq, first);
        while (w->CurrentPage() != pwPlot) u.Click(w->bNext);

        // The later step needs nothing: the plain question.
        u.ClickItem(w->lbPlotNodes, 1);
        script.Box(Match::Exact(Tlk(9060)), Match::Any(), IDNO);
        u.Click(w->bPlot_NodeDelete);
        script.VerifyAllUsed();
        // The first is needed by the second: the question names it, No keeps both as they were.
        u.ClickItem(w->lbPlotNodes, 0);
        script.Box(Match::Contains(u"Open the meadow door"), Match::Any(), IDNO);
        u.Click(w->bPlot_NodeDelete);
        script.VerifyAllUsed();
        ASSERT_EQ(w->Plot->GetNodeCount(), 2);
        EXPECT_EQ(second->PreReq, first);
        script.Box(Match::Contains(u"need it done first"), Match::Any(), IDYES);
        u.Click(w->bPlot_NodeDelete);
        script.VerifyAllUsed();
        ASSERT_EQ(w->Plot->GetNodeCount(), 1);
        EXPECT_EQ(w->Plot->GetNode(0)->PreReq, nullptr);
        script.Box(Match::Exact(Tlk(3633)), Match::Any(), IDNO);
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    script.VerifyAllUsed();
}

}  // namespace
