// The creature dialog's Statistics page from the keyboard: Tab reaches every box the designer
// enters and passes by the totals and bonuses the dialog works out.
#include <gtest/gtest.h>

#include <set>

#include "creature/dlgcreatureedit.h"
#include "creatureformfixture.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "services/helpwindow.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class CreatureStatisticsKeys : public krtest::CreatureFormTest {
protected:
    // The idle handler goes first and the help window next, before the base fixture takes down the
    // rest. A test that never opened help deletes a null pointer, which does nothing.
    void TearDown() override {
        Application->OnIdle = nullptr;
        delete frmHelp;
        CreatureFormTest::TearDown();
    }
};

TEST_F(CreatureStatisticsKeys, TabPassesByTheWorkedOutTotals) {
    auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_twoclass"), true));
    dialog->SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsStatistics);
        // Holds the boxes as base pointers, so they can be looked up by identity in the set of
        // boxes Tab has reached.
        std::set<TWinControl*> derived;
        for (int i = 0; i < TCreatureForm::kAbilityCount; ++i)
            derived.insert({dialog->eRacialMod[i], dialog->eAbilityTotal[i], dialog->eAbilityBonus[i]});
        for (int s = 0; s < TCreatureForm::kSaveCount; ++s)
            derived.insert({dialog->eSaveBase[s], dialog->eSaveModifier[s], dialog->eSaveTotal[s]});
        derived.insert({dialog->eACBase, dialog->eACBonus, dialog->eACSize, dialog->eACTotal, dialog->eHPBonus,
                        dialog->eHPTotal});
        // Round the page's boxes from the first score.
        d.Focus(dialog->eAbility[0]);
        std::set<TWinControl*> reached;
        // The round ends when a box comes up for the second time, because insert then reports
        // false. The limit of 60 stops a Tab order that never closes, and a null active control
        // ends it as well.
        for (int i = 0; i < 60 && dialog->ActiveControl(); ++i) {
            TWinControl* at = dialog->ActiveControl();
            if (!reached.insert(at).second) break;
            d.Key(at, VK_TAB);
        }
        for (TWinControl* box : derived) EXPECT_EQ(reached.count(box), 0u) << box->Name() << " is a Tab stop";
        // One box from each of four groups must turn up. Without this check the test would also
        // pass if Tab never left the first score, since no worked out box would be reached then
        // either.
        for (TWinControl* box : {static_cast<TWinControl*>(dialog->eAbility[5]), static_cast<TWinControl*>(dialog->eNaturalAC),
                                 static_cast<TWinControl*>(dialog->eSaveBonus[0]), static_cast<TWinControl*>(dialog->eHitPoints)})
            EXPECT_EQ(reached.count(box), 1u) << box->Name() << " is not reached";
        d.Click(dialog->bCancel);
    });
    dialog->ShowModal();
    dialog->Free();
}

}  // namespace
