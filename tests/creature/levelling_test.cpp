// Levelling by class and package over the fixture game: the first level, later levels and
// further classes, abilities, skills, feats, spells, equipment, hit points and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creaturerulesfixture.h"
#include "objects/iteminstance.h"
#include "support/creaturetables.h"

namespace {

using krtest::CreatureRulesTest;
using krtest::FeatsOf;
using krtest::SpellsOf;

// Classes are found by name without regard to case: the first test passes "warrior" and reaches
// the same class.
const CExoString kWarrior("Warrior");

// An entry names its item either by ResRef, as in a blueprint, or through an Instance, as in a
// placed creature. Both are read here, so tests of either kind can share the helper. An empty
// slot, or an entry with neither, gives an empty string. The slot must be a valid index.
std::string EquippedResRef(const TKRCreature& creature, int slot) {
    const auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
    if (!entry) return "";
    if (entry->ResRef) return entry->ResRef->CopyToString().Text();
    return entry->Instance ? entry->Instance->TemplateResRef.CopyToString().Text() : "";
}

// Names come in list order, which the tests compare too. An entry with neither a ResRef nor an
// Instance is left out, so the result can be shorter than the list.
std::vector<std::string> BackpackResRefs(const TKRCreature& creature) {
    std::vector<std::string> names;
    for (const auto& entry : *creature.Items) {
        if (entry->ResRef) names.emplace_back(entry->ResRef->CopyToString().Text());
        else if (entry->Instance) names.emplace_back(entry->Instance->TemplateResRef.CopyToString().Text());
    }
    return names;
}

class LevellingTest : public CreatureRulesTest {
protected:
    void SetUp() override {
        CreatureRulesTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the items would be written over an unfinished fixture.
        if (HasFatalFailure()) return;
        WriteFixtureItems();
    }
};

// One level in an empty creature shows everything a first player class brings. The old scripts and
// the old chest are put in beforehand to show what is replaced and what is kept.
TEST_F(LevellingTest, FirstLevelOfAPlayerClass) {
    auto blueprint = NewBlueprint();
    for (CResRef& script : blueprint->Scripts) script = CResRef("old_script");
    // Slot 1 is taken before levelling, so the package's chest_a has to end up in the backpack.
    auto chest = std::make_unique<KRInventoryObjectRef>();
    chest->ResRef = std::make_unique<CResRef>("old_chest");
    (*blueprint->Equipment)[1] = std::move(chest);
    // The rules work on the blueprint given first or on the placed creature given second; the
    // other one is null.
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    // The last argument counts class slots from 1, so 1 fills Classes[0]. Hit points are added to
    // total, which the caller starts at zero and passes on from call to call.
    ASSERT_EQ(rules.LevelUpClass(CExoString("warrior"), 1, total, 1), 0);
    EXPECT_TRUE(rules.GetMessageText().IsEmpty());
    EXPECT_EQ(total, 8.0f);
    EXPECT_EQ(blueprint->Classes[0].ClassId, krtest::kWarriorClass);
    EXPECT_EQ(blueprint->Classes[0].Level, 1);
    EXPECT_EQ(blueprint->LevelCount, 1);
    EXPECT_EQ(blueprint->StartingPackage, 0);
    // The class row's abilities replace the creature's.
    EXPECT_EQ(std::vector<int>({blueprint->Str, blueprint->Dex, blueprint->Con, blueprint->Wis, blueprint->Int,
                                blueprint->Cha}),
              std::vector<int>({16, 12, 14, 10, 8, 9}));
    // 8 / 2 + 2 - 5 = 1 point, four times on the first level, spent on the class skills.
    EXPECT_EQ(std::vector<int>(blueprint->Skills.begin(), blueprint->Skills.end()), std::vector<int>({2, 0, 2, 0, 0, 0}));
    // One bonus feat (a choice of both lists), then one general feat.
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kStrongFeat, krtest::kAlphaFeat}));
    // The empty name at index 11 replaces "old_script" as well: a script the class does not name
    // is cleared, not kept.
    const char* const scripts[] = {"w_heartbeat", "w_notice", "w_spellat", "w_attacked", "w_damaged",
                                   "w_disturbed", "w_endround", "w_dialogue", "w_spawn",   "w_rested",
                                   "w_death",     "",           "w_blocked"};
    for (int i = 0; i < TKRCreature::kScriptCount; ++i)
        EXPECT_STREQ(blueprint->Scripts[i].CopyToString().Text(), scripts[i]) << TKRCreature::kScriptLabels[i];
    // Equipment by the lowest slot bit into empty slots; the lantern never takes the left hand.
    EXPECT_EQ(EquippedResRef(*blueprint, 0), "helm_a");
    EXPECT_EQ(EquippedResRef(*blueprint, 1), "old_chest");
    EXPECT_EQ(EquippedResRef(*blueprint, 4), "sword_a");
    EXPECT_EQ(EquippedResRef(*blueprint, 5), "");
    EXPECT_EQ(BackpackResRefs(*blueprint), (std::vector<std::string>{"lantern_a", "chest_a"}));
}

