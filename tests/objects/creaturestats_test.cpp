// Creature statistics over fixture rule tables: the challenge rating with its texts (every
// term, the rounding boundaries, the zero divisors and an empty fraction table), the
// attack bonus, class modifiers, maximum hit points, ability modifier and equipped cost.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "objects/challengerating_internal.h"
#include "objects/creature.h"
#include "objects/creaturestats.h"
#include "objects/creaturetemplate.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"

namespace {

using krtest::TwoDaText;

// The values are row numbers in the classes table written by SetUp, so the two must stay in step;
// kNone marks an empty class slot.
enum Class { kNone = -1, kFighter = 0, kWizard = 1, kRogue = 2, kBroken = 3 };

// A creature whose equipped cost is given.
class CostedCreature : public TKRCreature {
public:
    CostedCreature() : TKRCreature(TKRContainer::kBlueprintForm) {}
    // Replacing the virtual lets a case set the cost term directly, without any item blueprints,
    // and even to a negative amount.
    int32_t GetEquippedCost() override { return cost; }
    int32_t cost = 0;
};

// Stands in for the template hit die lookup and ignores its arguments, so any creature with a
// template gets the die 20.
int TwentySidedTemplates(const uint16_t*, size_t) { return 20; }

// Writes small rule tables whose rows are chosen for the edge cases, then loads them into a cache
// the global points at. A test may rewrite a table, but must call LoadCache again before the
// change is seen.
class CreatureStatsTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<std::string> unused = {"gender", "surfacemat", "visualeffects", "capart", "statescripts",
                                                 "creaturesize", "metamagic", "skills", "placeables"};
        // These tables get one row with nothing but a label, since no test here needs a value from
        // them.
        for (const std::string& name : unused) WriteTable(name, TwoDaText({"Label"}, {{name}}));
        // MOVERATE is matched with 2DAName in creaturespeed: Hound's FAST finds the rate 4.00,
        // while Blob's blank finds none.
        WriteTable("appearance", TwoDaText({"LABEL", "MOVERATE"}, {{"Man", "NORM"}, {"Hound", "FAST"}, {"Blob", ""}}));
        // Ogre has a modifier and adjustments that change results; NoModifier leaves CRModifier
        // and ConAdjust blank to test unreadable cells.
        WriteTable("racialtypes",
                   TwoDaText({"Label", "CRModifier", "StrAdjust", "DexAdjust", "ConAdjust", "IntAdjust", "WisAdjust",
                              "ChaAdjust"},
                             {{"Human", "1.0", "0", "0", "0", "0", "0", "0"},
                              {"Ogre", "2.0", "4", "-2", "2", "-4", "0", "-2"},
                              {"NoModifier", "", "0", "0", "", "0", "0", "0"}}));
        // The saving-throw names differ in case on purpose, to test that tables are found whatever
        // the case. Rogue names no saving-throw table, and Broken has neither a hit die nor any
        // table.
        WriteTable("classes", TwoDaText({"Label", "HitDie", "AttackBonusTable", "SavingThrowTable"},
                                        {{"Fighter", "10", "CLS_ATK_1", "cls_st_good"},
                                         {"Wizard", "4", "CLS_ATK_3", "CLS_ST_POOR"},
                                         {"Rogue", "6", "CLS_ATK_2", ""},
                                         {"Broken", "", "", ""}}));
        const std::vector<std::string> saves = {"FortSave", "RefSave", "WillSave"};
        // Row 0 holds the saves for level 1, so a class of level 3 reads row 2.
        WriteTable("cls_st_good", TwoDaText(saves, {{"2", "0", "0"}, {"3", "0", "0"}, {"3", "1", "1"}, {"4", "1", "1"}}));
        WriteTable("cls_st_poor", TwoDaText(saves, {{"0", "0", "2"}, {"0", "0", "3"}, {"1", "1", "3"}, {"1", "1", "4"}}));
        // A creature's WalkRate is a row number here. Row 0 stands for the appearance's own rate,
        // and its WALKRATE is also the divisor of the hit point term.
        WriteTable("creaturespeed", TwoDaText({"Label", "WALKRATE", "2DAName"}, {{"Default", "2.00", "DEFAULT"},
                                                                                  {"Slow", "1.00", "SLOW"},
                                                                                  {"Normal", "2.00", "NORM"},
                                                                                  {"Fast", "4.00", "FAST"}}));
        WriteTable("spells", TwoDaText({"Label", "Innate"}, {{"Zero", "0"}, {"One", "1"}, {"Three", "3"}, {"Blank", ""}}));
        WriteTable("feat", TwoDaText({"LABEL", "CRValue"}, {{"Half", "0.5"}, {"Whole", "1"}, {"Blank", ""}}));
        // Min is the lowest rating that earns a fraction and Denominator gives its value: 0.4
        // reaches the first row and becomes 1/2, while 0.3999 drops to the second and becomes 1/3.
        WriteFractions({{"CR_1_2", "0.40", "2"},
                        {"CR_1_3", "0.29", "3"},
                        {"CR_1_4", "0.20", "4"},
                        {"CR_1_6", "0.14", "6"},
                        {"CR_1_8", "0.00", "8"}});
        LoadCache();
    }
    void TearDown() override {
        // The global is cleared before the cache it points at is destroyed. The hit die lookup is
        // global too, so it is reset to keep one test's lookup from reaching the next.
        g_pTwoDimArrays = nullptr;
        cache.reset();
        SetTemplateHitDieLookup(nullptr);
        ObjectModelTest::TearDown();
    }
    void WriteFractions(const std::vector<std::vector<std::string>>& rows) {
        WriteTable("fractionalcr", TwoDaText({"Label", "Min", "Denominator"}, rows));
    }
    void LoadCache() {
        // The assignment below destroys the previous cache, so the global must let go of it first.
        // If LoadAll fails, the global stays null and does not point at a half-filled cache.
        g_pTwoDimArrays = nullptr;
        cache = std::make_unique<TTwoDimArrays>();
        ASSERT_TRUE(cache->LoadAll());
        g_pTwoDimArrays = cache.get();
    }
    std::unique_ptr<TTwoDimArrays> cache;
};

