// The Feats, Spells and Special Abilities pages of the creature dialog's form model, on the
// sample game and on small rule tables in the override folder: list building and filters, ticks
// and counts, the commit rules, summaries, class spell-list files, and the entries the pages
// cannot show surviving a load and a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creatureformfixture.h"
#include "dialogs/propertyset.h"
#include "plat/sys/codepage.h"
#include "services/tlkstrings.h"

namespace {

using krtest::CreatureFormTest;

// Text() may be null, and a std::string cannot be built from a null pointer, so null reads as the
// empty string.
std::string ExoText(const CExoString& text) { return text.Text() ? text.Text() : ""; }

std::vector<std::string> Texts(const std::vector<CExoString>& lines) {
    std::vector<std::string> out;
    for (const CExoString& line : lines) out.push_back(ExoText(line));
    return out;
}

// These are class table rows, as BuildClassSpellList and ClassRow use them. The class lists of the
// form hold the row plus one, which is why the tests select kWizard + 1 there.
constexpr int32_t kSorcerer = 9, kWizard = 10, kCleric = 2;

// Searches the whole list of the slot, whatever level filter is set. The page keeps ownership of
// the result, so look the spell up again after the slot's list is rebuilt. Null means the class
// does not have the spell.
TKRSpellStructDef* SpellNamed(TCreatureSpellPage& page, int slot, const char* name) {
    for (auto& spell : page.ClassSpells[slot])
        if (ExoText(spell->Name) == name) return spell.get();
    return nullptr;
}

// Gives the grid row as SelectCell takes it, counted from 1 because row 0 is the heading. RowList
// and Cells count from 0, hence the "row - 1" where they are indexed. A feat that the current
// filter hides gives -1.
int RowOf(const TCreatureFeatPage& page, uint16_t id) {
    for (size_t row = 0; row < page.RowList.size(); ++row)
        if (page.RowList[row]->FeatId == id) return static_cast<int>(row) + 1;
    return -1;
}

// Gives an index from 0 into the listed items, not a grid row as RowOf does. Only what the last
// FillSpellList put there is found, so fill the list before asking.
int ItemNamed(const TCreatureSpellPage& page, const char* name) {
    for (size_t i = 0; i < page.Items.size(); ++i)
        if (ExoText(page.Items[i].Name) == name) return static_cast<int>(i);
    return -1;
}

// --- feats --------------------------------------------------------------------------------------

TEST_F(CreatureFormTest, FeatFilterListsByNameAndKeepsTheOrderPerCategory) {
    auto form = NewForm(false, false);
    TCreatureFeatPage& feats = form->FeatPage;
    ASSERT_EQ(feats.FilterItems.size(), 7u);
    // All first, then the categories by caption StrRef.
    const std::vector<int32_t> categories = {0, 2, 5, 1, 3, 4, 6};
    // Object is the category number, and the position in the list is something else: position 5
    // holds category 4.
    for (size_t i = 0; i < categories.size(); ++i) EXPECT_EQ(feats.FilterItems[i].Object, categories[i]) << i;
    EXPECT_EQ(ExoText(feats.FilterItems[1].Text), ExoText(GetTlkString(57927)));
    ASSERT_GE(feats.ListedCount(), 20);
    // Compares each row with the one before it. Equal names are allowed, and the comparison is the
    // ANSI one, which need not agree with byte order.
    for (int row = 1; row < feats.ListedCount(); ++row)
        EXPECT_LE(plat::sys::AnsiCompareStr(ExoText(feats.RowList[row - 1]->Name), ExoText(feats.RowList[row]->Name)), 0);
    // A copy of the unfiltered order, since the fill below replaces RowList. Picking category 4
    // out of it gives the expected rows in the order they must keep.
    const std::vector<TKRFeatStructDef*> all = feats.RowList;
    EXPECT_EQ(feats.Cells.size(), all.size() + 1) << "one blank row after the feats";
    EXPECT_EQ(ExoText(feats.Cells[0][2]), "0");

    // FilterIndex is a position in FilterItems and takes effect only with the fill that follows.
    // Position 5 stands for category 4, the value compared below.
    feats.FilterIndex = 5;  // meta-magic
    feats.FillFeatTable();
    std::vector<TKRFeatStructDef*> expected;
    for (TKRFeatStructDef* feat : all)
        if (feat->Category == 4) expected.push_back(feat);
    EXPECT_EQ(feats.RowList, expected);
    ASSERT_EQ(feats.RowList.size(), 6u);
    EXPECT_EQ(ExoText(feats.Cells[0][1]), ExoText(GetTlkString(57931)));
}

TEST_F(CreatureFormTest, FeatTicksSummaryAndHelpContext) {
    auto form = NewForm(false, false);
    TCreatureFeatPage& feats = form->FeatPage;
    EXPECT_TRUE(feats.Summary.empty());
    // Feat 6 is Toughness and feat 8 is Cleave. No filter is set, so both have a row.
    const int toughness = RowOf(feats, 6), cleave = RowOf(feats, 8);
    ASSERT_GT(toughness, 0);
    // The first columns only move the help context.
    EXPECT_TRUE(feats.SelectCell(0, toughness));
    // SelectCell returned true although nothing was ticked: the result says that the cell may be
    // selected, not that the feat changed. Only column 2 toggles the tick.
    EXPECT_FALSE(feats.IsFeatSelected(6));
    EXPECT_EQ(feats.HelpContext, 90176);
    EXPECT_TRUE(feats.SelectCell(1, cleave));
    EXPECT_EQ(feats.HelpContext, 90178);
    EXPECT_FALSE(feats.SelectCell(2, 0));
    EXPECT_FALSE(feats.SelectCell(2, feats.ListedCount() + 1)) << "the blank row";

    EXPECT_TRUE(feats.SelectCell(2, toughness));
    EXPECT_TRUE(feats.SelectCell(2, cleave));
    // Headings only for categories with ticks, Combat (57927) before General (57929).
    const std::vector<std::string> two = {ExoText(GetTlkString(57927)), "     Cleave", ExoText(GetTlkString(57929)),
                                          "     Toughness"};
    // Toughness was ticked first, yet Cleave comes first: the summary follows the order of the
    // categories, not the order of the clicks.
    EXPECT_EQ(Texts(feats.Summary), two);
    EXPECT_EQ(ExoText(feats.Cells[static_cast<size_t>(toughness - 1)][2]), "0") << "rewritten at the next fill";
    EXPECT_TRUE(feats.SelectCell(2, toughness));
    EXPECT_FALSE(feats.IsFeatSelected(6));
    // Toughness was the only tick under General, so its heading goes with it and the first two
    // lines are left.
    EXPECT_EQ(Texts(feats.Summary), std::vector<std::string>(two.begin(), two.begin() + 2));
    EXPECT_TRUE(feats.SelectCell(2, cleave));
    EXPECT_TRUE(feats.Summary.empty());
}

// Counts is indexed by METAMAGIC row, so Counts[1] belongs to Empower and Counts[2] to Extend.
// Unticking the feat a row requires must clear that one index in all three class slots.
TEST_F(CreatureFormTest, UntickingAMetamagicFeatZeroesItsCountsInEveryClass) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    const int32_t classes[3] = {kSorcerer, kWizard, kCleric};
    for (int slot = 0; slot < 3; ++slot) spells.BuildClassSpellList(slot, classes[slot]);
    form->FeatPage.SelectFeat(0);  // Empower Spell, METAMAGIC row 1
    form->FeatPage.SelectFeat(1);  // Extend Spell, row 2
    form->FeatPage.FillFeatTable();
    // The counts are written straight into the definitions, past the commit rules, so even the
    // sorcerer's spells hold meta-magic counts that the page would not let a user enter.
    for (auto& list : spells.ClassSpells)
        for (auto& spell : list) {
            spell->Counts[1] = 2;
            spell->Counts[2] = 3;
        }
    // SelectFeat ticked Empower above and a cell of column 2 toggles, so this click is the untick
    // that has to clear the counts.
    ASSERT_TRUE(form->FeatPage.SelectCell(2, RowOf(form->FeatPage, 0)));
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_FALSE(spells.ClassSpells[slot].empty()) << slot;
        for (auto& spell : spells.ClassSpells[slot]) {
            EXPECT_EQ(spell->Counts[1], 0) << slot;
            EXPECT_EQ(spell->Counts[2], 3) << "another meta-magic keeps its counts";
        }
    }
    ASSERT_TRUE(form->FeatPage.SelectCell(2, RowOf(form->FeatPage, 0)));
    EXPECT_EQ(spells.ClassSpells[0][0]->Counts[1], 0) << "ticking again restores nothing";
    // Extend is the feat of row 2 only.
    spells.ClassSpells[2][0]->Counts[1] = 5;
    // Extend is still ticked from the start of the test, so one click unticks it. The 5 just put
    // in Counts[1] shows that the neighbouring row is left alone.
    ASSERT_TRUE(form->FeatPage.SelectCell(2, RowOf(form->FeatPage, 1)));
    EXPECT_EQ(spells.ClassSpells[2][0]->Counts[2], 0);
    EXPECT_EQ(spells.ClassSpells[2][0]->Counts[1], 5);
    // Unticking a feat of another category changes no count.
    ASSERT_TRUE(form->FeatPage.SelectCell(2, RowOf(form->FeatPage, 7)));
    // The first click ticked feat 7 and this one unticks it. Only an untick could clear counts, so
    // both clicks are needed for the check to mean anything.
    ASSERT_TRUE(form->FeatPage.SelectCell(2, RowOf(form->FeatPage, 7)));
    EXPECT_EQ(spells.ClassSpells[2][0]->Counts[1], 5);
}

