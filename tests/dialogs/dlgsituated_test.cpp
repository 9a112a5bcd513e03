// The situated-object dialog over the running main window on the sample module: every shared
// field through the pages and back, the hit points kept in proportion, the preview's mouse rules
// on a recording camera and object, the idle handler taken over from show to close, and the
// conversation edit through a recording editor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialogs/dialoghost.h"
#include "dialogs/dlgsituated.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frmtrap.h"
#include "objects/door.h"
#include "objects/doorinstance.h"
#include "objects/placeabletemplate.h"
#include "panels/veyrapanel.h"
#include "situateddialogfixture.h"
#include "support/recordinggob.h"
#include "veyra/scene/camera.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
namespace sp = situated_preview;

// A camera whose direction through a screen point is (x / 100, -1, y / 100), recording the
// points it is asked about.
struct RecordingCamera : Camera {
    RecordingCamera() : Camera("recording") {}
    Vector ScreenToDirection(int x, int y) override {
        asked.push_back({x, y});
        return Vector(static_cast<float>(x) / 100.0f, -1.0f, static_cast<float>(y) / 100.0f);
    }
    std::vector<std::pair<int, int>> asked;
};

class SituatedWithCamera : public TdlgSituatedEdit {
public:
    using TdlgSituatedEdit::TdlgSituatedEdit;
    Camera* PreviewCamera() const override { return camera; }
    RecordingCamera* camera = nullptr;
};

class SituatedDialogInFrame : public krtest::SituatedDialogTest {
protected:
    TdlgSituatedEdit* Make(bool copyMode = false, const char* resRef = "") {
        return new TdlgSituatedEdit(frame, copyMode, CResRef(CExoString(resRef)), nullptr);
    }
};

// A door with every shared field away from its default.
void FillEveryField(TKRSituated& s) {
    s.LocName.AddString(0, CExoString("Cellar Door"), 0);
    s.Description.AddString(0, CExoString("Old and heavy."), 0);
    s.Comment = CExoString("left ajar");
    s.Tag = CExoString("KR_CELLAR");
    s.TemplateResRef = CResRef("kr_cellar");
    s.AutoRemoveKey = 1;
    s.CloseLockDC = 14;
    s.Conversation = CResRef("kr_sample_talk");
    s.Interruptable = 0;
    s.Faction = 2;
    s.Plot = 1;
    s.KeyName = CExoString("KR_CELLAR_KEY");
    s.KeyRequired = 0;  // with AutoRemoveKey the lock could not be relocked
    s.Lockable = 1;
    s.Locked = 1;
    s.OpenLockDC = 22;
    s.TrapDetectable = 0;
    s.TrapDetectDC = 17;
    s.TrapDisarmable = 1;
    s.DisarmDC = 19;
    s.TrapFlag = 1;
    s.TrapOneShot = 0;
    s.TrapType = 1;
    s.AnimationState = 1;
    s.HP = 40;
    s.CurrentHP = 30;
    s.Hardness = 7;
    s.Fort = 12;
    s.Ref = 3;
    s.Will = 4;
    for (int i = 0; i < TKRSituated::kScriptCount; ++i)
        s.Scripts[i] = CResRef(CExoString((std::string("kr_ev_") + std::to_string(i)).c_str()));
}

