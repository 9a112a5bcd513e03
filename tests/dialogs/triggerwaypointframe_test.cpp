// The trigger and waypoint dialogs owned by the running main window on the user's copy of the
// sample module with its clearing open, as the palette and the area view will open them: a
// trigger blueprint edited and pushed into the clearing's placed triggers, a copy of the
// transition saved under a new name, the clearing's two placed triggers and two placed
// waypoints edited together. The pictures of every page are saved for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areaframefixture.h"
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/dlgwaypointedit.h"
#include "dialogs/frmtrap.h"
#include "module/module.h"
#include "objects/gitfile.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "frame/frame.h"
#include "plat/sys/file.h"
#include "plat/ui/layoutfaults.h"
#include "plat/sys/paths.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class TriggerWaypointInFrame : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
    }
    template <class Instance>
    std::vector<Instance*> Placed(uint16_t type) {
        std::vector<Instance*> out;
        for (const auto& base : *viewer->GetInstanceFile()->GetInstanceListByResType(type))
            if (auto* one = dynamic_cast<Instance*>(base.get())) out.push_back(one);
        return out;
    }
    // Every area, no selection, then the closing message.
    static void AnswerEveryArea(ModalScript& script) {
        script.Box(Match::Exact(Tlk(67189)), Match::Any(), IDYES);
        script.Box(Match::Exact(Tlk(67194)), Match::Any(), IDNO);
        script.Box(Match::Exact(Tlk(67196)), Match::Any(), IDOK);
    }
    // The sample's blueprints lie in the reserved name space: saving asks first.
    static void AcceptReservedName(ModalScript& script) {
        script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TControl*>(form.FindComponent("bYes")));
        });
    }
};

TEST_F(TriggerWaypointInFrame, TheGenericBlueprintIsSavedAndPushedIntoTheClearing) {
    auto* dlg = new TdlgTriggerEdit(frame, nullptr, CExoString("kr_clearing"), CResRef(CExoString("kr_trg_generic")),
                                    nullptr, 0);
    dlg->SetResourceDirectory(frame->Module->WorkDirectory);
    ModalScript script;
    script.Form("dlgTriggerEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcTrigger, dlg->tsAdvanced);
        d.Focus(dlg->eHighlightHeight);
        d.Paste(dlg->eHighlightHeight, u"2.5");
        d.Focus(dlg->eKeyName);
        d.Click(dlg->bUpdateInstancesInArea);
        d.Click(dlg->bOK);
    });
    AnswerEveryArea(script);
    AcceptReservedName(script);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_TRUE(dlg->InstancesUpdated());
    dlg->Free();
    TKRTriggerTemplate saved;
    ASSERT_TRUE(saved.Load("kr_trg_generic", TdlgTriggerEdit::kTriggerType));
    EXPECT_FLOAT_EQ(saved.HighlightHeight, 2.5f);
    const auto placed = Placed<TKRTriggerInstance>(TdlgTriggerEdit::kTriggerType);
    ASSERT_EQ(placed.size(), 2u);
    for (TKRTriggerInstance* t : placed) EXPECT_FLOAT_EQ(t->HighlightHeight, 2.5f);
}