TEST_F(CreatureFormTest, FeatsThePageCannotShowSurviveLoadAndSave) {
    auto twoClass = Blueprint("kr_twoclass");  // 40 has no definition, 7 is Power Attack
    // Feat 7 can be shown, 40 and 900 cannot, and 7 and 40 are doubled to see what a save makes of
    // repeats.
    twoClass->Feats = {40, 7, 7, 900, 40};
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    EXPECT_TRUE(form->FeatPage.IsFeatSelected(7));
    EXPECT_FALSE(form->FeatPage.IsFeatSelected(40));
    EXPECT_TRUE(form->FeatPage.HasFeat(40)) << "the hit-point rule sees the kept feat";
    TKRCreatureTemplate saved;
    form->SaveObject(saved);
    // The ticked feats are stored first, then the kept ones, each number once: 40, 7, 7, 900, 40
    // becomes 7, 40, 900.
    EXPECT_EQ(saved.Feats, (std::vector<uint16_t>{7, 40, 900}));
}

// --- spells -------------------------------------------------------------------------------------

TEST_F(CreatureFormTest, TheOneSpellClassHasItsOwnRules) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kSorcerer);
    spells.BuildClassSpellList(1, kWizard);
    // With Extend ticked the meta-magic list has a second entry, so index 1 below is a real choice
    // that the sorcerer has to ignore.
    form->FeatPage.SelectFeat(1);
    spells.FillMetamagicList();
    spells.MetamagicIndex = 1;
    spells.FillSpellList();
    EXPECT_FALSE(spells.MetamagicEnabled);
    EXPECT_EQ(spells.CountColumnCaption, TCreatureSpellPage::kOneSpellCountHeader);
    EXPECT_EQ(spells.SelectedMetamagicRow(), 0);
    // Sub-spells and unnamed rows are left out; names in order.
    std::vector<std::string> names;
    for (const auto& item : spells.Items) names.push_back(ExoText(item.Name));
    EXPECT_EQ(names, (std::vector<std::string>{"Ember Storm", "Frostbolt", "Quickstep", "Spark", "Stone Skin",
                                               "Wardlight"}));
    // The caption goes in as typed and comes back as stored. A 3 for the sorcerer becomes 1, and
    // the result is still kStored because the text was a usable number.
    CExoString caption("3");
    EXPECT_EQ(spells.CommitSpellCount(ItemNamed(spells, "Spark"), caption), TCreatureSpellPage::kStored);
    EXPECT_EQ(ExoText(caption), "1");

    spells.CheckedSlot = 1;
    spells.MetamagicIndex = 1;
    spells.FillSpellList();
    EXPECT_TRUE(spells.MetamagicEnabled);
    EXPECT_EQ(spells.CountColumnCaption, TCreatureSpellPage::kCountHeader);
    // The selected index is 1 but the row is 2: Empower (row 1) has no ticked feat and is missing
    // from the list, so Extend moves up to position 1.
    EXPECT_EQ(spells.SelectedMetamagicRow(), 2);
    caption = CExoString("3");
    spells.CommitSpellCount(ItemNamed(spells, "Spark"), caption);
    EXPECT_EQ(ExoText(caption), "3");
    // Spark is a level 0 spell and Extend adds 1, so its casting level is 1.
    EXPECT_EQ(ExoText(spells.Items[static_cast<size_t>(ItemNamed(spells, "Spark"))].CastingLevel), "1");
}

