// The creature dialog's Feats, Spells and Special Abilities pages over the running main window
// on the sample module: the two-class blueprint given a feat, too many spells for its wizard and
// an innate ability, OK's spell warning told never to warn again, and the written blueprint read
// back with every entry, those the pages cannot show included; with pictures of the three pages
// (CreaturePagesUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Gives the first row whose column 0 equals the name exactly, or -1. Row 0 is never searched, so
// the callers check for a result above 0 before they use it.
int GridRow(TStringGrid* grid, const UString& name) {
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->Cells(0, row) == name) return row;
    return -1;
}

// Matches on the first subitem, not on the item's own caption, and gives nullptr when no spell has
// that name.
TListItem* SpellItem(TListView* view, const UString& name) {
    for (int i = 0; i < view->Items().Count(); ++i)
        if (view->Items()[i]->SubItems()[0] == name) return view->Items()[i];
    return nullptr;
}

class CreaturePagesInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
    }
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
};

TEST_F(CreaturePagesInFrame, TheTwoClassBlueprintGetsFeatsSpellsAndAbilities) {
    ASSERT_NE(KRTOptions, nullptr);
    // Starts from 1 so that the 0 checked after the dialog can only come from the warning's tick
    // box.
    KRTOptions->CreatureSpells = 1;
    auto* dialog = new TdlgCreatureEdit(frame, false, false, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_twoclass"), true));
    dialog->SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
    UString warning;
    ModalScript script;
    // Runs inside ShowModal below. A failed ASSERT in here leaves only this lambda, not the test.
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsFeats1);
        d.Pick(dialog->cbFeatsFilter, 1);  // combat feats
        // Looked up after the filter is picked, because the row number counts only for the grid as
        // it is then filled.
        const int cleave = GridRow(dialog->sgFeatsTable, u"Cleave");
        ASSERT_GT(cleave, 0);
        ASSERT_TRUE(d.SelectCell(dialog->sgFeatsTable, 2, cleave));
        d.Screenshot(dialog, "feats");

        d.SelectTab(dialog->pcProperties, dialog->tsSpells2);
        // The same index as Classes[1] in the saved blueprint, so the counts typed next belong to
        // that class.
        d.Click(dialog->rbClass[1]);  // the wizard
        ASSERT_TRUE(d.EditItem(SpellItem(dialog->lvSpellTable, u"Spark"), u"6"));
        ASSERT_TRUE(d.EditItem(SpellItem(dialog->lvSpellTable, u"Frostbolt"), u"1"));
        ASSERT_NE(dialog->meSummary->Lines().IndexOf(u"        6 x Spark"), -1);
        d.Screenshot(dialog, "spells");

        d.SelectTab(dialog->pcProperties, dialog->tsSpecialAbilities2);
        const int boulder = GridRow(dialog->sgSpecialAbilitiesTable, u"Boulder Toss");
        ASSERT_GT(boulder, 0);
        ASSERT_TRUE(d.EditCell(dialog->sgSpecialAbilitiesTable, 3, boulder, u"2"));
        d.Screenshot(dialog, "specialabilities");

        // Has to be queued before the click on OK, which opens the warning while the click is
        // still being handled.
        script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver& w) {
            auto& box = static_cast<TdlgWarning&>(form);
            warning = box.lWarning->Caption();
            // Ticked before Yes, since Yes answers the box and ends it.
            w.Click(box.xbNoDisplay);
            w.Click(box.bYes);
        });
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    // Fails if the spell warning never came up, which the dialog's mrOk alone would not show.
    script.VerifyAllUsed();
    delete dialog;
    frame->RestoreIdleHandler();
    EXPECT_NE(warning.find(u"Wizard"), UString::npos) << plat::rtl::ToUtf8(warning);
    EXPECT_EQ(KRTOptions->CreatureSpells, 0) << "never warn again";

    TKRCreatureTemplate saved;
    ASSERT_TRUE(saved.Load("kr_twoclass", 2027));
    EXPECT_EQ(saved.Feats, (std::vector<uint16_t>{8, 7, 40}));
    std::vector<std::pair<int, int>> abilities;
    for (const KRSpecialAbility& entry : saved.SpecialAbilities) abilities.emplace_back(entry.Spell, entry.CasterLevel);
    // Order and duplicates count: {9, 0} must survive twice, and the new entry comes last as {10,
    // 2}, with the 2 typed into the grid as its caster level.
    EXPECT_EQ(abilities, (std::vector<std::pair<int, int>>{{9, 0}, {9, 0}, {1, 5}, {0, 3}, {10, 2}}));
    ASSERT_EQ(saved.Classes[1].ClassId, 10);
    const auto& cantrips = saved.Classes[1].SpellLists[0];
    // The 6 typed for Spark plus 1 entry with meta-magic 64 make 7. The summary line counted only
    // the six.
    ASSERT_EQ(cantrips.size(), 7u) << "six Sparks and the one of an unknown meta-magic";
    EXPECT_EQ(cantrips.back()->MetaMagic, 64);
    // All seven are spell 0, so the entry with the odd meta-magic is a Spark too.
    EXPECT_EQ(std::count_if(cantrips.begin(), cantrips.end(), [](const auto& e) { return e->Spell == 0; }), 7);
    // Frostbolt's count of 1 lands in the next spell list, apart from the Sparks.
    ASSERT_EQ(saved.Classes[1].SpellLists[1].size(), 1u);
    EXPECT_EQ(saved.Classes[1].SpellLists[1][0]->Spell, 2);
    EXPECT_EQ(saved.Classes[0].SpellLists[0].size(), 1u) << "the sorcerer keeps its Spark";
}

}  // namespace