// The level is a plain int so that a case can give a negative one; it is cast to the creature's
// unsigned 16-bit field when copied.
struct Slot {
    int32_t classId;
    int level;
};

// One row of the rating test. The defaults add nothing to the sum, so a case names only the terms
// it tests and its expected values can be worked out by hand.
struct RatingCase {
    const char* name;
    Slot slots[3];
    // For a level 1 fighter with a ten-sided die and normal walk rate, 5 hit points add 0.2. The
    // sum 0.3 + 0.2 = 0.5 then loses 0.35, which gives the raw value 0.15.
    int16_t hitPoints = 0;
    // Each point adds 0.1, so 9 points make 0.3 + 0.9 = 1.2, which loses 0.25 and is reported as
    // 0.95.
    uint8_t naturalAC = 0;
    // A cost of 1200000 adds 2.0 to the fighter's 0.3, giving 2.3; a negative cost adds nothing.
    int32_t cost = 0;
    uint8_t ability = 0;  // all six scores
    // The hit point term scales with this row's rate over row 0's. With 0 the appearance decides:
    // Hound's 4.00 over 2.00 doubles the 0.2 of 5 hit points to 0.4, and Blob's missing rate makes
    // it 0.
    int32_t walkRate = 2;
    uint16_t appearance = 0;
    std::vector<uint16_t> specialAbilities = {};
    std::vector<uint16_t> classSpells = {};  // in slot 0's level-1 list
    int16_t saveBonus = 0;                   // fortitude, reflex and will each
    std::vector<uint16_t> feats = {};
    // The race's CRModifier multiplies the whole sum before the rounding step: 1.2 * 2.0 = 2.4 for
    // Ogre. A blank modifier counts as 1.
    uint8_t race = 0;
    // Applied after the raw value is reported, so raw does not show it: 0.15 + 1 = 1.15 rates as
    // 1, and 1.6 - 1 = 0.6 falls among the fractions as 1/2.
    int32_t crAdjust = 0;
    // The larger die raises the expected hit points, so the same 10 hit points add 0.2 where the
    // fighter's own die gives 0.4.
    bool templates = false;  // a template of hit die 20
    // Expected: the raw value, the detail text, the rating text and the stored rating.
    float raw = 0.0f;
    const char* detail = "";
    const char* rating = "";
    float stored = 0.0f;
};