TEST_F(TriggerWaypointInFrame, TriggerDialogScreens) {
    // A copy of the transition, saved under a new name.
    auto* dlg = new TdlgTriggerEdit(frame, nullptr, CExoString("kr_clearing"), CResRef(CExoString("kr_trg_transit")),
                                    nullptr, 1);
    dlg->SetResourceDirectory(frame->Module->WorkDirectory);
    ModalScript script;
    script.Form("dlgTriggerEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Screenshot(dlg, "trigger_properties");
        d.SelectTab(dlg->pcTrigger, dlg->tsAdvanced);
        d.Screenshot(dlg, "trigger_properties_advanced");
        // The portrait picture stands below its row, clear of every label and field of the page.
        EXPECT_GE(dlg->imgPortrait->Top(), dlg->ePortrait->Top() + dlg->ePortrait->Height());
        EXPECT_LE(dlg->imgPortrait->Top() + dlg->imgPortrait->Height(), dlg->tsAdvanced->ClientHeight());
        for (const std::string& fault : plat::ui::LayoutFaults(*dlg->tsAdvanced)) ADD_FAILURE() << fault;
        d.SelectTab(dlg->pcTrigger, dlg->tsEvents);
        d.Screenshot(dlg, "trigger_properties_events");
        d.SelectTab(dlg->pcTrigger, dlg->tsComments);
        d.Screenshot(dlg, "trigger_properties_comments");
        d.SelectTab(dlg->pcTrigger, dlg->tsProperties);
        d.Paste(dlg->eTemplateName, u"gate_north");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->ResRef, CResRef(CExoString("gate_north")));
    dlg->Free();
    TKRTriggerTemplate saved;
    ASSERT_TRUE(saved.Load("gate_north", TdlgTriggerEdit::kTriggerType));
    EXPECT_EQ(saved.Type, 1);
    EXPECT_EQ(saved.LinkedTo, CExoString("KR_WP_NOTE"));
    EXPECT_EQ(saved.Cursor, 1);

    // The clearing's two placed triggers together, made a trap and a transition in turn.
    auto placed = Placed<TKRTriggerInstance>(TdlgTriggerEdit::kTriggerType);
    ASSERT_EQ(placed.size(), 2u);
    dlg = new TdlgTriggerEdit(frame, nullptr, CExoString("kr_clearing"), placed[0]->TemplateResRef, placed[0], 0);
    dlg->SetInstances(viewer->GetInstanceFile(), {placed[1]});
    ModalScript instances;
    instances.Form("dlgTriggerEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dlg->eTag->Text().empty());
        d.Pick(dlg->cbTriggerType, dlg->cbTriggerType->Items().IndexOf(Tlk(1663)));
        d.SelectTab(dlg->pcTrigger, dlg->tsTrap);
        d.Pick(dlg->frmTrap->cbTrapType, 0);
        d.Screenshot(dlg, "trigger_properties_trap");
        d.SelectTab(dlg->pcTrigger, dlg->tsProperties);
        d.Pick(dlg->cbTriggerType, dlg->cbTriggerType->Items().IndexOf(Tlk(1082)));
        d.SelectTab(dlg->pcTrigger, dlg->tsAreaTransition);
        // "None" leaves the link off until a destination kind is chosen.
        EXPECT_FALSE(dlg->eLinkedTo->Enabled());
        d.Click(dlg->rbLinkedToDoor);
        d.Focus(dlg->eLinkedTo);
        d.Paste(dlg->eLinkedTo, u"KR_DOOR_TSAMPLE");
        d.Screenshot(dlg, "trigger_properties_transition");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // What the area view does after OK.
    viewer->SetModified(true);
    EXPECT_NE(frame->Modified, 0);
    EXPECT_EQ(placed[0]->Tag, CExoString("KR_TRG_GENERIC"));
    EXPECT_EQ(placed[1]->Tag, CExoString("KR_TRG_SECOND"));
    for (TKRTriggerInstance* t : placed) {
        EXPECT_EQ(t->Type, 1);
        EXPECT_EQ(t->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
        EXPECT_EQ(t->LinkedToFlags, 1);
        EXPECT_EQ(t->TrapFlag, 0);
    }
}

TEST_F(TriggerWaypointInFrame, WaypointDialogScreens) {
    auto placed = Placed<TKRWaypointInstance>(TdlgWaypointEdit::kWaypointType);
    ASSERT_GE(placed.size(), 2u);
    const CExoString firstTag = placed[0]->Tag, secondTag = placed[1]->Tag;
    auto* dlg = new TdlgWaypointEdit(frame, 0, placed[0]);
    dlg->SetInstance(viewer->GetInstanceFile());
    dlg->AddInstance(placed[1]);
    ModalScript script;
    script.Form("dlgWaypointEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dlg->eTag->Text().empty());
        d.Screenshot(dlg, "waypoint_properties");
        d.SelectTab(dlg->pcWaypoint, dlg->tsAdvanced);
        d.Screenshot(dlg, "waypoint_properties_advanced");
        d.SelectTab(dlg->pcWaypoint, dlg->tsComments);
        d.Paste(dlg->mComments, u"By the old well.");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    viewer->SetModified(true);
    EXPECT_NE(frame->Modified, 0);
    EXPECT_EQ(placed[0]->Tag, firstTag);
    EXPECT_EQ(placed[1]->Tag, secondTag);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(placed[static_cast<size_t>(i)]->Comment, CExoString("By the old well."));

    // The blueprint, as the palette opens it.
    dlg = new TdlgWaypointEdit(frame, 0, nullptr);
    dlg->SetResourceDirectory(frame->Module->WorkDirectory);
    dlg->LoadBlueprint(CResRef(CExoString("kr_wp_note")));
    dlg->SetInstance(viewer->GetInstanceFile());
    ModalScript blueprint;
    blueprint.Form("dlgWaypointEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcWaypoint, dlg->tsAdvanced);
        d.Screenshot(dlg, "waypoint_properties_blueprint");
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

}  // namespace
