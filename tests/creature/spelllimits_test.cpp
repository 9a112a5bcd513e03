// The spell limits check of the creature dialog's OK over the form model: the class tables of
// the sample and a fixture cleric table with one spell a level, the warnings answered by the
// test in place of the warning dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creature/spelllimits.h"
#include "creatureformfixture.h"
#include "services/tlkstrings.h"

namespace {

// Checks how many memorised spells a class may have before the form's OK has to ask. A test fills
// a class slot and an ability on a form that is never shown, then calls the spell limit check for
// one level, for a class or for a plain count. The check reports through two callbacks, which
// record the texts and reply from the fixture's own fields. The on/off setting is shared by
// address, so switching it off in one check also affects a check made later. A slot's class has to
// be set before its spells are looked up, because that step builds the spell list.
std::string StringOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// These are rows of the class table; the class box on the form stores them one higher.
constexpr int32_t kClassCleric = 2, kClassDruid = 3, kClassFighter = 4, kClassSorcerer = 9, kClassWizard = 10;
// Indexes into the form's AbilityTotal and AbilityBonus.
constexpr int kWisdom = 4, kCharisma = 5;

class SpellLimitTest : public krtest::CreatureFormTest {
protected:
    // Writes a cleric table of three rows, one for each class level from 1 to 3. Row n allows n +
    // 1 spells at each of the ten spell levels, so a level 1 cleric has one of each and a level 3
    // cleric three.
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        std::ofstream table(install + "/ovr/cls_spgn_cler.2da");
        table << "2DA V2.0\n\n  NumSpellLevels";
        for (int level = 0; level < 10; ++level) table << " SpellLevel" << level;
        table << "\n";
        for (int row = 0; row < 3; ++row) {
            table << row << " 10";
            for (int level = 0; level < 10; ++level) table << " " << (row + 1);
            table << "\n";
        }
    }
    void SetUp() override {
        CreatureFormTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the form would be built on an incomplete fixture.
        if (HasFatalFailure()) return;
        form = NewForm(false, false);
        // The return value is the Yes or No of the warning, and a 0 in keep asks for no further
        // warnings. The lambda reads the fields when it is called, so a test can change its answer
        // between two calls on the same check.
        prompts.Warn = [this](const CExoString& text, int32_t* keep) {
            warnings.push_back(StringOf(text));
            *keep = neverAgain ? 0 : 1;
            return answer;
        };
        prompts.Refuse = [this](const CExoString& text) { refusals.push_back(StringOf(text)); };
    }
    // Class `row` at `level` in `slot`, its spell list built.
    void SetClass(int slot, int32_t row, int level) {
        // The box's object is the row plus one: the cleric, row 2, is selected as 3. A failed
        // ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(form->Classes[slot].SelectObject(row + 1));
        form->ClassLevels[slot] = level;
        form->SpellPage.BuildClassSpellList(slot, row);
    }
    // Total and modifier are stored as separate texts and neither is derived from the other, so a
    // test can pair a total of 20 with any modifier.
    void SetAbility(int ability, int total, int modifier) {
        form->AbilityTotal[ability] = CExoString(std::to_string(total).c_str());
        form->AbilityBonus[ability] = CExoString(std::to_string(modifier).c_str());
    }
    // A name that is not found records a failure and yields the first spell, so the caller still
    // gets a valid reference. The slot's list must not be empty.
    TKRSpellStructDef& Spell(int slot, const char* name) {
        for (auto& spell : form->SpellPage.ClassSpells[slot])
            if (StringOf(spell->Name) == name) return *spell;
        ADD_FAILURE() << name;
        return *form->SpellPage.ClassSpells[slot].front();
    }
    std::string Class(uint32_t strRef) { return StringOf(GetTlkString(strRef)); }

    std::unique_ptr<TCreatureForm> form;
    SpellLimitPrompts prompts;
    std::vector<std::string> warnings, refusals;
    bool answer = true, neverAgain = false;
    // 1 keeps the warnings on and 0 turns them off; the checks receive its address.
    int32_t setting = 1;
};