TEST_F(SituatedDialogInFrame, EveryFieldGoesThroughThePagesAndBack) {
    TKRDoorInstance source;
    FillEveryField(source);
    TdlgSituatedEdit* dlg = Make();
    dlg->PrepareFrames(&source);
    dlg->LoadFromObject(source);
    EXPECT_TRUE(dlg->xbTrapFlag->Checked());
    EXPECT_TRUE(dlg->gbTrap->Enabled());
    EXPECT_STREQ(dlg->GetTag().Text(), "KR_CELLAR");
    TKRDoorInstance copy;
    dlg->SaveToObject(copy);
#define KR_SAME(field) EXPECT_TRUE(copy.field == source.field) << #field
    KR_SAME(LocName);
    KR_SAME(Description);
    KR_SAME(Comment);
    KR_SAME(Tag);
    KR_SAME(TemplateResRef);
    KR_SAME(AutoRemoveKey);
    KR_SAME(CloseLockDC);
    KR_SAME(Conversation);
    KR_SAME(Interruptable);
    KR_SAME(Faction);
    KR_SAME(Plot);
    KR_SAME(KeyName);
    KR_SAME(KeyRequired);
    KR_SAME(Lockable);
    KR_SAME(Locked);
    KR_SAME(OpenLockDC);
    KR_SAME(PortraitId);
    KR_SAME(TrapDetectable);
    KR_SAME(TrapDetectDC);
    KR_SAME(TrapDisarmable);
    KR_SAME(DisarmDC);
    KR_SAME(TrapFlag);
    KR_SAME(TrapOneShot);
    KR_SAME(AnimationState);
    KR_SAME(Appearance);
    KR_SAME(HP);
    KR_SAME(Hardness);
    KR_SAME(Fort);
    KR_SAME(Ref);
    KR_SAME(Will);
#undef KR_SAME
    EXPECT_TRUE(copy.VarTable->Equals(*source.VarTable));
    for (int i = 0; i < TKRSituated::kScriptCount; ++i) EXPECT_EQ(copy.Scripts[i], source.Scripts[i]) << i;
    EXPECT_EQ(copy.CurrentHP, 30);
    EXPECT_EQ(copy.TrapType, 1);
    EXPECT_EQ(copy.Hardness, 7);
    // A trap type of no row of the trap table selects nothing and is kept as it is.
    source.TrapType = 200;
    dlg->LoadFromObject(source);
    EXPECT_EQ(dlg->TrapFrame()->SelectedTrapType(), -1);
    copy.TrapType = 200;
    dlg->SaveToObject(copy);
    EXPECT_EQ(copy.TrapType, 200);
    // The defaults: no trap, the trap page disabled.
    dlg->ResetToDefaults();
    EXPECT_FALSE(dlg->xbTrapFlag->Checked());
    EXPECT_FALSE(dlg->gbTrap->Enabled());
    dlg->Free();
}

TEST_F(SituatedDialogInFrame, CurrentHitPointsKeepTheirShareOfTheMaximum) {
    struct Case {
        int16_t maximum, current, newMaximum, saved;
    };
    const Case cases[] = {
        {10, 10, 25, 25},  // full health stays full
        {10, 4, 20, 8},    // 0.4 of the new maximum
        {10, 1, 5, 1},     // 0.5 truncates to 0 and rises to 1
        {10, 0, 20, 0},    // a ratio of 0 leaves CurrentHP alone
        {0, 5, 20, 5},     // no maximum: no ratio
    };
    TdlgSituatedEdit* dlg = Make();
    for (const Case& c : cases) {
        TKRDoorInstance door;
        door.HP = c.maximum;
        door.CurrentHP = c.current;
        dlg->LoadFromObject(door);
        dlg->fraSituatedBasic1->udHP->SetPosition(c.newMaximum);
        dlg->SaveToObject(door);
        EXPECT_EQ(door.HP, c.newMaximum) << c.maximum << "/" << c.current;
        EXPECT_EQ(door.CurrentHP, c.saved) << c.maximum << "/" << c.current << " to " << c.newMaximum;
    }
    dlg->Free();
}

