// Class prerequisites with their messages, the alignment fit of class restrictions, feat
// prerequisites column by column and the highest spell level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "creature/alignmentrange.h"
#include "creature/creaturelistfiles.h"
#include "creaturerulesfixture.h"
#include "support/creaturetables.h"

namespace {

using krtest::CreatureRulesTest;

// Checks the rules that decide whether a creature may take a class or a feat: prerequisites and
// their messages, the alignment fit and the highest spell level. Most tests run a table of cases,
// where each row gets a fresh blueprint, changes it through its setup function and then gets its
// own TCreatureListFiles. That separation matters because the rules object keeps state between
// calls, namely the message text and the computed spell level. SetClass writes a class slot
// directly, passing by the very checks under test, and its slot counts from zero while
// LevelUpClass counts from one.
void SetClass(TKRCreature& creature, int slot, int classRow, int level) {
    creature.Classes[slot].ClassId = classRow;
    creature.Classes[slot].Level = static_cast<uint16_t>(level);
}

TEST_F(CreatureRulesTest, EachClassPrerequisiteFailureWithItsMessage) {
    // Each message starts with its own line break, and the full text is these parts joined in a
    // fixed order: feat, attack bonus, skill, alternatives, race. A row leaves out the parts its
    // setup satisfies.
    const std::string feat = "\nNeeds the feat Feat name 0.";
    const std::string attack = "\nBase attack bonus 0 is below 3.";
    const std::string skill = "\nNeeds 4 ranks in Lore.";
    const std::string alternatives = "\nNeeds one of: Feat name 1, Feat name 2, Feat name 13";
    const std::string races = "\nOnly for: Human, Elf";
    const struct {
        const char* why;
        std::function<void(TKRCreature&)> setup;
        // The rows show 1 for feats, 2 for skills, 8 for race and 16 for attack bonus. Required
        // and alternative feats share bit 1: owning feat 2 alone removes the alternatives line,
        // but the bit stays because feat 0 is still missing.
        int bits;
        std::string message;
    } cases[] = {
        {"nothing met", [](TKRCreature&) {}, 1 | 2 | 8 | 16, feat + attack + skill + alternatives + races},
        {"the second alternative owned", [](TKRCreature& c) { c.Feats = {2}; }, 1 | 2 | 8 | 16,
         feat + attack + skill + races},
        {"required and alternative feats owned", [](TKRCreature& c) { c.Feats = {13, 0}; }, 2 | 8 | 16,
         attack + skill + races},
        {"an allowed race", [](TKRCreature& c) { c.Race = 1; }, 1 | 2 | 16, feat + attack + skill + alternatives},
        {"attack bonus 3", [](TKRCreature& c) { SetClass(c, 1, krtest::kWarriorClass, 3); }, 1 | 2 | 8,
         feat + skill + alternatives + races},
        // The skill row naming skill 77 can never be met, and has no name to show.
        {"four ranks of lore", [](TKRCreature& c) { c.Skills[1] = 4; }, 1 | 2 | 8 | 16,
         feat + attack + alternatives + races},
    };
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        // A race outside the allowed ones. It is set before the setup function runs, so that the
        // row about an allowed race can replace it.
        blueprint->Race = 2;
        c.setup(*blueprint);
        TCreatureListFiles rules(blueprint.get(), nullptr);
        // The second argument is the level already held in that class, and 0 means the class would
        // be new.
        EXPECT_EQ(rules.CheckClassPrerequisites(krtest::kEliteClass, 0), c.bits) << c.why;
        EXPECT_EQ(std::string(rules.GetMessageText().Text()), c.message) << c.why;
        // A class the creature already has is not tested against its table.
        rules.MessageText = CExoString();
        EXPECT_EQ(rules.CheckClassPrerequisites(krtest::kEliteClass, 1), 0) << c.why;
    }
}

TEST_F(CreatureRulesTest, ARefusedClassStaysInItsSlotAtLevelZero) {
    auto blueprint = NewBlueprint();
    blueprint->Race = 2;
    TCreatureListFiles rules(blueprint.get(), nullptr);
    float total = 0.0f;
    // The result carries the same bits as CheckClassPrerequisites. The class is put into its slot
    // even though it is refused, but no level or hit points are added.
    EXPECT_EQ(rules.LevelUpClass(CExoString("Elite"), 2, total, 1), 1 | 2 | 8 | 16);
    EXPECT_EQ(blueprint->Classes[0].ClassId, krtest::kEliteClass);
    EXPECT_EQ(blueprint->Classes[0].Level, 0);
    EXPECT_EQ(total, 0.0f);
}

