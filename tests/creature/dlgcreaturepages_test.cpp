// The creature dialog's Feats, Spells and Special Abilities pages on the two-class blueprint of
// the sample game, driven as a designer would: ticks, the filters and the help buttons, count
// edits in the spell list with its class spell-list files, ability cells, and what OK writes.
#include <gtest/gtest.h>

#include <string>

#include "creature/dlgcreatureedit.h"
#include "creatureformfixture.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "services/helpwindow.h"
#include "services/krtdlgwarn.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Gives a talk table string in the form the controls hold, so captions can be compared directly. A
// string without text becomes an empty one instead of a null pointer.
UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

// Row 0 holds the headings, so the search starts at 1. A name that is not shown gives -1, which is
// why callers assert a row above 0 before using it.
int GridRow(TStringGrid* grid, int col, const UString& text) {
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->Cells(col, row) == text) return row;
    return -1;
}

// The caption of an item is the spell's count, so the name is looked for in the first subitem.
// Gives null when the present filter or class does not list the name.
TListItem* ItemNamed(TListView* view, const UString& name) {
    for (int i = 0; i < view->Items().Count(); ++i)
        if (view->Items()[i]->SubItems()[0] == name) return view->Items()[i];
    return nullptr;
}

// Compares a whole line, so callers must give the indent that the summary puts before a name.
bool MemoHas(TMemo* memo, const UString& line) { return memo->Lines().IndexOf(line) >= 0; }

class CreaturePagesDialog : public krtest::CreatureFormTest {
protected:
    // Same order as the base fixture needs after a dialog was shown: idle handler off, help window
    // gone, then the shared teardown.
    void TearDown() override {
        Application->OnIdle = nullptr;
        delete frmHelp;
        CreatureFormTest::TearDown();
    }
    // Makes the dialog on the two-class blueprint without showing it. The caller queues its
    // script, calls ShowModal and deletes the dialog.
    TdlgCreatureEdit* TwoClassDialog() {
        auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
        EXPECT_TRUE(dialog->CheckResRef(CResRef("kr_twoclass"), true));
        dialog->SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
        return dialog;
    }
    // Reads back what OK wrote, independently of the dialog's own state. The directory has to be
    // refreshed first so that the resource manager sees the file as it now stands in WORKTEMP.
    std::unique_ptr<TKRCreatureTemplate> Saved() {
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        auto blueprint = std::make_unique<TKRCreatureTemplate>();
        EXPECT_TRUE(blueprint->Load("kr_twoclass", 2027));
        return blueprint;
    }
};

TEST_F(CreaturePagesDialog, FeatsAreTickedFilteredAndExplained) {
    TdlgCreatureEdit* dialog = TwoClassDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsFeats1);
        EXPECT_EQ(dialog->tsFeats1->Caption(), Tlk(326));
        EXPECT_EQ(dialog->cbFeatsFilter->Tag(), -1);
        EXPECT_EQ(dialog->bFeatsHelp->Caption(), u"?");
        EXPECT_EQ(dialog->sgFeatsTable->Cells(2, 0), Tlk(67081));
        ASSERT_EQ(dialog->cbFeatsFilter->Items().Count(), 7);
        EXPECT_EQ(dialog->cbFeatsFilter->Items()[0], Tlk(57926));
        const int power = GridRow(dialog->sgFeatsTable, 0, u"Power Attack");
        ASSERT_GT(power, 0);
        EXPECT_EQ(dialog->sgFeatsTable->Cells(2, power), u"1") << "loaded from the blueprint";
        EXPECT_TRUE(MemoHas(dialog->meFeatsSummary, u"     Power Attack"));
        // Meta-magic feats only.
        d.Pick(dialog->cbFeatsFilter, 5);
        // One heading row, six feats and the blank row at the bottom.
        EXPECT_EQ(dialog->sgFeatsTable->RowCount(), 1 + 6 + 1);
        EXPECT_EQ(dialog->sgFeatsTable->Cells(0, 1), u"Empower Spell");
        d.Pick(dialog->cbFeatsFilter, 3);  // general feats
        const int toughness = GridRow(dialog->sgFeatsTable, 0, u"Toughness");
        ASSERT_GT(toughness, 0);
        // Selecting a cell in column 2 is the same as clicking its box, so this one step gives the
        // feat and must show in the summary at once.
        ASSERT_TRUE(d.SelectCell(dialog->sgFeatsTable, 2, toughness));
        EXPECT_TRUE(MemoHas(dialog->meFeatsSummary, u"     Toughness"));
        EXPECT_TRUE(MemoHas(dialog->meFeatsSummary, Tlk(57929)));
        // The name column only points the help at the feat.
        d.Pick(dialog->cbFeatsFilter, 1);  // combat feats
        const int cleave = GridRow(dialog->sgFeatsTable, 0, u"Cleave");
        ASSERT_TRUE(d.SelectCell(dialog->sgFeatsTable, 0, cleave));
        EXPECT_FALSE(MemoHas(dialog->meFeatsSummary, u"     Cleave"));
        // The help follows the row selected last, so it opens on Cleave although the feat was not
        // taken.
        d.Click(dialog->bFeatsHelp);
        ASSERT_NE(frmHelp, nullptr);
        EXPECT_TRUE(frmHelp->Visible());
        EXPECT_EQ(frmHelp->GetHelpStrRef(), 90178);
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
    auto saved = Saved();
    // Power Attack (7) was loaded and Toughness (6) was added, and P comes before T. Feat 40 is
    // not in the table, so it can only be here if the dialog carried it over from the blueprint.
    EXPECT_EQ(saved->Feats, (std::vector<uint16_t>{7, 6, 40})) << "ticked in name order, then the unshown one";
}