TEST_F(CreatureFormTest, CommittedCountsAreNormalisedOrRestored) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    spells.FillSpellList();
    const int spark = ItemNamed(spells, "Spark");
    ASSERT_GE(spark, 0);
    // The cases build on each other, each starting from the count the one before it stored. That
    // is why the three rejected entries show 7, which "07" left behind; moving a case changes what
    // its neighbours expect.
    struct Case {
        const char* typed;
        TCreatureSpellPage::CommitResult result;
        const char* shown;
        int stored;
    } cases[] = {
        {"2", TCreatureSpellPage::kStored, "2", 2},  {"07", TCreatureSpellPage::kStored, "7", 7},
        {"x", TCreatureSpellPage::kRestored, "7", 7}, {"-1", TCreatureSpellPage::kRestored, "7", 7},
        {"", TCreatureSpellPage::kRestored, "7", 7},  {"300", TCreatureSpellPage::kStored, "255", 255},
        {"-4", TCreatureSpellPage::kStored, "0", 0},  {" 5 ", TCreatureSpellPage::kStored, "5", 5},
    };
    // The text -1 is treated like unreadable text and brings the old count back, while -4 is taken
    // as a number and held at 0. At the other end 300 is held at 255, the most a byte can store.
    for (const Case& c : cases) {
        CExoString caption(c.typed);
        EXPECT_EQ(spells.CommitSpellCount(spark, caption), c.result) << c.typed;
        EXPECT_EQ(ExoText(caption), c.shown) << c.typed;
        EXPECT_EQ(spells.Items[static_cast<size_t>(spark)].Definition->Counts[0], c.stored) << c.typed;
    }
    // 255 memorised entries at most, whatever is counted in.
    TKRClass slot;
    // The last case left Spark at 5, so 300 more would make 305. The count must stop at 255; a
    // byte that wrapped would end at 49.
    for (int i = 0; i < 300; ++i) spells.CountMemorizedSpell(0, KRSpellEntry{0, 0, 1});
    spells.StoreClassSpells(0, slot);
    EXPECT_EQ(slot.SpellLists[0].size(), 255u);
}

// The test covers two separate filters: the meta-magic list offers only rows whose feat is ticked,
// and the joined summary has a section only for classes that have spells to show.
TEST_F(CreatureFormTest, MetamagicNeedsItsFeatAndSummariesShowOnlyClassesWithSpells) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    form->Classes[0].SelectObject(kSorcerer + 1);
    form->Classes[1].SelectObject(kWizard + 1);
    // Index 0 is the empty entry of the class list, so the third slot has no class and must add
    // nothing to the summary.
    form->Classes[2].Index = 0;  // the blank
    spells.BuildClassSpellList(0, kSorcerer);
    spells.BuildClassSpellList(1, kWizard);
    spells.FillMetamagicList();
    ASSERT_EQ(spells.MetamagicItems.size(), 1u) << "no meta-magic feat is ticked";
    form->FeatPage.SelectFeat(1);  // Extend
    spells.FillMetamagicList();
    ASSERT_EQ(spells.MetamagicItems.size(), 2u);
    // Object carries the METAMAGIC row, which is 2 for Extend although it stands at position 1.
    EXPECT_EQ(spells.MetamagicItems[1].Object, 2);

    // The summary is made in two steps: one set of lines for each slot, then UpdateSpellSummary
    // joins them. A changed count shows only after both, and only the slots that changed need the
    // first step.
    for (int slot = 0; slot < 3; ++slot) spells.BuildClassSpellSummary(slot);
    spells.UpdateSpellSummary();
    // The slot's own lines keep the headings for levels 0 to 9 even when there are no spells.
    // Leaving out an empty class is up to the joining step, as the empty summary shows.
    EXPECT_EQ(spells.ClassSummary[0].size(), 10u) << "ten headings always";
    EXPECT_TRUE(spells.Summary.empty());

    SpellNamed(spells, 1, "Frostbolt")->Counts[0] = 2;
    SpellNamed(spells, 1, "Spark")->Counts[2] = 1;   // Extend: casting level 1
    // The count stays in the definition, but without the ticked feat it gets no line. Listing it
    // would make the summary one line longer than the 13 expected below.
    SpellNamed(spells, 1, "Spark")->Counts[1] = 4;   // Empower without its feat: not listed
    for (int slot = 0; slot < 3; ++slot) spells.BuildClassSpellSummary(slot);
    spells.UpdateSpellSummary();
    const std::string wizard = ExoText(form->Classes[1].Items[static_cast<size_t>(form->Classes[1].Index)].Text);
    ASSERT_GE(spells.Summary.size(), 13u);
    EXPECT_EQ(ExoText(spells.Summary[0]), wizard) << "the section of the class with spells only";
    EXPECT_EQ(ExoText(spells.Summary[1]), "    " + ExoText(GetTlkString(2275)));
    EXPECT_EQ(ExoText(spells.Summary[3]), "        2 x Frostbolt");
    EXPECT_EQ(ExoText(spells.Summary[4]), "        1 x Spark (" + ExoText(GetTlkString(90202)) + ")");
    EXPECT_EQ(spells.Summary.size(), 13u);

    SpellNamed(spells, 0, "Spark")->Counts[0] = 1;
    // Only slot 0 changed, so only its lines are made again. The wizard's lines are still those
    // built above.
    spells.BuildClassSpellSummary(0);
    spells.UpdateSpellSummary();
    // In order: the sorcerer's name, its 11 lines (ten headings and Spark), the dashes, the
    // wizard's name and its 12 lines. The first section takes indexes 0 to 11, which puts the
    // dashes at 12 and the wizard at 13.
    ASSERT_EQ(spells.Summary.size(), 1u + 11u + 1u + 1u + 12u);
    EXPECT_EQ(ExoText(spells.Summary[12]), std::string(58, '-'));
    EXPECT_EQ(ExoText(spells.Summary[13]), wizard);
}