TEST_F(SituatedDialogInFrame, PreviewMouseRules) {
    // The pick plane y = 0 from a camera at (0, 8, 4).
    const Vector pick = sp::PickPoint(Vector(0.0f, 8.0f, 4.0f), Vector(0.5f, -1.0f, 0.25f));
    EXPECT_NEAR(pick.x, 4.0f, 1e-5f);
    EXPECT_NEAR(pick.y, 0.0f, 1e-5f);
    EXPECT_NEAR(pick.z, 6.0f, 1e-5f);
    // Drags: mostly vertical pitches about world x, any other turns about the own up axis.
    const Quaternion identity{1.0f, 0.0f, 0.0f, 0.0f};
    struct Drag {
        float dx, dz;
        float angle;  // of the rotation in front of the identity
        Vector axis;
    };
    const Drag drags[] = {
        {0.1f, 0.5f, sp::kPitchStep, {1, 0, 0}},   {0.0f, -0.2f, -sp::kPitchStep, {1, 0, 0}},
        {0.5f, 0.1f, -sp::kTurnStep, {0, 0, 1}},   {-0.3f, 0.3f, sp::kTurnStep, {0, 0, 1}},  // equal counts as horizontal
    };
    for (const Drag& d : drags) {
        const Quaternion q = sp::DragRotation(identity, d.dx, d.dz);
        EXPECT_NEAR(q.w, std::cos(d.angle / 2), 1e-6f) << d.dx << "," << d.dz;
        EXPECT_NEAR(q.x, d.axis.x * std::sin(d.angle / 2), 1e-6f);
        EXPECT_NEAR(q.y, d.axis.y * std::sin(d.angle / 2), 1e-6f);
        EXPECT_NEAR(q.z, d.axis.z * std::sin(d.angle / 2), 1e-6f);
    }
    const Quaternion same = sp::DragRotation(identity, 0.0f, 0.0f);
    EXPECT_EQ(same.w, 1.0f);
    // The own up axis of an object lying on its side (a quarter turn about x) is world -y.
    const float h = std::sqrt(0.5f);
    const Quaternion onSide{h, h, 0.0f, 0.0f};
    const Quaternion turned = sp::DragRotation(onSide, 1.0f, 0.0f);
    const Quaternion expected = Quaternion::Multiply(
        Quaternion{std::cos(-sp::kTurnStep / 2), 0.0f, -std::sin(-sp::kTurnStep / 2), 0.0f}, onSide);
    EXPECT_NEAR(turned.w, expected.w, 1e-5f);
    EXPECT_NEAR(turned.y, expected.y, 1e-5f);
    EXPECT_NEAR(turned.z, expected.z, 1e-5f);
    // The wheel: down has no limit, up stops at 0.5.
    EXPECT_FLOAT_EQ(sp::WheelCameraY(100.0f, true), 100.3f);
    EXPECT_FLOAT_EQ(sp::WheelCameraY(0.7f, false), 0.5f);
    EXPECT_FLOAT_EQ(sp::WheelCameraY(0.5f, false), 0.5f);

    // The handlers on a recording camera and object: nothing without an object, the panel's y
    // counted from the bottom, and only the preview moved.
    auto* dlg = new SituatedWithCamera(frame, false, CResRef(), nullptr);
    RecordingCamera camera;
    camera.SetPosition(0.0f, 8.0f, 4.0f);
    dlg->camera = &camera;
    bool handled = false;
    dlg->vpAppearanceMouseDown(dlg, mbRight, 0, 10, 10);
    dlg->vpAppearanceMouseMove(dlg, 0, 20, 10);
    dlg->vpAppearanceMouseWheelUp(dlg, 0, TPoint{0, 0}, handled);
    EXPECT_TRUE(camera.asked.empty());
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 8.0f);

    auto* object = new krtest::RecordingGob("preview");
    dlg->PreviewObject = object;
    const int height = dlg->vpAppearance->Height();
    dlg->vpAppearanceMouseDown(dlg, mbLeft, 0, 10, 20);
    ASSERT_EQ(camera.asked.size(), 1u);
    EXPECT_EQ(camera.asked[0], std::make_pair(10, height - 20));
    dlg->vpAppearanceMouseMove(dlg, 0, 35, 20);  // 25 pixels right: 2 units along x
    EXPECT_NEAR(object->GetPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(object->GetPosition().z, 0.0f, 1e-4f);
    dlg->vpAppearanceMouseUp(dlg, mbLeft, 0, 35, 20);
    EXPECT_FALSE(dlg->LeftDrag);
    dlg->vpAppearanceMouseDown(dlg, mbRight, 0, 35, 20);
    dlg->vpAppearanceMouseMove(dlg, 0, 35, 10);  // mostly vertical on the plane
    const Quaternion pitched = object->GetOrientation();
    EXPECT_NEAR(pitched.w, std::cos(sp::kPitchStep / 2), 1e-5f);
    EXPECT_NEAR(std::fabs(pitched.x), std::sin(sp::kPitchStep / 2), 1e-5f);
    dlg->vpAppearanceMouseUp(dlg, mbRight, 0, 35, 10);
    for (int i = 0; i < 30; ++i) dlg->vpAppearanceMouseWheelUp(dlg, 0, TPoint{0, 0}, handled);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 0.5f);
    dlg->vpAppearanceMouseWheelDown(dlg, 0, TPoint{0, 0}, handled);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 0.8f);
    dlg->Free();  // frees the preview object
}

