// The multi-object editor over the running main window on three doors and two placeables: OK
// without a change changes nothing, a changed field reaches every object and nothing else does,
// grey lock boxes stay out, and a placeable switches the event rows and the caption.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialogs/dlgmultiedit.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituatedlock.h"
#include "dialogs/frasituatedscripts.h"
#include "objects/doorinstance.h"
#include "objects/placeableinstance.h"
#include "services/windowtitle.h"
#include "situateddialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Row = TfraSituatedScripts::Row;

// Supplies objects that differ in nearly every field, so that the editor has no common value to
// show and an unwanted write to any door can be noticed.
class MultiEditorInFrame : public krtest::SituatedDialogTest {
protected:
    void SetUp() override {
        SituatedDialogTest::SetUp();
        // A fatal failure in the base SetUp returns only from there. Without this check the code
        // below would go on with a main window that may not be open.
        if (HasFatalFailure()) return;
        for (int i = 0; i < 3; ++i) {
            TKRDoorInstance& d = doors[i];
            const std::string n = std::to_string(i);
            d.LocName.AddString(0, CExoString(("Door " + n).c_str()), 0);
            d.Description.AddString(0, CExoString(("Described " + n).c_str()), 0);
            d.Comment = CExoString(("comment " + n).c_str());
            d.Tag = CExoString(("KR_DOOR_" + n).c_str());
            d.OpenLockDC = static_cast<uint8_t>(10 + i);
            // Only door 0 is locked and lockable. The mixed values 1, 0, 0 are what turn both lock
            // boxes grey.
            d.Locked = i == 0 ? 1 : 0;
            d.Lockable = i == 0 ? 1 : 0;
            d.HP = static_cast<int16_t>(20 + i);
            d.Scripts[0] = CResRef(CExoString(("kr_close_" + n).c_str()));
            // This script belongs to doors alone; the last test checks that it survives while the
            // editor shows the placeables' events.
            d.OnFailToOpen = CResRef(CExoString(("kr_fail_" + n).c_str()));
        }
        for (int i = 0; i < 2; ++i) {
            TKRPlaceableInstance& p = placeables[i];
            p.Tag = CExoString(("KR_BOX_" + std::to_string(i)).c_str());
            p.Locked = 0;
            p.Lockable = 1;
            p.OnUsed = CResRef(CExoString(("kr_used_" + std::to_string(i)).c_str()));
        }
    }
    // The editor on the objects, OK pressed after `edit`.
    int RunEditor(bool withPlaceables, const std::function<void(TdlgSituatedMultiEditor&, Driver&)>& edit) {
        // Owned by the main window, but freed below as soon as the result is read, so no editor is
        // left over for the next run in the same test.
        auto* dlg = new TdlgSituatedMultiEditor(frame);
        // The editor gets pointers and writes to the fixture's own objects on OK, so these must
        // outlive the dialog.
        for (TKRDoorInstance& d : doors) dlg->AddObject(&d);
        if (withPlaceables)
            for (TKRPlaceableInstance& p : placeables) dlg->AddObject(&p);
        ModalScript script;
        // Runs inside ShowModal: first the caller's changes, then OK. References captured here
        // stay valid because RunEditor has not returned yet.
        script.Form("dlgSituatedMultiEditor", Match::Any(), [&](TForm&, Driver& d) {
            edit(*dlg, d);
            d.Click(dlg->bOK);
        });
        const int result = dlg->ShowModal();
        dlg->Free();
        return result;
    }
    // The cast picks the comparison declared for the common base class. OnFailToOpen is compared
    // besides, so that the door's own event counts too.
    bool Unchanged(const TKRDoorInstance& door, const TKRDoorInstance& before) {
        return static_cast<const TKRSituated&>(door).Compare(before) && door.OnFailToOpen == before.OnFailToOpen;
    }

    TKRDoorInstance doors[3];
    TKRPlaceableInstance placeables[2];
};

TEST_F(MultiEditorInFrame, OkWithoutChangesChangesNothing) {
    TKRDoorInstance before[3];
    for (int i = 0; i < 3; ++i) {
        before[i].CopyFrom(doors[i]);
        // Copied separately, so the extra comparison in Unchanged has the right value whether or
        // not CopyFrom takes this field along.
        before[i].OnFailToOpen = doors[i].OnFailToOpen;
    }
    // The boxes of differing fields stand blank here. If OK wrote them as they look, three tags
    // and three comments would be wiped.
    EXPECT_EQ(RunEditor(false, [](TdlgSituatedMultiEditor&, Driver&) {}), mrOk);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Unchanged(doors[i], before[i])) << i;
}