// The file holds one section for each class, named after the class row, and a load replaces the
// counts of the checked slot only if that section has entries.
TEST_F(CreatureFormTest, SpellListFilesRoundTripPerClass) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    // The feat has to be ticked before the save, since Frostbolt is counted under Empower below.
    form->FeatPage.SelectFeat(0);  // Empower: +2
    SpellNamed(spells, 0, "Spark")->Counts[0] = 2;
    SpellNamed(spells, 0, "Frostbolt")->Counts[1] = 1;
    SpellNamed(spells, 0, "Ember Storm")->Counts[0] = 1;
    const std::string file = work + "/wizard.ini";
    ASSERT_TRUE(spells.SaveSpellSet(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Casting levels in order: two Sparks at 0, the empowered Frostbolt at 3 after Ember Storm.
    EXPECT_NE(text.find("[Spells10]"), std::string::npos) << text;
    // An entry is the spell number, the flags and the meta-magic. A plain spell has flags 1 and
    // meta-magic 0. The empowered Frostbolt has flags 0 and meta-magic 8, so the stored value is
    // not the METAMAGIC row, which is 1.
    EXPECT_NE(text.find("Spell000=0,1,0"), std::string::npos) << text;
    EXPECT_NE(text.find("Spell001=0,1,0"), std::string::npos) << text;
    EXPECT_NE(text.find("Spell002=7,1,0"), std::string::npos) << text;
    EXPECT_NE(text.find("Spell003=2,0,8"), std::string::npos) << text;

    // Building the list again starts it with zero counts, so the counts checked below can only
    // come from the file.
    spells.BuildClassSpellList(0, kWizard);
    // The result is the number of entries read, not of different spells: two Sparks, one Frostbolt
    // and one Ember Storm make 4.
    EXPECT_EQ(spells.LoadSpellSet(file), 4);
    EXPECT_EQ(SpellNamed(spells, 0, "Spark")->Counts[0], 2);
    EXPECT_EQ(SpellNamed(spells, 0, "Frostbolt")->Counts[1], 1);
    EXPECT_EQ(SpellNamed(spells, 0, "Ember Storm")->Counts[0], 1);

    // Another class reads its own section only: the file has none for the sorcerer.
    spells.BuildClassSpellList(1, kSorcerer);
    // This count is there to be lost. It must survive the load that finds no section and be
    // cleared by the load that finds one.
    SpellNamed(spells, 1, "Quickstep")->Counts[0] = 1;
    spells.CheckedSlot = 1;
    spells.FillSpellList();
    const size_t listed = spells.Items.size();
    EXPECT_EQ(spells.LoadSpellSet(file), 0);
    EXPECT_EQ(SpellNamed(spells, 1, "Quickstep")->Counts[0], 1) << "a file without spells keeps the counts";
    EXPECT_EQ(spells.Items.size(), listed);
    // A wizard's file read for the sorcerer counts the spells the sorcerer's list holds.
    std::ofstream(work + "/shared.ini") << "[Spells9]\nCount=3\nSpell000=0,1,0\nSpell001=5,1,0\nSpell002=2,0,8\n";
    // All three entries are for spells the sorcerer has. The empowered Frostbolt is counted under
    // Counts[1] too, although the sorcerer could not enter it on the page.
    EXPECT_EQ(spells.LoadSpellSet(work + "/shared.ini"), 3);
    EXPECT_EQ(SpellNamed(spells, 1, "Spark")->Counts[0], 1);
    EXPECT_EQ(SpellNamed(spells, 1, "Frostbolt")->Counts[1], 1);
    EXPECT_EQ(SpellNamed(spells, 1, "Quickstep")->Counts[0], 0) << "the load starts from zero";
}

TEST_F(CreatureFormTest, HandEditedSpellListFilesNeverBreakTheList) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    // Count promises 5000 entries, but Spell006 is missing, so reading stops after 000 to 005 and
    // Spell007 is never reached. Of the six read, 001 has no number, 002 names an unknown spell,
    // 003 is one field short and 004 has an unknown meta-magic. Only 000 and 005 are left to
    // count.
    std::ofstream(work + "/edited.ini") << "[Spells10]\nCount=5000\nSpell000=0,1,0\nSpell001=zero,1,0\n"
                                           "Spell002=900,1,0\nSpell003=0,1\nSpell004=2,0,77\nSpell005=0,1,0\n"
                                           "Spell007=0,1,0\n";
    EXPECT_EQ(spells.LoadSpellSet(work + "/edited.ini"), 6) << "the run of entries present";
    EXPECT_EQ(SpellNamed(spells, 0, "Spark")->Counts[0], 2);
    int total = 0;
    // Adds up all counts of all spells, so that an entry wrongly credited to some other spell or
    // meta-magic would show as more than the two Sparks.
    for (const auto& spell : spells.ClassSpells[0])
        for (uint8_t count : spell->Counts) total += count;
    EXPECT_EQ(total, 2);
    {
        std::ofstream many(work + "/many.ini");
        many << "[Spells10]\nCount=400\n";
        // The number in the key is padded to three digits, so entry 7 is Spell007 and entry 42 is
        // Spell042. Unpadded keys would not match the names in the files written above.
        for (int i = 0; i < 400; ++i) many << "Spell" << (i < 10 ? "00" : i < 100 ? "0" : "") << i << "=0,1,0\n";
    }
    // All 400 entries count as read even though the spell's count stops at 255, so the result may
    // be larger than what the list holds.
    EXPECT_EQ(spells.LoadSpellSet(work + "/many.ini"), 400);
    EXPECT_EQ(SpellNamed(spells, 0, "Spark")->Counts[0], 255);
}