// Copies a case into a creature. All three class slots are written, empty ones included, so no
// slot keeps a value from construction.
void Fill(CostedCreature& creature, const RatingCase& c) {
    for (int i = 0; i < 3; ++i) {
        creature.Classes[i].ClassId = c.slots[i].classId;
        creature.Classes[i].Level = static_cast<uint16_t>(c.slots[i].level);
    }
    creature.HitPoints = c.hitPoints;
    creature.NaturalAC = c.naturalAC;
    creature.cost = c.cost;
    creature.Str = creature.Dex = creature.Con = creature.Int = creature.Wis = creature.Cha = c.ability;
    creature.WalkRate = c.walkRate;
    creature.Appearance = c.appearance;
    for (uint16_t spell : c.specialAbilities) creature.SpecialAbilities.push_back({spell, 0, 1});
    for (uint16_t spell : c.classSpells) {
        auto entry = std::make_unique<KRSpellEntry>();
        entry->Spell = spell;
        // The list belongs to class slot 0, so a case with class spells needs a caster there.
        creature.Classes[0].SpellLists[1].push_back(std::move(entry));
    }
    creature.FortBonus = creature.RefBonus = creature.WillBonus = c.saveBonus;
    creature.Feats = c.feats;
    creature.Race = c.race;
    creature.CRAdjust = c.crAdjust;
    if (c.templates) creature.Templates = {0};
    // A marker that no computed case expects, so a rating left untouched can be told from one that
    // was stored.
    creature.ChallengeRating = 7.0f;
}

constexpr Slot kNoSlot{kNone, 0};
constexpr Slot kFighter1{kFighter, 1};

