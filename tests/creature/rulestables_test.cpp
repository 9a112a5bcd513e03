// The name lists and tables of the rules object: table rows, filtered lists whose objects are
// rows, display-name fallbacks and the creature worked on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creaturerulesfixture.h"
#include "exobase/exobase.h"
#include "support/creaturetables.h"

namespace {

using krtest::CreatureRulesTest;

// Builds the rules object over the fixture's tables and compares its name lists with expected
// texts, row numbers and positions. The tests flatten a list into plain vectors, one of texts and
// one of objects, so that a whole list can be compared in one step. An entry's position and its
// object are different things: a filtered list closes up over the rows it leaves out, while the
// object still names the table row. Settings that decide which rows appear have to be in place
// before the rules object is constructed.
std::vector<std::string> Texts(const TCreatureNameList& list) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < list.size(); ++i) texts.emplace_back(list[i].Text());
    return texts;
}

// The object of an entry is its table row, which differs from the position as soon as an earlier
// row was left out.
std::vector<int> Objects(const TCreatureNameList& list) {
    std::vector<int> objects;
    for (size_t i = 0; i < list.size(); ++i) objects.push_back(list.Object(i));
    return objects;
}

TEST_F(CreatureRulesTest, ListsWithoutACreature) {
    const TCreatureListFiles rules(nullptr, nullptr);
    EXPECT_EQ(rules.Creature, nullptr);
    EXPECT_EQ(Texts(rules.SkillLabels), (std::vector<std::string>{"Climb", "Lore", "Hide", "Spot", "Craft", "Tumble"}));
    EXPECT_EQ(rules.FeatLabels.size(), 259u);
    EXPECT_STREQ(rules.FeatLabels[258].Text(), "SkillPoint");
    EXPECT_EQ(Texts(rules.SpellLabels).back(), "Blaze");
    // An ASSERT, because the next check indexes into a list of this family and must not run past a
    // shorter one.
    ASSERT_EQ(rules.CRTemplateNames.size(), 12u);
    EXPECT_STREQ(rules.CRTemplateDisplayNames[3].Text(), "Template 803");
    EXPECT_EQ(Texts(rules.GenderNames), (std::vector<std::string>{"Male", "Female", "Both", "Other", "None"}));
    EXPECT_EQ(Texts(rules.GenderLabels), (std::vector<std::string>{"M", "F", "B", "O", "N"}));
    // A race named 0 keeps its label but has no display name.
    EXPECT_EQ(rules.RaceLabels.size(), 5u);
    EXPECT_EQ(Texts(rules.RaceNames), (std::vector<std::string>{"Human", "Elf", "Orc", "Mountain Folk"}));
    // Row 3 is the race without a display name, so position 3 holds row 4.
    EXPECT_EQ(Objects(rules.RaceNames), (std::vector<int>{0, 1, 2, 4}));
    // STRING_REF 0 and -1 hide a row even with a label; an empty cell shows the label; a row
    // with neither is left out.
    EXPECT_EQ(Texts(rules.AppearanceNames), (std::vector<std::string>{"Person", "Beast", "LabelOnly"}));
    // Rows 2 and 3 are hidden, which moves row 4 up to position 2.
    EXPECT_EQ(Objects(rules.AppearanceNames), (std::vector<int>{0, 1, 4}));
    ASSERT_EQ(rules.ClassNames.size(), 40u);
    EXPECT_STREQ(rules.ClassNames[krtest::kNamelessClass].Text(), "--INVALID--");
    EXPECT_STREQ(rules.ClassNames[krtest::kEmptyNameClass].Text(), "EmptyName");
    EXPECT_STREQ(rules.ClassNames[krtest::kNeutralHaterClass].Text(), "Neutral Hater");
    EXPECT_STREQ(rules.ClassLabels[krtest::kNeutralHaterClass].Text(), "NeutralHater");
}

TEST_F(CreatureRulesTest, SearchesCompareWholeTextsWithoutCase) {
    const TCreatureListFiles rules(nullptr, nullptr);
    const struct {
        // The cases hold references, so the rules object has to be declared before them and
        // outlive them.
        const TCreatureNameList& list;
        const char* text;
        int position;
    } cases[] = {
        {rules.FeatLabels, "greatcleave", krtest::kGreatCleaveFeat},
        {rules.FeatLabels, "GREATCLEAV", -1},
        {rules.FeatLabels, "", -1},
        {rules.SkillLabels, "SPOT", 3},
        {rules.ClassNames, "neutral hater", krtest::kNeutralHaterClass},
        {rules.CRTemplateNames, "mEtA", 11},
    };
    for (const auto& c : cases) EXPECT_EQ(c.list.IndexOf(CExoString(c.text)), c.position) << c.text;
}

TEST_F(CreatureRulesTest, ClassRowsOfAMissingExpansionLeaveBothClassLists) {
    // Set before the rules object exists, since the lists are already filtered when the
    // constructor returns. 33 of the 40 class rows remain.
    g_pExoBase->InstalledExpansions = 1;
    const TCreatureListFiles rules(nullptr, nullptr);
    ASSERT_EQ(rules.ClassNames.size(), 33u);
    ASSERT_EQ(rules.ClassLabels.size(), 33u);
    EXPECT_EQ(rules.ClassNames.Object(31), 31);
    // Positions and rows agree up to 31; from here on they part, and position 32 stands for the
    // last fixture row.
    EXPECT_EQ(rules.ClassNames.Object(32), krtest::kLastFixtureClass);
    EXPECT_STREQ(rules.ClassLabels[32].Text(), "Filler39");
    // Levelling finds the row through the entry's object.
    auto blueprint = NewBlueprint();
    TCreatureListFiles levelling(blueprint.get(), nullptr);
    float total = 0.0f;
    // Had the position been used as the class, ClassId would become 32 instead of the row stored
    // in the entry.
    levelling.LevelUpClass(levelling.ClassNames[32], 1, total, 1);
    EXPECT_EQ(blueprint->Classes[0].ClassId, krtest::kLastFixtureClass);
}

TEST_F(CreatureRulesTest, TheCreatureWorkedOnIsTheBlueprintsWhenBothAreGiven) {
    auto blueprint = NewBlueprint();
    auto placed = NewPlaced();
    // The rules object gets raw pointers; the unique_ptrs above keep ownership and are declared
    // first, so they are destroyed last.
    const TCreatureListFiles both(blueprint.get(), placed.get());
    const TCreatureListFiles onlyPlaced(nullptr, placed.get());
    EXPECT_EQ(both.Creature, static_cast<TKRCreature*>(blueprint.get()));
    EXPECT_EQ(both.Instance, placed.get());
    EXPECT_EQ(onlyPlaced.Creature, static_cast<TKRCreature*>(placed.get()));
    EXPECT_EQ(onlyPlaced.Blueprint, nullptr);
    EXPECT_TRUE(onlyPlaced.PromptForResRef);
    EXPECT_EQ(onlyPlaced.HighestSpellLevel, -2);
}

}  // namespace