TEST_F(CreatureRulesTest, MaxLevelAndAlignmentPrerequisites) {
    auto blueprint = NewBlueprint();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    // Two levels are already held, so one more would be the third, above the limit of 2.
    EXPECT_EQ(rules.CheckClassPrerequisites(krtest::kCappedClass, 2), TCreatureListFiles::kLevelRefused);
    EXPECT_STREQ(rules.GetMessageText().Text(), "\nThe class level may not exceed 2.");

    // Taking the class moves a neutral creature to the good end of the range; a later level
    // with a neutral alignment is refused.
    float total = 0.0f;
    // Only the axis that the class restricts is moved: good-evil goes from 50 to 70 while
    // law-chaos stays at 50.
    ASSERT_EQ(rules.LevelUpClass(CExoString("Zealot"), 1, total, 1), 0);
    EXPECT_EQ(blueprint->GoodEvil, 70);
    EXPECT_EQ(blueprint->LawfulChaotic, 50);
    blueprint->GoodEvil = 50;
    EXPECT_EQ(rules.LevelUpClass(CExoString("Zealot"), 1, total, 1), TCreatureListFiles::kWrongAlignment);
    EXPECT_STREQ(rules.GetMessageText().Text(), "\nThe alignment does not allow this class.");
    // The refused call leaves the level from the first one in place.
    EXPECT_EQ(blueprint->Classes[0].Level, 1);
}

TEST_F(CreatureRulesTest, FitClassAlignmentOverTheRestrictions) {
    // The fit is worked out from the class row and the values passed in, so no creature is needed.
    const TCreatureListFiles rules(nullptr, nullptr);
    const struct {
        const char* why;
        int classRow;
        uint8_t goodEvil, lawChaos;
        // Whether a value that does not fit may be moved. For the class that requires good, 50
        // becomes 70 with it set; without it the answer is false and the value stays 50.
        // Contradictory restrictions fail even with it set, and leave both values alone.
        bool adjust;
        bool fits;
        uint8_t fittedGoodEvil, fittedLawChaos;
    } cases[] = {
        {"no neutral on either axis", krtest::kNeutralHaterClass, 50, 50, true, true, 71, 71},
        {"already outside the band", krtest::kNeutralHaterClass, 20, 90, false, true, 20, 90},
        {"the band's edge is inside", krtest::kNeutralHaterClass, 30, 70, true, true, 71, 71},
        {"good required", krtest::kZealotClass, 50, 50, true, true, 70, 50},
        {"good required, not adjusted", krtest::kZealotClass, 50, 50, false, false, 50, 50},
        {"good already", krtest::kZealotClass, 85, 10, false, true, 85, 10},
        {"good and evil at once", krtest::kImpossibleClass, 50, 50, true, false, 50, 50},
        {"no restriction", krtest::kWarriorClass, 13, 99, false, true, 13, 99},
    };
    for (const auto& c : cases) {
        // Copies, because the function changes its arguments in place and the row is constant.
        uint8_t goodEvil = c.goodEvil, lawChaos = c.lawChaos;
        EXPECT_EQ(rules.FitClassAlignment(c.classRow, goodEvil, lawChaos, c.adjust), c.fits) << c.why;
        EXPECT_EQ(goodEvil, c.fittedGoodEvil) << c.why;
        EXPECT_EQ(lawChaos, c.fittedLawChaos) << c.why;
    }
}