TEST_F(CreatureStatsTest, ChallengeRatingOfEachTermAndRoundingCase) {
    // Installed for every case, so the ones without templates also show that the lookup does not
    // replace the class die when the template list is empty.
    SetTemplateHitDieLookup(&TwentySidedTemplates);
    // A fighter of level 1 alone sums 0.3: 0.15 for the level and 0.15 for its saves.
    const RatingCase cases[] = {
        {.name = "no class levels keeps the stored rating", .slots = {{kFighter, 0}, kNoSlot, kNoSlot},
         .raw = 0.125f, .detail = "CR_1_8", .rating = "CR_1_8", .stored = 7.0f},
        {.name = "below every fraction: the table's default label", .slots = {kFighter1, kNoSlot, kNoSlot},
         .raw = -0.05f, .detail = "-0.05", .rating = "", .stored = 0.125f},
        {.name = "0.5 becomes 0.15", .slots = {kFighter1, kNoSlot, kNoSlot}, .hitPoints = 5,
         .raw = 0.15f, .detail = "0.15", .rating = "CR_1_6", .stored = 1.0f / 6},
        {.name = "1.2 becomes 0.95", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 9,
         .raw = 0.95f, .detail = "0.95", .rating = "1", .stored = 1.0f},
        {.name = "1.6 stays", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 13,
         .raw = 1.6f, .detail = "1.60", .rating = "2", .stored = 2.0f},
        {.name = "1.4 becomes 1.15", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 11,
         .raw = 1.15f, .detail = "1.15", .rating = "1", .stored = 1.0f},
        {.name = "adjustment lifts a fraction to a whole rating", .slots = {kFighter1, kNoSlot, kNoSlot},
         .hitPoints = 5, .crAdjust = 1, .raw = 0.15f, .detail = "0.15", .rating = "1", .stored = 1.0f},
        {.name = "adjustment lowers a rating into the fractions", .slots = {kFighter1, kNoSlot, kNoSlot},
         .naturalAC = 13, .crAdjust = -1, .raw = 1.6f, .detail = "1.60", .rating = "CR_1_2", .stored = 0.5f},
        {.name = "without templates the class die stands", .slots = {kFighter1, kNoSlot, kNoSlot},
         .hitPoints = 10, .raw = 0.35f, .detail = "0.35", .rating = "CR_1_3", .stored = 1.0f / 3},
        {.name = "a template raises the hit die", .slots = {kFighter1, kNoSlot, kNoSlot}, .hitPoints = 10,
         .templates = true, .raw = 0.15f, .detail = "0.15", .rating = "CR_1_6", .stored = 1.0f / 6},
        {.name = "default walk rate from the appearance", .slots = {kFighter1, kNoSlot, kNoSlot}, .hitPoints = 5,
         .walkRate = 0, .appearance = 1, .raw = 0.35f, .detail = "0.35", .rating = "CR_1_3", .stored = 1.0f / 3},
        {.name = "default walk rate without a move rate", .slots = {kFighter1, kNoSlot, kNoSlot},
         .hitPoints = 5, .walkRate = 0, .appearance = 2, .raw = -0.05f, .detail = "-0.05", .rating = "",
         .stored = 0.125f},
        {.name = "abilities; a rounded 1 below 0.75 shows the fraction", .slots = {kFighter1, kNoSlot, kNoSlot},
         .ability = 51, .raw = 0.65f, .detail = "0.65", .rating = "CR_1_2", .stored = 0.5f},
        {.name = "special abilities and class spells", .slots = {{kWizard, 2}, kNoSlot, kNoSlot},
         .specialAbilities = {1, 2}, .classSpells = {0, 1, 3}, .raw = 0.7f, .detail = "0.70",
         .rating = "CR_1_2", .stored = 0.5f},
        {.name = "save bonuses and feats", .slots = {{kFighter, 3}, kNoSlot, kNoSlot}, .saveBonus = 1,
         .feats = {0, 1, 2, 40}, .raw = 1.0435295f, .detail = "1.04", .rating = "1", .stored = 1.0f},
        {.name = "race modifier", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 9, .race = 1,
         .raw = 2.4f, .detail = "2.40", .rating = "2", .stored = 2.0f},
        {.name = "unreadable race modifier", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 9, .race = 2,
         .raw = 0.95f, .detail = "0.95", .rating = "1", .stored = 1.0f},
        {.name = "equipped cost", .slots = {kFighter1, kNoSlot, kNoSlot}, .cost = 1200000,
         .raw = 2.3f, .detail = "2.30", .rating = "2", .stored = 2.0f},
        {.name = "negative cost counts 0", .slots = {kFighter1, kNoSlot, kNoSlot}, .naturalAC = 9, .cost = -500,
         .raw = 0.95f, .detail = "0.95", .rating = "1", .stored = 1.0f},
        {.name = "no expected hit points: the hit point term is 0", .slots = {{kBroken, 1}, kNoSlot, kNoSlot},
         .hitPoints = 20, .naturalAC = 9, .raw = 0.95f, .detail = "0.95", .rating = "1", .stored = 1.0f},
        {.name = "three slots", .slots = {{kFighter, 2}, {kWizard, 1}, {kRogue, 2}}, .hitPoints = 30,
         .ability = 11, .saveBonus = 1, .raw = 4.05f, .detail = "4.05", .rating = "4", .stored = 4.0f},
    };
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CostedCreature creature;
        Fill(creature, c);
        // The starting values match no expected result, so an output that is never written fails
        // the checks below.
        float raw = -99.0f;
        CExoString detail("unset"), rating("unset");
        creature.ComputeChallengeRating(&raw, &detail, &rating);
        EXPECT_FLOAT_EQ(raw, c.raw);
        EXPECT_STREQ(detail.Text(), c.detail);
        EXPECT_STREQ(rating.Text(), c.rating);
        EXPECT_FLOAT_EQ(creature.ChallengeRating, c.stored);
        // Null outputs are allowed and change nothing else.
        creature.ChallengeRating = 7.0f;
        // The marker set above makes the stored rating prove that the computation still ran in
        // full.
        creature.ComputeChallengeRating(nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(creature.ChallengeRating, c.stored);
    }
}

TEST_F(CreatureStatsTest, RoundingOfTheSumAtEachBoundary) {
    const struct {
        float sum;
        float adjusted;
        int64_t rounded;
    } cases[] = {
        {1.2f, 0.95f, 1},          {1.6f, 1.6f, 2},           {1.4f, 1.15f, 1},
        {2.5f, 2.5f, 2},           {2.5001f, 2.5001f, 3},     {1.5f, 1.5f, 1},
        {1.4999999f, 1.2499999f, 1}, {0.75f, 0.4f, 0},        {0.7500001f, 0.5000001f, 1},
        {0.5f, 0.15f, 0},          {0.0f, -0.35f, 0},         {-1.0f, -1.35f, -1},
        {3.0f, 3.0f, 3},           {1e30f, 1e30f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        // The function corrects its argument in place, so each row works on a copy.
        float sum = c.sum;
        EXPECT_EQ(RoundChallengeRatingSum(sum), c.rounded) << c.sum;
        EXPECT_FLOAT_EQ(sum, c.adjusted) << c.sum;
    }
    // Not a number fails every ordered comparison, so it needs its own check: it rounds to 0 and
    // the sum itself stays as it was.
    float notANumber = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RoundChallengeRatingSum(notANumber), 0);
    EXPECT_TRUE(std::isnan(notANumber));
}