TEST_F(CreatureFormTest, SortingByLevelHoldsForListsBuiltLater) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    spells.FillSpellList();
    // Column 2 is the level and column 1 the name. The page remembers the choice, so a list built
    // afterwards for any slot has to come out in that order without another call.
    spells.SortByColumn(2);
    // Equal levels are accepted in either order; only a step down from one spell to the next
    // fails.
    const auto levelsInOrder = [&](int slot) {
        for (size_t i = 1; i < spells.ClassSpells[slot].size(); ++i)
            if (spells.ClassSpells[slot][i - 1]->Level > spells.ClassSpells[slot][i]->Level) return false;
        return true;
    };
    EXPECT_TRUE(levelsInOrder(0));
    EXPECT_EQ(ExoText(spells.Items.front().Level), "0");
    spells.BuildClassSpellList(1, kCleric);
    EXPECT_TRUE(levelsInOrder(1));
    EXPECT_EQ(ExoText(spells.ClassSpells[1].back()->Name), "Stone Skin");
    spells.SortByColumn(1);
    // The slot is built anew to show that the change back to names also reaches later lists. Mend
    // now leads, where by level Stone Skin came last.
    spells.BuildClassSpellList(1, kCleric);
    EXPECT_EQ(ExoText(spells.ClassSpells[1].front()->Name), "Mend");
}

// A memorised entry that no count can stand for is set aside in KeptEntries, by slot and spell
// level, and written back on a save. It belongs to the class it was loaded for and must go when
// that class is replaced.
TEST_F(CreatureFormTest, ClassSlotsKeepWhatTheListCannotCountUntilTheClassChanges) {
    auto twoClass = Blueprint("kr_twoclass");  // the wizard holds a Spark of an unknown meta-magic
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    TCreatureSpellPage& spells = form->SpellPage;
    EXPECT_EQ(spells.ClassRow[1], kWizard);
    // Two Sparks were loaded but only one is counted. The other has meta-magic 64, which matches
    // no row, and waits in KeptEntries.
    EXPECT_EQ(SpellNamed(spells, 1, "Spark")->Counts[0], 1);
    ASSERT_EQ(spells.KeptEntries[1][0].size(), 1u);
    EXPECT_EQ(spells.KeptEntries[1][0][0].MetaMagic, 64);
    TKRCreatureTemplate saved;
    form->SaveToBlueprintData(saved);
    // The counted Spark is written first and the kept one after it, with its meta-magic as it was
    // loaded.
    ASSERT_EQ(saved.Classes[1].SpellLists[0].size(), 2u);
    EXPECT_EQ(saved.Classes[1].SpellLists[0][1]->MetaMagic, 64);
    EXPECT_EQ(saved.Classes[0].SpellLists[0].size(), 1u);

    // Another class for slot 2: a fresh list, nothing kept, the level filter on all levels.
    spells.LevelIndex = 0;
    form->Classes[1].SelectObject(kCleric + 1);
    form->ClassChanged(1);
    EXPECT_EQ(spells.ClassRow[1], kCleric);
    EXPECT_TRUE(spells.KeptEntries[1][0].empty());
    EXPECT_EQ(spells.LevelFilter(), TCreatureSpellPage::kAllLevels);
    ASSERT_NE(SpellNamed(spells, 1, "Mend"), nullptr);
    EXPECT_EQ(SpellNamed(spells, 1, "Mend")->Counts[0], 0);
    TKRCreatureTemplate changed;
    form->SaveToBlueprintData(changed);
    // Neither the wizard's counted Spark nor the kept one may turn up in the cleric's list.
    EXPECT_TRUE(changed.Classes[1].SpellLists[0].empty());
}

TEST_F(CreatureFormTest, TheLevelFilterListsOneLevelOrAll) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    // Ten levels, 0 to 9, and then the entry for all levels at index 10, which is where a new form
    // starts.
    ASSERT_EQ(spells.LevelItems.size(), 11u);
    EXPECT_EQ(ExoText(spells.LevelItems[10].Text), ExoText(GetTlkString(6370)));
    EXPECT_EQ(spells.LevelIndex, 10);
    spells.BuildClassSpellList(0, kWizard);
    spells.FillSpellList();
    EXPECT_EQ(spells.Items.size(), spells.ClassSpells[0].size());
    // Here the index equals the level. The fill compares the spell's own level; ClassSpells keeps
    // the whole list, and only Items shrinks.
    spells.LevelIndex = 1;
    spells.FillSpellList();
    for (const auto& item : spells.Items) EXPECT_EQ(ExoText(item.Level), "1");
    EXPECT_EQ(spells.Items.size(), 2u);  // Frostbolt, Quickstep
}

// Rule tables with a level-9 spell, a level beyond 9 and a meta-magic that lifts past level 13.
class CreaturePagesOnFixtureTables : public CreatureFormTest {
protected:
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        // The names shown come from the Name column through the talk table, not from Label. Row 1
        // is therefore listed as "Ember Storm" and row 2 as "Frostbolt", and those are the names
        // the test looks up.
        std::ofstream(install + "/ovr/spells.2da")
            << "2DA V2.0\n\n   Label     Name  SpellDesc Cleric Wiz_Sorc Master UserType\n"
               "0  Spark     90100 90120     0      0        ****   1\n"
               "1  Deepfire  90107 90127     ****   9        ****   1\n"
               "2  Farcall   90102 90122     ****   12       ****   2\n"
               "3  Mend      90101 90121     2      3        ****   1\n";
        // Row n requires feat n - 1, so feats 0 to 5 unlock all six rows. With "None", which
        // requires nothing, the list has seven entries.
        std::ofstream(install + "/ovr/metamagic.2da")
            << "2DA V2.0\n\n  Label    Name  FeatRequired LevelAdjustment\n"
               "0 None     90200 ****         0\n"
               "1 Empower  90201 0            2\n"
               "2 Extend   90202 1            1\n"
               "3 Maximize 90203 2            3\n"
               "4 Quicken  90204 3            5\n"
               "5 Silent   90205 4            1\n"
               "6 Still    90206 5            1\n";
    }
};