TEST(FitAlignmentAxis, LeavesTheBandUpwardsFirst) {
    const AlignmentRange all = AlignmentRange::Of(0, 100);
    const AlignmentRange band = AlignmentRange::Of(30, 70);
    const AlignmentRange none = AlignmentRange::Empty();
    const struct {
        int value;
        // A value must lie in allowed and outside excluded. From 50 with the band 30..70 the first
        // choice is 71, just above the band. If allowed ends at 50, 71 is out of reach and the
        // result is 29, just below. If allowed is 30..70 as well, nothing is left, and the value
        // comes back unchanged with Fits false.
        AlignmentRange allowed, excluded;
        bool fits;
        int fitted;
    } cases[] = {
        {50, all, band, true, 71},
        {30, all, band, true, 71},
        {71, all, band, true, 71},
        {29, all, band, true, 29},
        {50, AlignmentRange::Of(0, 50), band, true, 29},
        {50, AlignmentRange::Of(30, 70), band, false, 50},
        {50, AlignmentRange::Of(30, 100), band, true, 71},
        {120, all, none, true, 100},
        {10, AlignmentRange::Of(31, 69), none, true, 31},
        {50, none, none, false, 50},
    };
    for (const auto& c : cases) {
        const AlignmentFit fit = FitAlignmentAxis(c.value, c.allowed, c.excluded);
        EXPECT_EQ(fit.Fits, c.fits) << c.value << " in " << c.allowed.Min << ".." << c.allowed.Max;
        EXPECT_EQ(fit.Value, c.fitted) << c.value;
    }
    // The distance is measured to the nearest end, 25 - 20 = 5, and is zero inside the range.
    EXPECT_EQ(AlignmentRange::Of(10, 20).Distance(25), 5);
    EXPECT_EQ(AlignmentRange::Of(10, 20).Distance(15), 0);
    // Both ends belong to a range, so 20 and 21 are neighbours that share no value.
    EXPECT_TRUE(AlignmentRange::Of(10, 20).Intersect(AlignmentRange::Of(21, 30)).IsEmpty());
}

TEST_F(CreatureRulesTest, FeatPrerequisitesColumnByColumn) {
    const struct {
        const char* why;
        int feat;
        // Several rows sit on either side of a limit: total level 20 is too low for the epic feat
        // and 21 is enough, while the feat with a maximum level of 2 is refused at 3. The
        // class-level feat is allowed without any level in that class, refused at 4 and allowed at
        // 5.
        std::function<void(TKRCreature&)> setup;
        bool allowed;
        // -1 when no predecessor is owned. Otherwise the expected numbers agree with positions in
        // the creature's Feats: kCleaveFeat is second in its row, giving 1, and kAutoFeat is
        // first, giving 0.
        int predecessor;
    } cases[] = {
        {"strength met", krtest::kStrongFeat, [](TKRCreature& c) { c.Str = 15; }, true, -1},
        {"strength short", krtest::kStrongFeat, [](TKRCreature& c) { c.Str = 14; }, false, -1},
        {"epic at 20", krtest::kEpicFeat, [](TKRCreature& c) { c.LevelCount = 20; }, false, -1},
        {"epic at 21", krtest::kEpicFeat, [](TKRCreature& c) { c.LevelCount = 21; }, true, -1},
        {"attack bonus 0", krtest::kAttackFeat, [](TKRCreature&) {}, false, -1},
        {"attack bonus 3", krtest::kAttackFeat, [](TKRCreature& c) { SetClass(c, 0, krtest::kWarriorClass, 3); }, true, -1},
        {"dexterity short", krtest::kDexFeat, [](TKRCreature& c) { c.Dex = 13; }, false, -1},
        {"intelligence met", krtest::kIntFeat, [](TKRCreature& c) { c.Int = 14; }, true, -1},
        {"wisdom short", krtest::kWisFeat, [](TKRCreature& c) { c.Wis = 13; }, false, -1},
        {"no spells", krtest::kSpellFeat, [](TKRCreature&) {}, false, -1},
        {"level-1 spells", krtest::kSpellFeat, [](TKRCreature& c) { SetClass(c, 0, krtest::kPriestClass, 1); }, true, -1},
        {"required feat missing", krtest::kGreatCleaveFeat, [](TKRCreature&) {}, false, -1},
        {"required feat owned, its predecessor found", krtest::kGreatCleaveFeat,
         [](TKRCreature& c) { c.Feats = {krtest::kAlphaFeat, krtest::kCleaveFeat}; }, true, 1},
        {"owned and not multiple", krtest::kAlphaFeat, [](TKRCreature& c) { c.Feats = {krtest::kAlphaFeat}; }, false, -1},
        {"owned and multiple", krtest::kMultiFeat, [](TKRCreature& c) { c.Feats = {krtest::kMultiFeat}; }, true, -1},
        {"no alternative", krtest::kEitherFeat, [](TKRCreature&) {}, false, -1},
        {"an alternative past an empty column", krtest::kEitherFeat,
         [](TKRCreature& c) { c.Feats = {krtest::kBetaFeat}; }, true, -1},
        {"no rank in the skill", krtest::kSkillFeat, [](TKRCreature&) {}, false, -1},
        {"a rank in the skill", krtest::kSkillFeat, [](TKRCreature& c) { c.Skills[1] = 1; }, true, -1},
        {"without the class of the level", krtest::kLevelFeat, [](TKRCreature&) {}, true, -1},
        {"too few levels of the class", krtest::kLevelFeat, [](TKRCreature& c) { SetClass(c, 2, krtest::kWarriorClass, 4); },
         false, -1},
        {"enough levels of the class", krtest::kLevelFeat, [](TKRCreature& c) { SetClass(c, 2, krtest::kWarriorClass, 5); },
         true, -1},
        {"above the maximum level", krtest::kMaxLevelFeat, [](TKRCreature& c) { c.LevelCount = 3; }, false, -1},
        {"at the maximum level", krtest::kMaxLevelFeat, [](TKRCreature& c) { c.LevelCount = 2; }, true, -1},
        // The predecessor is found before the alternatives refuse the feat.
        {"predecessor of a refused feat", krtest::kAutoUpgradeFeat,
         [](TKRCreature& c) { c.Feats = {krtest::kAutoFeat}; }, false, 0},
        {"a feat id outside the table", 5000, [](TKRCreature&) {}, true, -1},
    };
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        // A common base for the ability rows: 14 meets the dexterity, intelligence and wisdom
        // limits but is one short of the 15 that kStrongFeat needs. Setup runs afterwards and
        // changes only what its row is about.
        blueprint->Str = blueprint->Dex = blueprint->Int = blueprint->Wis = 14;
        c.setup(*blueprint);
        TCreatureListFiles rules(blueprint.get(), nullptr);
        // A value no row expects, which shows that the call sets the predecessor even when it
        // finds none or refuses the feat.
        int predecessor = 99;
        EXPECT_EQ(rules.CheckFeatPrerequisites(c.feat, predecessor), c.allowed) << c.why;
        EXPECT_EQ(predecessor, c.predecessor) << c.why;
    }
}