// Ratings of 1 and above keep their value and only the text is rounded, so 2.6 reads 3. Below 1
// the value itself is replaced by the fraction; -0.1 is under every Min and becomes 0.125 with an
// empty text.
TEST_F(CreatureStatsTest, FormattingTurnsRatingsBelowOneIntoFractions) {
    const struct {
        float value;
        float result;
        const char* text;
    } cases[] = {
        {2.6f, 2.6f, "3"},     {1.0f, 1.0f, "1"},       {0.4f, 0.5f, "CR_1_2"},  {0.3999f, 1.0f / 3, "CR_1_3"},
        {0.15f, 1.0f / 6, "CR_1_6"}, {0.0f, 0.125f, "CR_1_8"}, {-0.1f, 0.125f, ""},
    };
    for (const auto& c : cases) {
        float value = c.value;
        CExoString text("unset");
        TKRCreature::FormatChallengeRating(&value, &text);
        EXPECT_FLOAT_EQ(value, c.result) << c.value;
        EXPECT_STREQ(text.Text(), c.text) << c.value;
        // The first call may have changed the value, so it is set again before checking that the
        // text output can be left out.
        value = c.value;
        TKRCreature::FormatChallengeRating(&value, nullptr);
        EXPECT_FLOAT_EQ(value, c.result) << c.value;
    }
    // With no value to format the call must simply return.
    TKRCreature::FormatChallengeRating(nullptr, nullptr);
}

TEST_F(CreatureStatsTest, ZeroDivisorsAndAnEmptyFractionTableGiveFiniteRatings) {
    // Walk rate 0 on row 0 divides the hit point term by zero; the term becomes 0.
    WriteTable("creaturespeed", TwoDaText({"Label", "WALKRATE", "2DAName"}, {{"Default", "0.00", "DEFAULT"},
                                                                              {"Normal", "2.00", "NORM"}}));
    // The only fraction applies from 0.10 and has a blank denominator, which tests the second
    // division.
    WriteFractions({{"CR_ZERO", "0.10", ""}});
    LoadCache();
    CostedCreature creature;
    // Walk rate 1 is the Normal row of this shorter table. Natural AC 9 alone makes 1.2, so the
    // raw 0.95 below shows that the 30 hit points added nothing.
    RatingCase c{.name = "", .slots = {kFighter1, kNoSlot, kNoSlot}, .hitPoints = 30, .naturalAC = 9, .walkRate = 1};
    Fill(creature, c);
    float raw = 0.0f;
    CExoString detail, rating;
    creature.ComputeChallengeRating(&raw, &detail, &rating);
    EXPECT_FLOAT_EQ(raw, 0.95f);
    EXPECT_STREQ(rating.Text(), "1");
    // A denominator that cannot be read gives the fraction 0, not an infinite rating.
    creature.NaturalAC = 3;
    // Natural AC 3 makes 0.3 + 0.3 = 0.6, less 0.35 = 0.25, which is low enough to reach the
    // fraction table.
    creature.ComputeChallengeRating(&raw, &detail, &rating);
    EXPECT_FLOAT_EQ(raw, 0.25f);
    EXPECT_EQ(creature.ChallengeRating, 0.0f);
    EXPECT_STREQ(rating.Text(), "CR_ZERO");

    // With no rows there is no fraction to pick, so the value must pass through unchanged with an
    // empty text. The zero walk rate is still in place, so the raw value stays 0.25.
    WriteFractions({});
    LoadCache();
    float value = 0.3f;
    CExoString text("unset");
    TKRCreature::FormatChallengeRating(&value, &text);
    EXPECT_FLOAT_EQ(value, 0.3f);
    EXPECT_STREQ(text.Text(), "");
    creature.ChallengeRating = 7.0f;
    creature.ComputeChallengeRating(&raw, &detail, &rating);
    EXPECT_FLOAT_EQ(raw, 0.25f);
    EXPECT_FLOAT_EQ(creature.ChallengeRating, 0.25f);
    EXPECT_STREQ(rating.Text(), "");
}