TEST_F(LevellingTest, TheSkillPointFeatAddsAPointAndAGeneralFeat) {
    // The feat raises the 1 point of the plain case to 2. Taken four times on the first level that
    // makes 8 instead of 4, so the two class skills reach 4 each instead of 2. The first row is
    // the same creature without the feat.
    const struct {
        std::vector<uint16_t> feats;
        std::vector<int> skills;
        std::vector<int> featsAfter;
    } cases[] = {
        {{}, {2, 0, 2, 0, 0, 0}, {krtest::kStrongFeat, krtest::kAlphaFeat}},
        {{krtest::kSkillPointFeat},
         {4, 0, 4, 0, 0, 0},
         {krtest::kSkillPointFeat, krtest::kStrongFeat, krtest::kAlphaFeat, krtest::kBetaFeat}},
    };
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        // The feat has to be there before the level is taken, because the points are counted
        // during the call.
        blueprint->Feats = c.feats;
        TCreatureListFiles rules(blueprint.get(), nullptr);
        float total = 0.0f;
        ASSERT_EQ(rules.LevelUpClass(kWarrior, 1, total, 1), 0);
        EXPECT_EQ(std::vector<int>(blueprint->Skills.begin(), blueprint->Skills.end()), c.skills);
        EXPECT_EQ(FeatsOf(*blueprint), c.featsAfter);
    }
}

TEST_F(LevellingTest, NineLevelsOfFeatsSkillsRaisesAndHitPoints) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(kWarrior, 9, total, 1), 0);
    EXPECT_EQ(blueprint->Classes[0].Level, 9);
    EXPECT_EQ(blueprint->LevelCount, 9);
    // The first level gives the full 8 and each of the eight later ones 4.5, which makes 44.
    EXPECT_EQ(total, 8.0f + 8 * 4.5f);
    // Level 2 grants Auto, level 3 AutoUpgrade in its place and a general feat, level 4 a bonus
    // feat, level 6 Cleave and level 9 GreatCleave, which replaces Cleave.
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kStrongFeat, krtest::kAlphaFeat, krtest::kAutoUpgradeFeat,
                                                     krtest::kBetaFeat, krtest::kGammaFeat, krtest::kGreatCleaveFeat}));
    // Package row 0 never names the ability: PrimaryAbil STR rises at levels 4 and 8.
    EXPECT_EQ(blueprint->Str, 18);
    EXPECT_EQ(blueprint->Con, 14);
    // One point a level after the first goes to the first preferred class skill below its cap.
    EXPECT_EQ(blueprint->Skills[0], 10);
    EXPECT_EQ(blueprint->Skills[2], 2);
}

TEST_F(LevellingTest, AbilityRaiseFollowsThePackageFromRowOne) {
    // Eight levels bring two raises, at 4 and 8. Package 1 puts both into Con, 14 + 2 = 16, and
    // leaves Str at 16. Packages 0, 7 and 255 fall back on the class's own ability, so Str goes
    // from 16 to 18.
    const struct {
        uint8_t startingPackage;
        int str, con;
    } cases[] = {{0, 18, 14}, {1, 16, 16}, {255, 18, 14}, {7, 18, 14}};
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        blueprint->StartingPackage = c.startingPackage;
        TCreatureListFiles rules(blueprint.get(), nullptr);
        float total = 0.0f;
        ASSERT_EQ(rules.LevelUpClass(kWarrior, 8, total, 1), 0);
        // The cast makes the message print a number; a uint8_t would be printed as a character.
        EXPECT_EQ(blueprint->Str, c.str) << int(c.startingPackage);
        EXPECT_EQ(blueprint->Con, c.con) << int(c.startingPackage);
    }
}

TEST_F(LevellingTest, ClassSkillsStopAtTheirCapAndCrossClassSkillsCostTwo) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(kWarrior, 1, total, 1), 0);
    // 30 / 2 + 2 - 5 = 12 points at character level 2: class skills to 5, then the cross-class
    // skills to 1 for two points each; the leftover is lost on a skill outside the list.
    blueprint->Int = 30;
    ASSERT_EQ(rules.LevelUpClass(kWarrior, 1, total, 1), 0);
    // Raising two class skills from 2 to 5 takes 6 of the 12 points and two cross-class skills
    // take 4, so 2 points are left over.
    EXPECT_EQ(std::vector<int>(blueprint->Skills.begin(), blueprint->Skills.end()), std::vector<int>({5, 1, 5, 1, 0, 0}));
}