// After a click on a Has Feat box the arrows only move; Space on a row gives or takes its feat.
TEST_F(CreaturePagesDialog, FeatsTurnBySpaceAndNotByTheArrows) {
    TdlgCreatureEdit* dialog = TwoClassDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsFeats1);
        TStringGrid* grid = dialog->sgFeatsTable;
        // Two rows are taken off for the heading and the blank row. More than three feats must
        // remain, so that three steps down from row 1 end on row 4 and still on a feat.
        ASSERT_GT(grid->RowCount() - 2, 3);  // the feats, and a blank row below them
        const UString loaded = dialog->meFeatsSummary->Text();
        ASSERT_TRUE(d.SelectCell(grid, 2, 1));
        const UString clicked = dialog->meFeatsSummary->Text();
        // Only a difference is asked for, so the check holds whether the first feat was held
        // before the click or not.
        EXPECT_NE(clicked, loaded) << "the click on the box gave or took no feat";
        for (int step = 0; step < 3; ++step) d.Key(grid, VK_DOWN);
        EXPECT_EQ(grid->Row(), 4);
        EXPECT_EQ(dialog->meFeatsSummary->Text(), clicked) << "the arrows gave or took feats";
        // The state before the key is noted because the blueprint may or may not hold this feat.
        // Space has to turn it either way.
        const bool had = MemoHas(dialog->meFeatsSummary, u"     " + grid->Cells(0, 4));
        d.Key(grid, VK_SPACE);
        EXPECT_NE(MemoHas(dialog->meFeatsSummary, u"     " + grid->Cells(0, 4)), had) << "Space did not turn the feat";
        // The second press must bring back the whole summary text, which also shows that no other
        // feat was touched on the way.
        d.Key(grid, VK_SPACE);
        EXPECT_EQ(dialog->meFeatsSummary->Text(), clicked) << "Space twice";
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
}