TEST_F(CreaturePagesOnFixtureTables, CastingLevelsAboveNineAndThirteen) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    // Ticks every feat the meta-magic table asks for. Otherwise the rows would be missing from the
    // list and index 2 would not be Extend.
    for (uint16_t feat = 0; feat < 6; ++feat) form->FeatPage.SelectFeat(feat);
    spells.BuildClassSpellList(0, kWizard);
    spells.FillMetamagicList();
    ASSERT_EQ(spells.MetamagicItems.size(), 7u);
    spells.MetamagicIndex = 2;  // Extend: +1
    spells.FillSpellList();
    const int deepfire = ItemNamed(spells, "Ember Storm");
    ASSERT_GE(deepfire, 0);
    EXPECT_EQ(ExoText(spells.Items[static_cast<size_t>(deepfire)].CastingLevel), "10");
    CExoString caption("3");
    // Ember Storm is level 9 and Extend lifts it to 10. A count above zero is refused from there
    // on, and the caption goes back to the stored 0.
    EXPECT_EQ(spells.CommitSpellCount(deepfire, caption), TCreatureSpellPage::kRefusedHighLevel);
    EXPECT_EQ(ExoText(caption), "0");
    caption = CExoString("0");
    // Typing 0 asks for nothing, so it is not refused, but it is not stored either. The result is
    // a third one, which a caller can tell from both.
    EXPECT_EQ(spells.CommitSpellCount(deepfire, caption), TCreatureSpellPage::kLeftUnstored);
    EXPECT_EQ(ExoText(caption), "0");
    // A level beyond 9 is listed; its counts reach no list beyond 13.
    ASSERT_NE(SpellNamed(spells, 0, "Frostbolt"), nullptr);
    EXPECT_EQ(SpellNamed(spells, 0, "Frostbolt")->Level, 12);
    // These counts go straight into the definitions, since the commit would refuse them. What is
    // left to test is where StoreClassSpells puts each one: the list index is the spell's level
    // plus the adjustment of the meta-magic.
    SpellNamed(spells, 0, "Frostbolt")->Counts[0] = 1;   // 12: stored
    SpellNamed(spells, 0, "Frostbolt")->Counts[3] = 1;   // 15: nowhere
    SpellNamed(spells, 0, "Ember Storm")->Counts[4] = 2;  // 9 + 5 = 14: nowhere
    SpellNamed(spells, 0, "Mend")->Counts[4] = 1;         // 3 + 5 = 8
    TKRClass slot;
    spells.StoreClassSpells(0, slot);
    size_t total = 0;
    for (const auto& list : slot.SpellLists) total += list.size();
    // Only casting levels 12 and 8 have a list to go to; 15 and 14 are dropped without an error.
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(slot.SpellLists[12].size(), 1u);
    ASSERT_EQ(slot.SpellLists[8].size(), 1u);
    EXPECT_EQ(slot.SpellLists[8][0]->MetaMagic, 4);
    EXPECT_EQ(slot.SpellLists[8][0]->Flags, 0);
    const std::string file = work + "/high.ini";
    ASSERT_TRUE(spells.SaveSpellSet(file));
    // A page outside a form has no feats and no meta-magic table until it is given them, so both
    // are set before it builds and reads. It gets back two entries, the same two that were stored
    // above.
    TCreatureSpellPage reread;
    reread.Feats = &form->FeatPage;
    reread.LoadMetamagicTable();
    reread.BuildClassSpellList(0, kWizard);
    EXPECT_EQ(reread.LoadSpellSet(file), 2);
}

// A spell table of 10,000 rows and a spell-list file of as many entries: the file is written in one
// pass over its text and read in one, where each spell used to cost a read of the whole file (and
// each added spell a write of it).
class CreaturePagesOnALargeSpellTable : public CreatureFormTest {
protected:
    static constexpr int kRows = 10000;
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        std::ofstream table(install + "/ovr/spells.2da");
        table << "2DA V2.0\n\n   Label Name SpellDesc Cleric Wiz_Sorc Master UserType\n";
        // Levels run from 0 to 8 and all rows share one name, so the spells can be told apart only
        // by their number.
        for (int row = 0; row < kRows; ++row) table << row << " s" << row << " 90100 90120 **** " << row % 9 << " **** 1\n";
    }
};

TEST_F(CreaturePagesOnALargeSpellTable, ASpellListFileIsReadAndWrittenInOnePassEach) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    const size_t listed = spells.ClassSpells[0].size();
    ASSERT_GT(listed, 9000u);
    for (auto& spell : spells.ClassSpells[0]) spell->Counts[0] = 1;
    const std::string file = work + "/large.ini";
    // The pass counter is shared and only grows, so the test takes the difference around each call
    // and not the value itself.
    const uint64_t beforeSave = TPropertySet::SpellFilePasses();
    ASSERT_TRUE(spells.SaveSpellSet(file));
    // The erase, the read of the section and its write.
    EXPECT_LE(TPropertySet::SpellFilePasses() - beforeSave, 3u);

    // Zeroes the counts so that the ones checked at the end must have come from the file.
    for (auto& spell : spells.ClassSpells[0]) spell->Counts[0] = 0;
    const uint64_t beforeLoad = TPropertySet::SpellFilePasses();
    EXPECT_EQ(spells.LoadSpellSet(file), static_cast<int>(listed));
    EXPECT_EQ(TPropertySet::SpellFilePasses() - beforeLoad, 1u);
    // Stops at the first spell that is wrong, so a broken load does not print thousands of
    // failures.
    for (const auto& spell : spells.ClassSpells[0]) ASSERT_EQ(spell->Counts[0], 1) << spell->SpellId;
}