TEST_F(LevellingTest, NonPlayerClassWithoutPackageGainsOnlyHitPointsAndRaises) {
    auto blueprint = NewBlueprint();
    for (CResRef& script : blueprint->Scripts) script = CResRef("old_script");
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(CExoString("Brute"), 4, total, 1), 0);
    // The first level counts 5.5 like the others, where the warrior's first level takes its full
    // 8.
    EXPECT_EQ(total, 4 * 5.5f);
    EXPECT_EQ(blueprint->StartingPackage, 255);
    EXPECT_EQ(blueprint->Con, 11);  // abilities of the row (10), then the raise of PrimaryAbil at 4
    EXPECT_TRUE(blueprint->Feats.empty());
    EXPECT_EQ(std::vector<int>(blueprint->Skills.begin(), blueprint->Skills.end()), std::vector<int>(6, 0));
    EXPECT_FALSE((*blueprint->Equipment)[0]);
    // No class ini: every script is cleared.
    for (const CResRef& script : blueprint->Scripts) EXPECT_TRUE(script.IsEmpty());
}

TEST_F(LevellingTest, ASecondClassTakesNeitherAbilitiesNorScripts) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(kWarrior, 1, total, 1), 0);
    // Class slot 2 fills Classes[1]. The same total is passed on, so the check below sees the sum
    // of both classes.
    ASSERT_EQ(rules.LevelUpClass(CExoString("Priest"), 1, total, 2), 0);
    // The priest's first level is the character's second, so it adds 4.5, as much as a later
    // warrior level.
    EXPECT_EQ(total, 8.0f + 4.5f);
    // 10 is the value from the warrior's row; the priest's row is not applied to a creature that
    // already has a class.
    EXPECT_EQ(blueprint->Wis, 10);
    EXPECT_STREQ(blueprint->Scripts[0].CopyToString().Text(), "w_heartbeat");
    EXPECT_EQ(blueprint->StartingPackage, 0);
    EXPECT_EQ(blueprint->Skills[1], 1);  // the priest's class skill
    // Both domains grant their feat; a domain spell comes first in each level it names.
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kStrongFeat, krtest::kAlphaFeat, krtest::kDomainFeatA,
                                                     krtest::kDomainFeatB}));
    // SpellsOf counts classes from 0, unlike LevelUpClass, so the priest in slot 2 is index 1
    // here.
    EXPECT_EQ(SpellsOf(*blueprint, 1, 0), (std::vector<int>{3, 0}));
    // A preparing caster takes its one preferred level-1 spell again for the remaining slot.
    EXPECT_EQ(SpellsOf(*blueprint, 1, 1), (std::vector<int>{2, 1, 1}));
    for (int level = 2; level <= 9; ++level) EXPECT_TRUE(SpellsOf(*blueprint, 1, level).empty()) << level;
}

TEST_F(LevellingTest, ACasterWithSpellsKnownNeverRepeatsASpell) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(CExoString("Mystic"), 1, total, 1), 0);
    EXPECT_EQ(rules.GetCastingModifier(krtest::kMysticClass), 3);
    EXPECT_EQ(SpellsOf(*blueprint, 0, 0), (std::vector<int>{0}));
    // One spell is all this level gets. The priest above fills a remaining slot by repeating a
    // spell, but a caster with spells known does not.
    EXPECT_EQ(SpellsOf(*blueprint, 0, 1), (std::vector<int>{4}));
}

TEST(BonusSpellCount, DivisorFiveFromTheSpellLevel) {
    // For spell levels from 1 up to the modifier the count is (modifier - level) / 5 + 1, rounded
    // down: modifier 11 at level 1 gives 10 / 5 + 1 = 3, and 14 at level 9 gives 5 / 5 + 1 = 2.
    // Level 0, negative levels and levels above the modifier give 0.
    const struct {
        int level, modifier, expected;
    } cases[] = {{0, 5, 0}, {1, 5, 1}, {5, 5, 1}, {6, 5, 0}, {1, 6, 2}, {2, 6, 1},
                 {1, 0, 0}, {3, -2, 0}, {1, 11, 3}, {-1, 8, 0}, {9, 14, 2}};
    for (const auto& c : cases) EXPECT_EQ(BonusSpellCount(c.level, c.modifier), c.expected) << c.level << " " << c.modifier;
}