TEST_F(CreaturePagesDialog, SpellCountsAreEditedSortedSavedAndLoaded) {
    TdlgCreatureEdit* dialog = TwoClassDialog();
    // One path serves the save and both loads, so the sorcerer is later offered exactly the file
    // that the wizard wrote.
    const std::string file = work + "/wizard.ini";
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsSpells2);
        EXPECT_EQ(dialog->rbClass[0]->Caption(), u"Sorcerer");
        EXPECT_EQ(dialog->rbClass[1]->Caption(), u"Wizard");
        EXPECT_EQ(dialog->rbClass[2]->Caption(), Tlk(7562));
        EXPECT_FALSE(dialog->rbClass[2]->Enabled());
        // The sorcerer's own rules.
        EXPECT_FALSE(dialog->cbMetamagic->Enabled());
        EXPECT_EQ(dialog->lvSpellTable->Column(0)->Caption(), Tlk(66744));
        EXPECT_EQ(dialog->cbSpellLevels->ItemIndex(), 10);
        TListItem* spark = ItemNamed(dialog->lvSpellTable, u"Spark");
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->Caption(), u"1");
        // The sorcerer's count is cut down to 1: the 4 is accepted as an edit, but the cell reads
        // 1 afterwards.
        ASSERT_TRUE(d.EditItem(spark, u"4"));
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Spark")->Caption(), u"1") << "one of each at most";
        // Escape belongs to the count edit while the list has the focus.
        d.Focus(dialog->lvSpellTable);
        // The Cancel button gives up its Escape key while the list has the focus. If it kept the
        // key, Escape in a count edit would close the dialog and lose the changes. The first
        // Escape below ends the edit, the second arrives with no edit open, and neither may set a
        // modal result.
        EXPECT_FALSE(dialog->bCancel->Cancel());
        ASSERT_TRUE(d.SelectItem(ItemNamed(dialog->lvSpellTable, u"Spark")));
        d.Key(dialog->lvSpellTable, VK_F2);
        d.Key(dialog->lvSpellTable, VK_ESCAPE);
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        d.Key(dialog->lvSpellTable, VK_ESCAPE);
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "nor after the edit while the list has the focus";
        d.Focus(dialog->cbSpellLevels);
        EXPECT_TRUE(dialog->bCancel->Cancel());

        d.Click(dialog->rbClass[1]);
        EXPECT_TRUE(dialog->cbMetamagic->Enabled());
        EXPECT_EQ(dialog->lvSpellTable->Column(0)->Caption(), Tlk(67078));
        // The text is read as a number and written back, so 03 shows as 3. Text that is no number,
        // such as the x below, counts as 0.
        ASSERT_TRUE(d.EditItem(ItemNamed(dialog->lvSpellTable, u"Spark"), u"03"));
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Spark")->Caption(), u"3");
        ASSERT_TRUE(d.EditItem(ItemNamed(dialog->lvSpellTable, u"Wardlight"), u"x"));
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Wardlight")->Caption(), u"0");
        EXPECT_TRUE(MemoHas(dialog->meSummary, u"Wizard"));
        EXPECT_TRUE(MemoHas(dialog->meSummary, u"        3 x Spark"));
        EXPECT_TRUE(MemoHas(dialog->meSummary, u"----------------------------------------------------------"));
        // Sorted by spell level, and filtered to one level.
        d.ClickColumn(dialog->lvSpellTable, 2);
        EXPECT_EQ(dialog->lvSpellTable->Items()[0]->SubItems()[0], u"Spark");
        EXPECT_EQ(dialog->lvSpellTable->Items()[dialog->lvSpellTable->Items().Count() - 1]->SubItems()[1], u"3");
        d.Pick(dialog->cbSpellLevels, 1);
        EXPECT_EQ(dialog->lvSpellTable->Items().Count(), 2);
        // Entry 10 is the one the page opened with and lists several levels together. It is picked
        // again so that the lookups by name below do not depend on the filter.
        d.Pick(dialog->cbSpellLevels, 10);

        // Saved, cleared and loaded back.
        script.File(Match::Any(), file);
        d.Click(dialog->bSaveSpellSet);
        // After the clear the count is 0 and the class is gone from the summary, so the 3 found
        // after loading can only have come from the file.
        d.Click(dialog->bClearSpellList);
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Spark")->Caption(), u"0");
        EXPECT_FALSE(MemoHas(dialog->meSummary, u"Wizard"));
        script.File(Match::Any(), file);
        d.Click(dialog->bLoadSpellSet);
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Spark")->Caption(), u"3");
        // The sorcerer finds no spells of its own in the wizard's file.
        d.Click(dialog->rbClass[0]);
        script.File(Match::Any(), file);
        // Loading the file as a sorcerer brings up a message, and the count keeps its earlier 1
        // instead of taking the wizard's 3.
        script.Box(Match::Exact(Tlk(3749)), Match::Exact(Tlk(63840)), IDOK);
        d.Click(dialog->bLoadSpellSet);
        EXPECT_EQ(ItemNamed(dialog->lvSpellTable, u"Spark")->Caption(), u"1");
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    // Fails the test if a queued prompt or message never appeared, which the checks inside the
    // handler could not notice.
    script.VerifyAllUsed();
    delete dialog;
    auto saved = Saved();
    // The list showed a count of 3, yet four entries are saved. The fourth carries MetaMagic 64
    // and is not part of the count, so neither the edits nor the clear and load may drop it.
    const auto& wizardLevel0 = saved->Classes[1].SpellLists[0];
    ASSERT_EQ(wizardLevel0.size(), 4u) << "three Sparks and the kept one";
    EXPECT_EQ(wizardLevel0[3]->MetaMagic, 64);
    EXPECT_EQ(saved->Classes[0].SpellLists[0].size(), 1u);
}