// The three tables give the full level, three quarters and half, each rounded down: 4, 3 and 2 for
// fighter 4, rogue 4 and wizard 5. The slots are summed, so all three together give 9.
TEST_F(CreatureStatsTest, BaseAttackBonusByAttackTable) {
    const struct {
        Slot slots[3];
        int expected;
    } cases[] = {
        {{{kFighter, 4}, kNoSlot, kNoSlot}, 4},
        {{{kRogue, 4}, kNoSlot, kNoSlot}, 3},
        {{{kWizard, 5}, kNoSlot, kNoSlot}, 2},
        {{{kBroken, 5}, kNoSlot, kNoSlot}, 0},
        {{{kFighter, 4}, {kWizard, 5}, {kRogue, 4}}, 9},
        {{{kFighter, -3}, {kNone, 10}, {kRogue, 1}}, 0},
    };
    for (const auto& c : cases) {
        CostedCreature creature;
        for (int i = 0; i < 3; ++i) {
            creature.Classes[i].ClassId = c.slots[i].classId;
            // The level -3 is stored as 65533 in the unsigned field, and the last case requires
            // that it still adds nothing.
            creature.Classes[i].Level = static_cast<uint16_t>(c.slots[i].level);
        }
        EXPECT_EQ(creature.GetBaseAttackBonus(), c.expected) << c.slots[0].classId << " " << c.slots[0].level;
    }
}