TEST_F(SituatedDialogInFrame, ThePreviewOwnsTheIdleHandlerFromShowToClose) {
    int openerTicks = 0;
    Application->OnIdle = [&openerTicks](plat::rtl::TObject*, bool& done) {
        ++openerTicks;
        done = true;
    };
    TdlgSituatedEdit* dlg = Make();
    bool done = true;
    ModalScript script;
    script.Form("dlgSituatedEdit", Match::Any(), [&](TForm&, Driver&) {
        EXPECT_FALSE(dlg->vpAppearance->AutoSwap);
        Application->OnIdle(nullptr, done);
        EXPECT_EQ(openerTicks, 0);
        EXPECT_FALSE(done);  // the application is active: the loop keeps calling
        // A nested window takes the handler over, then gives it back through the owner.
        Application->OnIdle = [](plat::rtl::TObject*, bool& d) { d = true; };
        static_cast<PreviewIdleOwner*>(dlg)->RestartPreviewIdle();
        done = true;
        Application->OnIdle(nullptr, done);
        EXPECT_FALSE(done);
        EXPECT_EQ(openerTicks, 0);
        Application->UserSetActive(false);
        done = false;
        dlg->PreviewIdle(done);
        EXPECT_TRUE(done);  // inactive: the loop sleeps
        Application->UserSetActive(true);
        dlg->bCancel->Click();
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    // The opener's handler is back.
    Application->OnIdle(nullptr, done);
    EXPECT_EQ(openerTicks, 1);
    dlg->Free();
    Application->OnIdle = nullptr;
}

TEST_F(SituatedDialogInFrame, TheConversationIsEditedThroughTheEditor) {
    krtest::RecordingDialogHost host;
    auto& log = host.editor;
    // A placed object (no blueprint): opened by name with the tag as speaker.
    TdlgSituatedEdit* placed = Make();
    placed->SetHost(&host);
    placed->Show();
    TKRDoorInstance door;
    FillEveryField(door);
    placed->LoadFromObject(door);
    log.shown = CExoString("kr_hollow_talk");
    placed->fraSituatedAdvanced1->cbConversation->SetText(u"kr_sample_talk");
    placed->fraSituatedAdvanced1bEditConversationClick(placed);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"OpenFile kr_sample_talk KR_CELLAR", "ShowModal"}));
    TComboBox* box = placed->fraSituatedAdvanced1->cbConversation;
    ASSERT_GE(box->Items().Count(), 3);
    EXPECT_EQ(box->Items()[0], u"<NEW CONVERSATION>");
    EXPECT_EQ(box->Text(), u"kr_hollow_talk");
    EXPECT_EQ(box->Items()[box->ItemIndex()], u"kr_hollow_talk");
    EXPECT_EQ(host.conversationRefreshes, 1);
    // Choosing the new entry makes the first free name; cancelling leaves no selection and no
    // text that would reach the object as a resref.
    log.calls.clear();
    log.opens = false;
    log.result = mrCancel;
    driver.SelectTab(placed->pcProperties, placed->tsAdvanced);
    driver.Pick(box, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"OpenFile CONVERSATION001 KR_CELLAR", "New", "ShowModal"}));
    EXPECT_EQ(box->ItemIndex(), -1);
    TKRDoorInstance saved;
    placed->SaveToObject(saved);
    EXPECT_FALSE(saved.Conversation.IsSet());
    EXPECT_EQ(host.conversationRefreshes, 1);
    placed->Free();

    // A blueprint: opened for the object with its resref and portrait.
    log.calls.clear();
    log.opens = true;
    TdlgSituatedEdit* blueprint = Make(false, "kr_chest001");
    blueprint->SetHost(&host);
    blueprint->fraSituatedAdvanced1->eTemplate->SetText(u"kr_chest001");
    blueprint->EditConversation(CExoString("kr_sample_talk"));
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].rfind("OpenFileForObject kr_sample_talk kr_chest001", 0), 0u) << log.calls[0];
    blueprint->Free();
}

// The main window's conversation editor: a name that opens nothing starts a new conversation,
// and the box takes the conversation the editor showed.
TEST_F(SituatedDialogInFrame, TheMainWindowsEditorStartsANewConversation) {
    TdlgSituatedEdit* dlg = Make();
    ASSERT_EQ(dlg->GetHost(), static_cast<DialogHost*>(frame));
    bool shown = false;
    ModalScript script;
    script.Form("TdlgConversationEditor", Match::Any(), [&](TForm& form, Driver&) {
        shown = true;
        form.SetModalResult(mrOk);
    });
    dlg->EditConversation(CExoString("CONVERSATION001"));
    EXPECT_TRUE(shown);
    TComboBox* box = dlg->fraSituatedAdvanced1->cbConversation;
    ASSERT_GE(box->Items().Count(), 1);
    EXPECT_EQ(box->Items()[0], u"<NEW CONVERSATION>");
    dlg->Free();
}

}  // namespace