// Tables longer than a creature's 16-bit feat and spell numbers: row 65,537 would be stored as row 1,
// so the pages leave every row past 65,535 out instead of offering another row's number.
class CreaturePagesPastTheStorableRows : public CreatureFormTest {
protected:
    // Makes 65,537 the last row, the first one whose 16-bit number meets the number of an offered
    // row.
    static constexpr int kRows = 65538;
    static constexpr int kWrapped = 65537;  // 65,537 modulo 65,536 is 1
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        std::ofstream spells(install + "/ovr/spells.2da");
        spells << "2DA V2.0\n\n   Label Name SpellDesc Wiz_Sorc Master UserType\n";
        for (int row = 0; row < kRows; ++row) {
            // Only row 1 and the row that would wrap onto it have a name and a user type. Their
            // levels differ, 2 against 5, so the level gives away which of the two was listed.
            const bool offered = row == 1 || row == kWrapped;
            spells << row << " s" << row << (offered ? " 90100 90120 " : " **** **** ") << (row == 1 ? 2 : 5)
                   << " **** " << (offered ? "1" : "****") << "\n";
        }
        std::ofstream feats(install + "/ovr/feat.2da");
        feats << "2DA V2.0\n\n   LABEL FEAT Description ToolsCategories\n";
        for (int row = 0; row < kRows; ++row)
            feats << row << " f" << row << (row == 1 || row == kWrapped ? " 90100 90120 1\n" : " **** **** ****\n");
    }
};

TEST_F(CreaturePagesPastTheStorableRows, ARowPastTheLastStorableNumberIsNotOffered) {
    auto form = NewForm(false, false);
    TCreatureSpellPage& spells = form->SpellPage;
    spells.BuildClassSpellList(0, kWizard);
    // All lists are gathered in full before the checks. If the wrapped row got in, its number
    // would read as a second 1, and the lists would be {1, 1} instead of {1}.
    std::vector<int> spellIds, levels, abilityIds, featIds;
    for (const auto& spell : spells.ClassSpells[0]) {
        spellIds.push_back(spell->SpellId);
        levels.push_back(spell->Level);
    }
    for (const auto& ability : form->AbilityPage.AbilityList) abilityIds.push_back(ability->SpellId);
    for (const auto& feat : form->FeatPage.FeatList) featIds.push_back(feat->FeatId);
    EXPECT_EQ(spellIds, std::vector<int>{1});
    EXPECT_EQ(levels, std::vector<int>{2}) << "row 1's own level, not the wrapped row's";
    EXPECT_EQ(abilityIds, std::vector<int>{1});
    EXPECT_EQ(featIds, std::vector<int>{1});
}

// --- special abilities ----------------------------------------------------------------------------

TEST_F(CreatureFormTest, SpecialAbilityCellsCoupleUsesAndCasterLevel) {
    auto form = NewForm(false, false);
    TCreatureAbilityPage& abilities = form->AbilityPage;
    int spark = -1, boulder = -1;
    // Rows count from 1 here as on the feat page, with the matching entry of RowList at row - 1. A
    // row left at -1 fails the assertions below before it can be used as an index.
    for (int row = 1; row <= abilities.ListedCount(); ++row) {
        if (ExoText(abilities.RowList[static_cast<size_t>(row - 1)]->Name) == "Spark") spark = row;
        if (ExoText(abilities.RowList[static_cast<size_t>(row - 1)]->Name) == "Boulder Toss") boulder = row;
    }
    ASSERT_GT(spark, 0);
    ASSERT_GT(boulder, 0);
    // Column 3 holds the uses and column 2 the caster level. The level cell is closed for an
    // ability that has none, and the row after the last ability cannot be selected at all.
    EXPECT_TRUE(abilities.CanSelectCell(3, spark));
    EXPECT_TRUE(abilities.CanSelectCell(2, spark));
    EXPECT_FALSE(abilities.CanSelectCell(2, boulder)) << "no caster level to edit";
    EXPECT_FALSE(abilities.CanSelectCell(0, spark));
    EXPECT_FALSE(abilities.CanSelectCell(3, abilities.ListedCount() + 1));
    // uses0 and level0 are the stored values before the edit, uses and level the text typed into
    // the two cells, and the last pair what must be stored afterwards.
    struct Case {
        int row;
        int uses0, level0;
        const char *uses, *level;
        int usesAfter, levelAfter;
    } cases[] = {
        {spark, 0, 0, "3", "0", 3, 1},     // uses on an ability without caster level give level 1
        {spark, 3, 1, "0", "1", 0, 0},     // no uses clear the caster level
        {spark, 0, 0, "0", "20", 1, 15},   // caster level held at 15, one use given
        {spark, 2, 5, "2", "0", 0, 0},     // caster level 0 clears the uses
        {spark, 2, 5, "4", "9", 4, 5},     // both changed: only the uses
        {spark, 2, 5, "  ", "9", 2, 5},    // a blank cell changes nothing
        {spark, 2, 5, "x", "9", 2, 5},
        {boulder, 0, 0, "2", "", 2, 0},
        {boulder, 2, 0, "0", "", 0, 0},
    };
    // The order matters: the ability gets its values, then its row is selected, and only then are
    // the cells typed over. The commit works on the selected row and compares the typed text with
    // the stored values.
    for (const Case& c : cases) {
        TKRSpecialAbilityStructDef& ability = *abilities.RowList[static_cast<size_t>(c.row - 1)];
        ability.Uses = static_cast<uint8_t>(c.uses0);
        ability.CasterLevel = static_cast<uint8_t>(c.level0);
        abilities.SelectCell(c.row);
        auto& cells = abilities.Cells[static_cast<size_t>(c.row - 1)];
        cells[3] = CExoString(c.uses);
        cells[2] = CExoString(c.level);
        abilities.CommitSpecialAbilityCell();
        SCOPED_TRACE(std::string(c.uses) + "/" + c.level);
        EXPECT_EQ(ability.Uses, c.usesAfter);
        EXPECT_EQ(ability.CasterLevel, c.levelAfter);
        // The cells must show what was stored, not what was typed: a typed level of 20 reads 15
        // afterwards, with the uses next to it set to 1.
        EXPECT_EQ(ExoText(cells[3]), std::to_string(c.usesAfter));
        EXPECT_EQ(ExoText(cells[2]), c.row == boulder ? "" : std::to_string(c.levelAfter));
    }
}