TEST_F(CreatureStatsTest, ClassModifiersSumSavesAndReadRacialAdjustments) {
    // A fresh struct has class -1 and level 0, so slots a caller leaves alone are empty.
    TKRClassModifiers fresh;
    EXPECT_EQ(fresh.ClassIds[0], -1);
    EXPECT_EQ(fresh.Levels[2], 0);

    TKRClassModifiers modifiers;
    modifiers.ClassIds[0] = kFighter;
    modifiers.Levels[0] = 3;
    modifiers.ClassIds[1] = kWizard;  // the table named in another case
    modifiers.Levels[1] = 2;
    modifiers.ClassIds[2] = kFighter;  // level 0 reads row -1: nothing
    modifiers.Race = 1;
    // Fighter 3 reads row 2 (3, 1, 1) and wizard 2 reads row 1 (0, 0, 3), which sum to 3, 1 and 4.
    ComputeClassModifiers(modifiers);
    EXPECT_EQ(modifiers.BaseSaves[0], 3);
    EXPECT_EQ(modifiers.BaseSaves[1], 1);
    EXPECT_EQ(modifiers.BaseSaves[2], 4);
    // In the order strength, dexterity, constitution, intelligence, wisdom, charisma, as in the
    // Ogre row.
    const int32_t ogre[6] = {4, -2, 2, -4, 0, -2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(modifiers.AbilityAdjustments[i], ogre[i]) << i;

    // A saving-throw table the cache lacks adds nothing.
    for (CExoString& name : cache->SavingThrowNames)
        if (name.CompareNoCase("cls_st_good")) name = "elsewhere";
    // CompareNoCase is true on a match, unlike strcmp, so only the fighter's table was renamed.
    // The same struct is used again, and the wizard's 3 on its own shows that the saves start from
    // zero on each call.
    ComputeClassModifiers(modifiers);
    EXPECT_EQ(modifiers.BaseSaves[0], 0);
    EXPECT_EQ(modifiers.BaseSaves[2], 3);
}

TEST_F(CreatureStatsTest, MaxHitPointsAndAbilityModifier) {
    // The results fit score / 2 - 5 with the division truncating toward zero, so -1 gives -5 where
    // rounding down would give -6.
    const struct {
        int score;
        int modifier;
    } abilities[] = {{9, -1}, {1, -5}, {0, -5}, {10, 0}, {11, 0}, {18, 4}, {-1, -5}, {-3, -6}};
    for (const auto& a : abilities) EXPECT_EQ(AbilityModifier(a.score), a.modifier) << a.score;

    // The constitution modifier, after the racial adjustment, counts once a level. Ogre makes 14
    // into 16, so +3 over 3 levels turns 20 into 29, and feat 40 adds 3 more for 32. The total is
    // never below the level count: 2 - 3 = -1 becomes 3.
    const struct {
        const char* name;
        Slot slots[3];
        int16_t hitPoints;
        uint8_t constitution;
        uint8_t race;
        bool toughness;
        int expected;
    } cases[] = {
        {"at least one a level", {{kFighter, 3}, kNoSlot, kNoSlot}, 2, 9, 0, false, 3},
        {"racial constitution", {{kFighter, 2}, {kWizard, 1}, kNoSlot}, 20, 14, 1, false, 29},
        {"feat 40 adds one a level", {{kFighter, 2}, {kWizard, 1}, kNoSlot}, 20, 14, 1, true, 32},
        {"unreadable adjustment", {{kFighter, 2}, kNoSlot, kNoSlot}, 10, 1, 2, false, 2},
        {"no levels", {kNoSlot, kNoSlot, kNoSlot}, 12, 18, 0, false, 12},
    };
    for (const auto& c : cases) {
        CostedCreature creature;
        for (int i = 0; i < 3; ++i) {
            creature.Classes[i].ClassId = c.slots[i].classId;
            creature.Classes[i].Level = static_cast<uint16_t>(c.slots[i].level);
        }
        creature.HitPoints = c.hitPoints;
        creature.Con = c.constitution;
        creature.Race = c.race;
        // Feat 7 comes first so that feat 40 has to be found by searching the list and not only at
        // its start.
        if (c.toughness) creature.Feats = {7, 40};
        EXPECT_EQ(creature.ComputeMaxHitPoints(), c.expected) << c.name;
    }
}

TEST_F(CreatureStatsTest, EquippedCostSkipsSlotsFourteenToSeventeen) {
    const struct {
        const char* name;
        uint32_t cost;
    } items[] = {{"kr_cap", 100}, {"kr_shield", 250}, {"kr_claw", 1000}, {"kr_hide", 3000}, {"kr_ring", 40}};
    for (const auto& item : items) {
        krtest::BlueprintBuilder builder("UTI ");
        builder.Dword("Cost", item.cost);
        WriteBlueprint(builder, item.name, 2025);
    }
    // The claw and hide sit in the skipped range, and kr_gone has no blueprint. That leaves 100 +
    // 250 + 40 = 390.
    const struct {
        int slot;
        const char* item;
    } equipped[] = {{0, "kr_cap"}, {5, "kr_shield"}, {14, "kr_claw"}, {17, "kr_hide"}, {18, "kr_ring"}, {9, "kr_gone"}};

    // The two forms hold equipment differently: the blueprint names its items by resource, while
    // the placed creature owns item instances that carry their own cost.
    TKRCreatureTemplate blueprint;
    TKRCreature placed(TKRContainer::kPlacedForm);
    ASSERT_TRUE(blueprint.Equipment && placed.Equipment);
    ASSERT_EQ(blueprint.Equipment->size(), 22u);
    EXPECT_EQ(blueprint.GetEquippedCost(), 0);
    for (const auto& e : equipped) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(e.item);
        (*blueprint.Equipment)[e.slot] = std::move(entry);
        TKRItemTemplate item;
        // An item that cannot be loaded leaves the placed creature's slot empty, while the
        // blueprint keeps the unresolved name and must count it as 0.
        if (!item.Load(e.item, -1)) continue;
        auto held = std::make_unique<KRInventoryObjectRef>();
        held->Instance = std::make_unique<TKRItemInstance>(nullptr);
        held->Instance->Cost = item.Cost;
        (*placed.Equipment)[e.slot] = std::move(held);
    }
    EXPECT_EQ(blueprint.GetEquippedCost(), 390);
    EXPECT_EQ(placed.GetEquippedCost(), 390);
    // The virtual answers for the blueprint through its creature data.
    TKRCreature& data = blueprint;
    EXPECT_EQ(data.GetEquippedCost(), 390);

    // What remains is the claw, the hide and the unresolved name, so a total of 0 shows that none
    // of them was hidden in the 390.
    for (int slot : {0, 5, 18}) (*blueprint.Equipment)[slot].reset();
    EXPECT_EQ(blueprint.GetEquippedCost(), 0);
}

}  // namespace