TEST_F(LevellingTest, LevelLimitsRefuseWithTheirMessage) {
    // A refusal does not take back levels gained earlier in the same call: "Capped" asks for
    // three, keeps two and is refused the third.
    const struct {
        const char* why;
        const char* className;
        int levels;
        int presetSlot;  // a slot filled before, -1 for none
        int presetLevel;
        int expectedLevel;
        const char* message;
    } cases[] = {
        {"class level above 60", "Warrior", 1, 0, 60, 60, "\nThe class level may not exceed 60."},
        {"the class's MaxLevel", "Capped", 3, -1, 0, 2, "\nThe class level may not exceed 2."},
        {"character level above 60, reported once", "Warrior", 2, 1, 60, 1,
         "\nThe character level may not exceed 60."},
    };
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        if (c.presetSlot >= 0) {
            // Slot 0 is filled with the class that is then levelled, which tests the class limit.
            // Slot 1 gets another class, so only the sum of the levels can be too high.
            blueprint->Classes[c.presetSlot].ClassId = c.presetSlot == 0 ? krtest::kWarriorClass : krtest::kBruteClass;
            blueprint->Classes[c.presetSlot].Level = static_cast<uint16_t>(c.presetLevel);
        }
        TCreatureListFiles rules(blueprint.get(), nullptr);
        float total = 0.0f;
        EXPECT_EQ(rules.LevelUpClass(CExoString(c.className), c.levels, total, 1), TCreatureListFiles::kLevelRefused)
            << c.why;
        // The whole text is compared, so a message reported twice would fail here.
        EXPECT_STREQ(rules.GetMessageText().Text(), c.message) << c.why;
        EXPECT_EQ(blueprint->Classes[0].Level, c.expectedLevel) << c.why;
    }
}

// Level counts below 1, class slots outside 1 to 3, and empty or unknown class names all return 0,
// the same as success. A caller therefore cannot tell from the result alone that a level was
// gained.
TEST_F(LevellingTest, RequestsOutsideTheCallersRangeChangeNothing) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    EXPECT_EQ(rules.LevelUpClass(kWarrior, 0, total, 1), 0);
    EXPECT_EQ(rules.LevelUpClass(kWarrior, -3, total, 1), 0);
    EXPECT_EQ(rules.LevelUpClass(kWarrior, 1, total, 0), 0);
    EXPECT_EQ(rules.LevelUpClass(kWarrior, 1, total, 4), 0);
    EXPECT_EQ(rules.LevelUpClass(CExoString(), 1, total, 1), 0);
    EXPECT_EQ(rules.LevelUpClass(CExoString("No Such Class"), 1, total, 1), 0);
    // -1 marks a class slot that is still free.
    EXPECT_EQ(blueprint->Classes[0].ClassId, -1);
    EXPECT_EQ(total, 0.0f);
    // With neither a blueprint nor a placed creature there is nothing to level, and the call still
    // returns 0.
    TCreatureListFiles none(nullptr, nullptr);
    EXPECT_EQ(none.LevelUpClass(kWarrior, 1, total, 1), 0);
}

TEST_F(LevellingTest, HostileCellsAreSkipped) {
    auto blueprint = NewBlueprint();
    blueprint->StartingPackage = 5;  // the package of the broken class, naming missing tables
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(CExoString("Broken"), 3, total, 1), 0);
    EXPECT_EQ(blueprint->Classes[0].Level, 3);
    // A level that is not a player class's first gives half the hit die plus 0.5. With a die of 0
    // that leaves 0.5 a level, or 1.5 for three.
    EXPECT_EQ(total, 0.5f * 3);  // hit die 0, "x" is no player-class flag
    EXPECT_EQ(blueprint->Str, 251);
    EXPECT_TRUE(blueprint->Feats.empty());
}

TEST_F(LevellingTest, PlacedCreaturesGetPlacedItems) {
    auto placed = NewPlaced();
    TCreatureListFiles rules(nullptr, placed.get());
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(kWarrior, 1, total, 1), 0);
    const auto& helmet = (*placed->Equipment)[0];
    // This must be fatal, because the next line reads through the pointer.
    ASSERT_TRUE(helmet && helmet->Instance);
    EXPECT_FALSE(helmet->ResRef);
    EXPECT_EQ(EquippedResRef(*placed, 0), "helm_a");
    // Slot 1 is empty this time, so chest_a is worn and only the lantern goes to the backpack.
    EXPECT_EQ(EquippedResRef(*placed, 1), "chest_a");
    EXPECT_EQ(BackpackResRefs(*placed), (std::vector<std::string>{"lantern_a"}));
}

}  // namespace