TEST_F(CreatureFormTest, SpecialAbilitiesLoadFilterSummaryAndKeepTheUnoffered) {
    auto twoClass = Blueprint("kr_twoclass");  // Spark 3, Mend 5, and Wisp Flare that no page offers
    // Together with the blueprint's own Mend at caster level 5 this gives two Mends at different
    // levels, which the page has to fold into one row.
    twoClass->SpecialAbilities.push_back({9, 1, 0, 0});  // Boulder Toss
    twoClass->SpecialAbilities.push_back({1, 1, 7, 0});  // Mend again, higher
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    TCreatureAbilityPage& abilities = form->AbilityPage;
    // Spell 10 is on no page, so it is put aside on the load instead of being dropped.
    ASSERT_EQ(abilities.KeptAbilities.size(), 1u);
    EXPECT_EQ(abilities.KeptAbilities[0].Spell, 10);
    // The page has one caster level for each ability, so the Mends at 5 and 7 become two uses at
    // the higher level, 7. The headings split the abilities into groups, and Boulder Toss has no
    // level to show.
    const std::vector<std::string> summary = {
        ExoText(GetTlkString(2295)),
        "     2 x Mend [" + ExoText(GetTlkString(2301)) + ":7]",
        "     1 x Spark [" + ExoText(GetTlkString(2301)) + ":3]",
        ExoText(GetTlkString(53252)),
        "     1 x Boulder Toss",
    };
    EXPECT_EQ(Texts(abilities.Summary), summary);
    // The filter stays on for the save below, which must still write the abilities it hides.
    abilities.FilterIndex = 2;
    abilities.FillSpecialAbilityTable();
    ASSERT_EQ(abilities.ListedCount(), 1);
    EXPECT_EQ(ExoText(abilities.Cells[0][0]), "Boulder Toss");
    EXPECT_EQ(ExoText(abilities.Cells[0][2]), "");
    TKRCreatureTemplate saved;
    form->SaveObject(saved);
    std::vector<std::pair<int, int>> entries;
    // One entry is written for each use, so the two uses of Mend give two entries, both now at
    // level 7 where one was loaded at 5.
    for (const KRSpecialAbility& entry : saved.SpecialAbilities) entries.emplace_back(entry.Spell, entry.CasterLevel);
    // The page's own in name order at their caster level, then the kept one unchanged.
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{9, 0}, {1, 7}, {1, 7}, {0, 3}, {10, 2}}));
    // More uses than a byte holds saturate.
    twoClass->SpecialAbilities.assign(300, KRSpecialAbility{0, 1, 2, 0});
    // Loads into the form already in use, so the result also shows that nothing of the first load
    // is left. The 300 entries for Spark stop at 255 uses.
    form->LoadObject(*twoClass);
    form->SaveObject(saved);
    EXPECT_EQ(saved.SpecialAbilities.size(), 255u);
}

}  // namespace

namespace {

// Tables from a hak or an older game: a feat category beyond the known ones, a spell table
// without "UserType", and a spell level table with more named rows than spell levels.
class CreaturePagesOnOddTables : public krtest::CreatureFormTest {
protected:
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        // Row 0 has an unknown category, row 1 none at all, row 2 no name, and row 3 is an
        // ordinary feat to compare them with.
        std::ofstream(install + "/ovr/feat.2da")
            << "2DA V2.0\n\n  LABEL FEAT  Description ToolsCategories\n"
               "0 Odd   90147 90177       9\n1 Plain 90148 ****        ****\n2 None  0     90179       2\n"
               "3 Tough 90146 90176       1\n";
        std::ofstream(install + "/ovr/spells.2da")
            << "2DA V2.0\n\n  Label Name  SpellDesc Wiz_Sorc Master\n0 Spark 90100 ****      0        ****\n";
        std::ofstream table(install + "/ovr/iprp_spelllvcost.2da");
        table << "2DA V2.0\n\n  Label Name\n";
        // Only the odd rows get a name, which makes six named rows out of twelve, spread up to row
        // 11.
        for (int row = 0; row < 12; ++row) table << row << " L" << row << " " << (row % 2 ? "690" : "****") << "\n";
    }
};

TEST_F(CreaturePagesOnOddTables, UnknownCategoriesMissingColumnsAndLongLevelTables) {
    auto form = NewForm(false, false);
    TCreatureFeatPage& feats = form->FeatPage;
    ASSERT_EQ(feats.ListedCount(), 3) << "a feat without a name is not offered";
    // The ticks are set directly and not through SelectCell, so the table and the summary have to
    // be brought up to date by hand.
    for (const auto& feat : feats.FeatList) feat->Selected = 1;
    feats.FillFeatTable();
    feats.UpdateFeatSummary();
    // Power Attack's name on the row of category 9: an empty caption and no group.
    const auto row = std::find_if(feats.RowList.begin(), feats.RowList.end(),
                                  [](const TKRFeatStructDef* feat) { return feat->Category == 9; });
    ASSERT_NE(row, feats.RowList.end());
    EXPECT_EQ(ExoText(feats.Cells[static_cast<size_t>(row - feats.RowList.begin())][1]), "");
    // All three listed feats are ticked, but the ones with category 9 and with no category have no
    // heading to stand under, so only Toughness is shown.
    EXPECT_EQ(Texts(feats.Summary), (std::vector<std::string>{ExoText(GetTlkString(57929)), "     Toughness"}));
    EXPECT_EQ(form->AbilityPage.ListedCount(), 0) << "no \"UserType\": no abilities";
    // The one row left is the blank row that closes the table.
    EXPECT_EQ(form->AbilityPage.Cells.size(), 1u);
    // Six named rows, then all levels.
    TCreatureSpellPage& spells = form->SpellPage;
    // The named rows alone decide the length: six levels and the entry for all of them, which is
    // still the last one and the one selected at the start.
    ASSERT_EQ(spells.LevelItems.size(), 7u);
    EXPECT_EQ(spells.LevelItems.back().Object, TCreatureSpellPage::kAllLevels);
    EXPECT_EQ(spells.LevelFilter(), TCreatureSpellPage::kAllLevels);
    spells.BuildClassSpellList(0, kWizard);
    EXPECT_EQ(spells.ClassSpells[0].size(), 1u);
    // The table has no column for the cleric, so the list is empty and the build does not fail.
    spells.BuildClassSpellList(1, kCleric);
    EXPECT_TRUE(spells.ClassSpells[1].empty()) << "no cleric column";
}

}  // namespace