TEST_F(SpellLimitTest, TheBonusGrowsWithTheModifierAndShrinksWithTheLevel) {
    SetClass(0, kClassCleric, 1);  // one spell of each level
    struct Case {
        int modifier, level, count;
        bool warns;
    } cases[] = {
        {2, 0, 2, false}, {2, 2, 2, false}, {2, 3, 2, true},  {5, 0, 3, false}, {5, 1, 3, false},
        {5, 2, 3, true},  {5, 5, 2, false}, {5, 6, 2, true},  {0, 0, 2, false}, {0, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modifier) + " " + std::to_string(c.level));
        // A total of 20 is enough for every spell level in the cases, so only the count can cause
        // a warning.
        SetAbility(kWisdom, 20, c.modifier);
        warnings.clear();
        TSpellLimitCheck check(*form, &setting, prompts);
        const SpellLevelAnswer result = check.CheckSpellLevel(0, c.level, c.count);
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
        EXPECT_EQ(result.Stop, c.warns);
        if (c.warns) {
            // One spell from the table plus the bonus. Modifier 5 at level 1 gives 1 + 8 / 4 = 3,
            // at level 2 it gives 1 + 7 / 4 = 2, and at level 6 3 / 4 leaves no bonus. The max
            // keeps a high level with a low modifier from taking spells away.
            const int allowed = 1 + std::max(0, c.modifier + 4 - c.level) / 4;
            EXPECT_EQ(warnings[0], StringOf(FormatTlkString(67095, GetTlkString(90062), allowed, c.level, c.count)));
        }
    }
}

TEST_F(SpellLimitTest, KnownSpellClassesGetNoBonusAndTheLevelIsHeldToTheTable) {
    SetClass(0, kClassSorcerer, 2);  // five of level 0, two of level 1
    // With a modifier of 10 the bonus formula would add three spells at level 0, yet a sixth spell
    // already warns below.
    SetAbility(kCharisma, 30, 10);
    TSpellLimitCheck check(*form, &setting, prompts);
    EXPECT_FALSE(check.CheckSpellLevel(0, 0, 5).Stop);
    EXPECT_TRUE(check.CheckSpellLevel(0, 0, 6).Stop);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], StringOf(FormatTlkString(67095, GetTlkString(90069), 5, 0, 6)));
    // Level 60 reads the last row: three levels, six of level 0.
    form->ClassLevels[0] = 60;
    warnings.clear();
    EXPECT_FALSE(check.CheckSpellLevel(0, 2, 1).Stop);
    EXPECT_TRUE(check.CheckSpellLevel(0, 3, 1).Stop);
    ASSERT_EQ(warnings.size(), 1u);
    // A spell level the class does not have gets its own text, which names the class alone; an
    // exceeded count also reports the allowed number, the level and the count.
    EXPECT_EQ(warnings[0], StringOf(FormatTlkString(67093, GetTlkString(90069))));
}