TEST_F(CreaturePagesDialog, SpecialAbilityCellsAndTheUnofferedAbility) {
    TdlgCreatureEdit* dialog = TwoClassDialog();
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsSpecialAbilities2);
        TStringGrid* grid = dialog->sgSpecialAbilitiesTable;
        EXPECT_EQ(grid->Cells(3, 0), Tlk(67080));
        const int spark = GridRow(grid, 0, u"Spark"), boulder = GridRow(grid, 0, u"Boulder Toss"),
                  quickstep = GridRow(grid, 0, u"Quickstep");
        ASSERT_GT(spark, 0);
        EXPECT_EQ(grid->Cells(2, spark), u"3");
        EXPECT_EQ(grid->Cells(3, spark), u"1");
        // The grid refuses the selection itself, so no editor can open on a caster level that has
        // no meaning here.
        EXPECT_FALSE(d.SelectCell(grid, 2, boulder)) << "no caster level for this kind";
        ASSERT_TRUE(d.EditCell(grid, 3, boulder, u"2"));
        // The level is entered as 20 but reads 15 once the row is left. The use count was not
        // edited in this step and must still read 1, as an ability needs at least one use to be
        // saved.
        ASSERT_TRUE(d.EditCell(grid, 2, quickstep, u"20"));
        ASSERT_TRUE(d.SelectCell(grid, 3, spark));  // leaving the row commits it
        EXPECT_EQ(grid->Cells(2, quickstep), u"15");
        EXPECT_EQ(grid->Cells(3, quickstep), u"1");
        EXPECT_TRUE(MemoHas(dialog->meSpecialAbilitiesSummary, u"     2 x Boulder Toss"));
        d.Pick(dialog->cbSpecialAbilitiesFilter, 2);
        EXPECT_EQ(grid->RowCount(), 3);
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
    auto saved = Saved();
    std::vector<std::pair<int, int>> entries;
    // Each use is saved as an entry of its own. Boulder Toss with a count of 2 gives {9, 0} twice,
    // with 0 for its missing caster level, Quickstep gives {6, 15} and Spark {0, 3}. The pairs {1,
    // 5} and {10, 2} belong to abilities that this test does not touch.
    for (const KRSpecialAbility& entry : saved->SpecialAbilities) entries.emplace_back(entry.Spell, entry.CasterLevel);
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{9, 0}, {9, 0}, {1, 5}, {6, 15}, {0, 3}, {10, 2}}));
}

TEST_F(CreaturePagesDialog, OkWarnsAboutTooManySpellsUntilToldNeverAgain) {
    TdlgCreatureEdit* dialog = TwoClassDialog();
    ModalScript script;
    std::vector<UString> warnings;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsSpells2);
        d.Click(dialog->rbClass[1]);
        ASSERT_TRUE(d.EditItem(ItemNamed(dialog->lvSpellTable, u"Spark"), u"9"));
        // Queued inside the running dialog, just before the OK that raises the warning. The text
        // is only copied here and compared after the dialog has closed.
        script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver& w) {
            auto& warning = static_cast<TdlgWarning&>(form);
            warnings.push_back(warning.lWarning->Caption());
            w.Click(warning.bNo);
        });
        d.Click(dialog->bOK);
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "No keeps the dialog open";
        // The second warning is answered with the box ticked and then Yes, which lets OK finish.
        // This handler stores no text, so a single entry in warnings is what the end of the test
        // expects.
        script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver& w) {
            auto& warning = static_cast<TdlgWarning&>(form);
            w.Click(warning.xbNoDisplay);
            w.Click(warning.bYes);
        });
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    script.VerifyAllUsed();
    delete dialog;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], plat::rtl::ToUString(FormatTlkString(67095, GetTlkString(90070), 4, 0, 9).Text()));
    // The nine entered Sparks and the one entry outside the count make ten. The warning speaks of
    // 9, so that extra entry is not included in its number.
    EXPECT_EQ(Saved()->Classes[1].SpellLists[0].size(), 10u);
}

}  // namespace