TEST_F(CreatureRulesTest, TheSpellLevelIsComputedOnlyWhenItsColumnIsReached) {
    auto blueprint = NewBlueprint();
    SetClass(*blueprint, 0, krtest::kPriestClass, 1);
    // Too low for kOrderFeat, so the check stops at strength before it gets to the spell column.
    blueprint->Str = 10;
    TCreatureListFiles rules(blueprint.get(), nullptr);
    int predecessor = 0;
    EXPECT_FALSE(rules.CheckFeatPrerequisites(krtest::kOrderFeat, predecessor));
    // Still the marker for a level not yet computed, although the creature has a class with
    // spells.
    EXPECT_EQ(rules.HighestSpellLevel, TCreatureListFiles::kNoHighestSpellLevel);
    EXPECT_TRUE(rules.CheckFeatPrerequisites(krtest::kSpellFeat, predecessor));
    EXPECT_EQ(rules.HighestSpellLevel, 1);
    // Kept until the next feat step resets it.
    SetClass(*blueprint, 0, krtest::kWarriorClass, 1);
    // A warrior has no spell level, so passing here proves that the stored 1 was used and not a
    // new computation. Code that changes classes has to reset the stored value before relying on
    // this check.
    EXPECT_TRUE(rules.CheckFeatPrerequisites(krtest::kSpellFeat, predecessor));
}

TEST_F(CreatureRulesTest, HighestSpellLevelOverTheClassSlots) {
    const struct {
        int classRow, level;
        // -1 means no spell level at all, which is distinct from a real level.
        int expected;
    } cases[] = {
        {krtest::kWarriorClass, 5, -1},
        {krtest::kPriestClass, 1, 1},
        {krtest::kPriestClass, 3, 2},
        {krtest::kPriestClass, 4, -1},  // past the gain table's rows
        {krtest::kMysticClass, 1, 1},
        {krtest::kBrokenClass, 1, -1},
    };
    for (const auto& c : cases) {
        auto blueprint = NewBlueprint();
        // The second slot is used, so looking at the first slot alone would not find the class.
        SetClass(*blueprint, 1, c.classRow, c.level);
        const TCreatureListFiles rules(blueprint.get(), nullptr);
        EXPECT_EQ(rules.GetHighestSpellLevel(), c.expected) << c.classRow << " " << c.level;
    }
}

}  // namespace