TEST_F(SpellLimitTest, TooLowAbilitiesMissingTablesAndClassesWithoutSpells) {
    SetClass(0, kClassCleric, 3);
    TSpellLimitCheck check(*form, &setting, prompts);
    // The total has to reach 10 plus the spell level: 12 is enough for level 2 but not for level
    // 3, and 9 fails even for level 0. The count of 1 stays within the table's three.
    SetAbility(kWisdom, 12, 1);
    EXPECT_TRUE(check.CheckSpellLevel(0, 3, 1).Stop);
    EXPECT_FALSE(check.CheckSpellLevel(0, 2, 1).Stop);
    SetAbility(kWisdom, 9, -1);
    EXPECT_TRUE(check.CheckSpellLevel(0, 0, 1).Stop);
    const std::string tooLow = StringOf(FormatTlkString(67094, GetTlkString(90062), GetTlkString(136)));
    EXPECT_EQ(warnings, (std::vector<std::string>{tooLow, tooLow}));
    // No druid table: the level counts as too high.
    warnings.clear();
    SetClass(1, kClassDruid, 4);
    SetAbility(kWisdom, 18, 4);
    EXPECT_TRUE(check.CheckSpellLevel(1, 0, 1).Stop);
    EXPECT_EQ(warnings, (std::vector<std::string>{StringOf(FormatTlkString(67093, GetTlkString(90063)))}));
    // A fighter casts nothing and is refused.
    SetClass(2, kClassFighter, 1);
    // The refusal goes through the other callback, which has no answer to give, so the result is
    // not accepted whatever the test would have replied.
    const SpellLevelAnswer fighter = check.CheckSpellLevel(2, 0, 1);
    EXPECT_FALSE(fighter.Accept);
    EXPECT_EQ(refusals, (std::vector<std::string>{StringOf(GetTlkString(67091))}));
    // Nothing memorised, or the setting off, accepts without a word.
    warnings.clear();
    // A count of 0 is accepted before the class matters, even for the fighter refused above.
    EXPECT_TRUE(check.CheckSpellLevel(2, 0, 0).Accept);
    // The check made earlier sees this change because it reads the setting through the pointer.
    setting = 0;
    EXPECT_TRUE(check.CheckSpellLevel(0, 9, 40).Accept);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SpellLimitTest, ClassChecksStopAtTheFirstAnswerAndNeverWarnAgainEndsThem) {
    SetClass(0, kClassCleric, 1);
    SetAbility(kWisdom, 20, 0);
    // Counts[0] holds the copies memorised without metamagic.
    Spell(0, "Mend").Counts[0] = 3;       // level 1: two too many
    Spell(0, "Stone Skin").Counts[0] = 3;  // level 3 too
    SetClass(1, kClassWizard, 1);
    SetAbility(3, 10, 0);
    Spell(1, "Spark").Counts[0] = 9;  // three of level 0 allowed, and one bonus
    {
        TSpellLimitCheck check(*form, &setting, prompts);
        answer = false;
        // Level 3 is over its limit as well, but the single warning shows that a No ends the check
        // at level 1.
        EXPECT_FALSE(check.CheckClassSpells(0)) << "No keeps the dialog open";
        EXPECT_EQ(warnings.size(), 1u);
        answer = true;
        warnings.clear();
        EXPECT_TRUE(check.CheckClassSpells(0)) << "Yes skips the rest of the class";
        EXPECT_EQ(warnings.size(), 1u);
        // The warnings are not cleared before this call, so the wizard's own warning brings the
        // total to two.
        EXPECT_TRUE(check.CheckClassSpells(1));
        EXPECT_EQ(warnings.size(), 2u) << "the next slot is checked";
        EXPECT_TRUE(check.CheckClassSpells(2)) << "an empty slot has nothing memorised";
    }
    // From here the callback writes 0 into keep, which the check has to carry over to the setting.
    neverAgain = true;
    warnings.clear();
    TSpellLimitCheck check(*form, &setting, prompts);
    EXPECT_TRUE(check.CheckClassSpells(0));
    EXPECT_EQ(setting, 0);
    EXPECT_TRUE(check.CheckClassSpells(1));
    // A check built after the setting was turned off stays silent too, so the cleric's excess goes
    // unreported.
    TSpellLimitCheck later(*form, &setting, prompts);
    EXPECT_TRUE(later.CheckClassSpells(0));
    EXPECT_EQ(warnings.size(), 1u) << "nothing is checked once the warning is off";
}

TEST_F(SpellLimitTest, MetamagicCountsOnlyWhileItsFeatIsSelected) {
    SetClass(0, kClassCleric, 1);
    // The table has to be loaded before counting, as it supplies the levels that metamagic adds to
    // a spell.
    form->SpellPage.LoadMetamagicTable();
    Spell(0, "Mend").Counts[0] = 1;
    Spell(0, "Mend").Counts[2] = 2;  // Extend: casting level 2
    TSpellLimitCheck check(*form, &setting, prompts);
    // The two extended copies do not fall back to the spell's own level: the result is 1, not 3.
    EXPECT_EQ(check.CountAtLevel(0, 1), 1);
    EXPECT_EQ(check.CountAtLevel(0, 2), 0);
    // Selecting the feat is enough for the same check to count the extended copies at 1 + 1 = 2.
    form->FeatPage.SelectFeat(1);
    EXPECT_EQ(check.CountAtLevel(0, 2), 2);
    EXPECT_EQ(check.CountAtLevel(0, 1), 1);
}

}  // namespace