TEST_F(MultiEditorInFrame, OnlyTheChangedFieldsReachEveryObject) {
    TKRDoorInstance before[3];
    for (int i = 0; i < 3; ++i) before[i].CopyFrom(doors[i]);
    EXPECT_EQ(RunEditor(false,
                        [](TdlgSituatedMultiEditor& dlg, Driver& d) {
                            // With doors alone the caption is built by WindowTitle from string
                            // 7302; the last test sees another string as soon as placeables are
                            // added.
                            EXPECT_EQ(dlg.Caption(), WindowTitle(krtest::ModuleFrameTest::Tlk(7302)));
                            EXPECT_EQ(dlg.fraSituatedBasic1->eTag->Text(), u"");  // the tags differ
                            // Typing goes through the driver, so the box is marked as changed the
                            // way a user's input does it.
                            d.Type(dlg.fraSituatedBasic1->eTag, u"KR_DOORS");
                            // Lockable is grey: a click to checked locks every object's lock;
                            // Locked is left grey.
                            TfraSituatedLock* lock = dlg.fraSituatedLock1;
                            // Grey means that the doors disagree. If OK took grey for unchecked,
                            // door 0 would lose its lock.
                            EXPECT_EQ(lock->xbLocked->State(), cbGrayed);
                            EXPECT_EQ(lock->xbLockable->State(), cbGrayed);
                            // The page is brought up before its box is clicked. The loop then
                            // clicks until the box is checked, so it does not matter which state
                            // follows grey.
                            d.SelectTab(dlg.pcMain, dlg.tsLock);
                            while (lock->xbLockable->State() != cbChecked) d.Click(lock->xbLockable);
                        }),
              mrOk);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(doors[i].Tag.Text(), "KR_DOORS") << i;
        EXPECT_EQ(doors[i].Lockable, 1) << i;
        // Compared with each door's own old value: 1, 0 and 0 must still stand, although the
        // Lockable box beside it was written to all three.
        EXPECT_EQ(doors[i].Locked, before[i].Locked) << i;
        EXPECT_EQ(doors[i].LocName, before[i].LocName) << i;
        EXPECT_EQ(doors[i].OpenLockDC, before[i].OpenLockDC) << i;
        EXPECT_EQ(doors[i].HP, before[i].HP) << i;
        EXPECT_EQ(doors[i].Comment, before[i].Comment) << i;
        EXPECT_EQ(doors[i].Scripts[0], before[i].Scripts[0]) << i;
    }
}

TEST_F(MultiEditorInFrame, APlaceableSwitchesTheEventRowsAndTheCaption) {
    // Adding placeables makes the selection mixed: five objects, of which only two have an OnUsed
    // event.
    EXPECT_EQ(RunEditor(true,
                        [](TdlgSituatedMultiEditor& dlg, Driver&) {
                            EXPECT_EQ(dlg.Caption(), krtest::ModuleFrameTest::Tlk(7691));
                            // Kind 1 is the same value the placeable dialog gives its script page,
                            // so the rows are now those of a placeable.
                            EXPECT_EQ(dlg.fraSituatedScripts1->ObjectKind(), 1);
                            dlg.fraSituatedScripts1->Box(Row::kOnUsed)->SetText(u"kr_used_all");
                            // The text was set from code, so the change handler is called by hand.
                            // The box goes along as sender, which tells the handler which row
                            // changed.
                            dlg.fraSituatedScripts1->cbOnEventChange(dlg.fraSituatedScripts1->Box(Row::kOnUsed));
                        }),
              mrOk);
    for (TKRPlaceableInstance& p : placeables) EXPECT_EQ(p.OnUsed, CResRef("kr_used_all"));
    // The doors' event has no part in this edit, so each door must keep its own script: neither
    // blanked nor replaced by the text typed for OnUsed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doors[i].OnFailToOpen, CResRef(CExoString(("kr_fail_" + std::to_string(i)).c_str()))) << i;
}

}  // namespace
