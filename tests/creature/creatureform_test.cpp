// The creature dialog's form model on the sample game: the transfer of every field, the
// derived statistics, the class slots, the skills grid and the resref rules of saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creatureformfixture.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"

namespace {

using krtest::CreatureFormTest;

// A CExoString may hold a null pointer, from which a std::string must not be built. Null and ""
// compare as equal this way.
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Keeps the stored order, so comparisons of spell lists are sensitive to order, unlike those of
// feats and special abilities.
std::vector<int> SpellsOf(const TKRClass& slot, int list) {
    std::vector<int> spells;
    for (const auto& entry : slot.SpellLists[list]) spells.push_back(entry->Spell);
    return spells;
}

// Works on its own copy, so the creature's feat list keeps its order.
std::vector<uint16_t> Sorted(std::vector<uint16_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// (spell, caster level) of each special ability, sorted.
std::vector<std::pair<uint16_t, uint8_t>> AbilitiesOf(const TKRCreature& creature) {
    std::vector<std::pair<uint16_t, uint8_t>> abilities;
    for (const KRSpecialAbility& ability : creature.SpecialAbilities)
        abilities.emplace_back(ability.Spell, ability.CasterLevel);
    std::sort(abilities.begin(), abilities.end());
    return abilities;
}

// Gives the first item with exactly this text, or -1, which is also the Index of a box with
// nothing selected.
int ItemOf(const CreatureFormList& list, const char* text) {
    for (int i = 0; i < list.Count(); ++i)
        if (Text(list.Items[static_cast<size_t>(i)].Text) == text) return i;
    return -1;
}

// Loads each blueprint into a form and saves it to a new template without touching the form, then
// compares the two.
TEST_F(CreatureFormTest, LoadedAndSavedUnchangedKeepsEveryField) {
    for (const char* name : {"kr_wayfarer", "kr_twoclass", "kr_boulder"}) {
        SCOPED_TRACE(name);
        auto original = Blueprint(name);
        auto form = NewForm(false, false);
        form->LoadObject(*original);
        // Starts out with default values, so a field that the save leaves out shows up as a
        // difference wherever the blueprint holds something else.
        TKRCreatureTemplate saved;
        form->SaveToBlueprintData(saved);

        EXPECT_EQ(saved.TemplateResRef, original->TemplateResRef);
        EXPECT_TRUE(saved.FirstName == original->FirstName);
        EXPECT_TRUE(saved.LastName == original->LastName);
        EXPECT_EQ(Text(saved.Tag), Text(original->Tag));
        EXPECT_EQ(Text(saved.Subrace), Text(original->Subrace));
        EXPECT_EQ(Text(saved.Comment), Text(original->Comment));
        EXPECT_EQ(saved.Race, original->Race);
        EXPECT_EQ(saved.Appearance, original->Appearance);
        EXPECT_EQ(saved.Gender, original->Gender);
        EXPECT_EQ(saved.Phenotype, original->Phenotype);
        EXPECT_EQ(saved.PortraitId, original->PortraitId);
        EXPECT_EQ(saved.FactionID, original->FactionID);
        EXPECT_EQ(saved.Str, original->Str);
        EXPECT_EQ(saved.Cha, original->Cha);
        EXPECT_EQ(saved.HitPoints, original->HitPoints);
        EXPECT_EQ(saved.CurrentHitPoints, saved.HitPoints) << "a blueprint is unhurt";
        EXPECT_EQ(saved.FortBonus, original->FortBonus);
        // Off-grid alignments stay as stored while the box is not changed.
        EXPECT_EQ(saved.GoodEvil, original->GoodEvil);
        EXPECT_EQ(saved.LawfulChaotic, original->LawfulChaotic);
        EXPECT_EQ(saved.BodyBag, original->BodyBag);
        EXPECT_EQ(saved.Lootable, original->Lootable);
        EXPECT_EQ(saved.PerceptionRange, original->PerceptionRange);
        EXPECT_EQ(saved.SoundSetFile, original->SoundSetFile);
        // The pages write their own entries in their order, then those they cannot show.
        EXPECT_EQ(Sorted(saved.Feats), Sorted(original->Feats));
        EXPECT_EQ(AbilitiesOf(saved), AbilitiesOf(*original));
        // Runs over unused slots as well, so an empty slot must come back empty and not as a class
        // of level 0.
        for (int slot = 0; slot < TKRCreature::kClassSlots; ++slot) {
            EXPECT_EQ(saved.Classes[slot].ClassId, original->Classes[slot].ClassId) << slot;
            EXPECT_EQ(saved.Classes[slot].Level, original->Classes[slot].Level) << slot;
            for (int list = 0; list < TKRClass::kSpellListCount; ++list)
                EXPECT_EQ(SpellsOf(saved.Classes[slot], list), SpellsOf(original->Classes[slot], list));
        }
        for (int skill = 0; skill < SkillCount; ++skill)
            EXPECT_EQ(saved.GetSkillRank(skill), original->GetSkillRank(skill)) << skill;
        EXPECT_EQ(saved.VarTable->GetList().size(), original->VarTable->GetList().size());
        // The cast selects the Equals of the container part, so this line compares what the
        // creature carries.
        EXPECT_TRUE(static_cast<const TKRContainer&>(saved).Equals(*original));
    }
}

TEST_F(CreatureFormTest, EdgeValuesOfTheTransfer) {
    // kr_twoclass: DecayTime 5500 ms, WalkRate 0, sound set 0, perception row 9.
    auto twoClass = Blueprint("kr_twoclass");
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    // The form shows whole seconds: 5500 ms become 5, and saving writes 5 * 1000 = 5000, so the
    // half second is lost even without an edit.
    EXPECT_EQ(form->DecayTime, 5);
    EXPECT_EQ(form->MovementRate.Index, TCreatureForm::kDefaultMovementIndex) << "WalkRate 0 selects nothing";
    // Boxes keep table rows as the objects of their items. The 9 is such a row and not a position
    // in the list.
    EXPECT_EQ(form->Perception.SelectedObject(-1), 9);
    EXPECT_EQ(form->Treasure.SelectedObject(-1), 2);
    TKRCreatureTemplate saved;
    form->SaveToBlueprintData(saved);
    EXPECT_EQ(saved.DecayTime, 5000u);
    // The default movement item stands for rate 7, so a stored 0 does not survive, unlike the
    // unknown rows further down.
    EXPECT_EQ(saved.WalkRate, 7);

    // Portrait 0 shows the appearance's default, which is then saved.
    twoClass->PortraitId = 0;
    // The same form is loaded repeatedly in this test, so each load has to replace what the
    // previous one left behind.
    form->LoadObject(*twoClass);
    EXPECT_EQ(Text(form->Portrait), "po_hu__");
    EXPECT_EQ(form->FPortraitId, 0) << "no portraits row has that name";
    twoClass->PortraitId = 2;
    form->LoadObject(*twoClass);
    EXPECT_EQ(form->FPortraitId, 2);

    // Unknown rows select nothing and keep the stored value.
    twoClass->Race = 200;
    twoClass->BodyBag = 90;
    twoClass->StartingPackage = 77;
    twoClass->PerceptionRange = 3;
    twoClass->Appearance = 900;
    form->LoadObject(*twoClass);
    EXPECT_EQ(form->Race.Index, -1);
    EXPECT_EQ(form->Treasure.Index, -1);
    EXPECT_EQ(form->Perception.Index, -1);
    TKRCreatureTemplate kept;
    form->SaveToBlueprintData(kept);
    EXPECT_EQ(kept.Race, 200);
    EXPECT_EQ(kept.BodyBag, 90);
    EXPECT_EQ(kept.PerceptionRange, 3);
    EXPECT_EQ(kept.Appearance, 900);
}

// The index is 3 * the lawful-chaotic band + the good-evil band, where 0 is the high band and 2
// the low one. 76 still counts as high, 74 and 26 as middle and 24 as low, so (76, 24) gives 3 * 0
// + 2 = 2 and (24, 76) gives 3 * 2 + 0 = 6.
TEST_F(CreatureFormTest, AlignmentBoxAndItsStoredValues) {
    struct Case {
        int lawfulChaotic, goodEvil, index;
    };
    const Case cases[] = {
        {100, 100, 0}, {100, 50, 1}, {100, 0, 2}, {50, 100, 3}, {50, 50, 4}, {50, 0, 5}, {0, 100, 6},
        {0, 50, 7},    {0, 0, 8},    {45, 60, 4}, {76, 24, 2}, {74, 26, 4}, {255, 255, 0}, {24, 76, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCreatureForm::AlignmentIndex(c.lawfulChaotic, c.goodEvil), c.index)
            << c.lawfulChaotic << "," << c.goodEvil;

    auto wayfarer = Blueprint("kr_wayfarer");  // LawfulChaotic 45, GoodEvil 60
    auto form = NewForm(false, false);
    // The saved grid values depend on the position in this list, so its length has to match the
    // nine indexes of the cases above.
    ASSERT_EQ(form->Alignment.Count(), TCreatureForm::kAlignmentCount);
    form->LoadObject(*wayfarer);
    EXPECT_EQ(form->Alignment.Index, 4);
    // Picking an alignment writes its grid values.
    form->Alignment.Index = 6;
    // Setting Index does not raise this flag. Without it the save would keep the stored 45 and 60
    // in place of the 0 and 100 of item 6.
    form->AlignmentChanged = true;
    TKRCreatureTemplate saved;
    form->SaveObject(saved);
    EXPECT_EQ(saved.LawfulChaotic, 0);
    EXPECT_EQ(saved.GoodEvil, 100);
}

// Damage is base minus current, and it is carried over to the new base: 10 - 6 = 4 gives 20 - 4 =
// 16. Someone alive must end with a total of at least 1, and someone dead must not come back to
// life through a higher base.
TEST_F(CreatureFormTest, HitPointRuleKeepsDamageAndLife) {
    struct Case {
        const char* what;
        int hitPoints, current, maximum;  // as loaded
        int newBase;                       // the base hit points edited
        int expectedCurrent;
    };
    // Max - HitPoints is the bonus above the base (here the form recomputes MaxHitPoints from
    // the edited base, so b stays the loaded bonus).
    const Case cases[] = {
        {"unhurt", 10, 10, 12, 20, 20},
        {"hurt keeps its damage", 10, 6, 12, 20, 16},
        {"alive stays alive when lowered", 10, 3, 12, 2, -1},
        {"dead stays at its total", 10, -4, 12, 20, -4},
        {"dead with the base lowered", 10, -4, 12, 5, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKRCreatureInstance placed(nullptr, nullptr);
        placed.HitPoints = static_cast<int16_t>(c.hitPoints);
        placed.CurrentHitPoints = static_cast<int16_t>(c.current);
        placed.MaxHitPoints = static_cast<int16_t>(c.maximum);
        TCreatureForm form(true, false);
        // No object is loaded here, so the test fills in what the rule needs to remember from
        // before the edit: the damage, the total and whether that total was above 0.
        form.FDamage = c.hitPoints - c.current;
        form.FCurrentTotal = c.maximum - c.hitPoints + c.current;
        form.FAlive = form.FCurrentTotal > 0;
        form.HitPoints = c.newBase;
        TKRCreatureInstance out(nullptr, nullptr);
        // The rule reads the new maximum to find the bonus, so it has to be set before the call.
        // For a new base of 2 it is 2 + (12 - 10) = 4.
        out.MaxHitPoints = static_cast<int16_t>(c.newBase + (c.maximum - c.hitPoints));
        form.ApplyHitPointRule(out);
        EXPECT_EQ(out.HitPoints, c.newBase);
        EXPECT_EQ(out.CurrentHitPoints, c.expectedCurrent);
        const int total = out.MaxHitPoints - out.HitPoints + out.CurrentHitPoints;
        // Holds for all the cases: editing the base neither kills nor revives.
        EXPECT_EQ(total > 0, form.FAlive);
    }
}

TEST_F(CreatureFormTest, AbilitiesSavesHitPointsAndArmourClass) {
    auto twoClass = Blueprint("kr_twoclass");  // Sorcerer 2, Wizard 1, toughness feat
    // The race is set before loading, so the totals include its modifiers: Dexterity 18 + 2 = 20
    // gives (20 - 10) / 2 = 5, and Constitution 6 - 2 = 4 gives -3.
    twoClass->Race = 1;                          // Dex +2, Con -2
    twoClass->Str = 3;
    twoClass->Dex = 18;
    twoClass->Con = 6;
    twoClass->HitPoints = 5;
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    EXPECT_EQ(Text(form->AbilityTotal[1]), "20");
    EXPECT_EQ(Text(form->AbilityBonus[1]), "5");
    EXPECT_EQ(Text(form->RacialModifier[2]), "-2");
    EXPECT_EQ(Text(form->AbilityTotal[2]), "4");
    EXPECT_EQ(Text(form->AbilityBonus[2]), "-3");
    // Three levels at -3: the base is at least 4 per level; the toughness feat adds 3.
    EXPECT_EQ(form->HitPointsMinimum, 12);
    EXPECT_EQ(form->HitPoints, 12);
    EXPECT_EQ(Text(form->HPBonus), "-6");
    EXPECT_EQ(Text(form->HPTotal), "6");
    // The toughness feat is among the feats the page keeps aside. With it gone the bonus is -9 and
    // the total 12 - 9 = 3; the texts follow after the refresh.
    form->FeatPage.KeptFeats.clear();
    form->RefreshHitPoints();
    EXPECT_EQ(Text(form->HPTotal), "3") << "at least one per level";
    // Saves never go below 0.
    for (int save = 0; save < TCreatureForm::kSaveCount; ++save)
        EXPECT_GE(std::stoi(Text(form->SaveTotal[save])), 0) << save;
    form->Abilities[4] = 3;  // a Wisdom bonus of -4
    // With no extra bonus the third save is its base plus the Wisdom bonus. A score of 3 gives -4
    // because halving -7 rounds down.
    form->SaveBonus[2] = 0;
    form->RefreshSaves();
    // The expected value is worked out from the base shown, so the test does not depend on the
    // numbers in the class tables.
    EXPECT_EQ(std::stoi(Text(form->SaveTotal[2])), std::max(0, std::stoi(Text(form->SaveBase[2])) - 4));
    // Armour class: natural + Dexterity + size + 10, the size from the appearance.
    EXPECT_EQ(Text(form->ACTotal), "15");
    // SelectObject finds the item by its table row. The test then calls the change method itself,
    // as it does after setting the race and class boxes.
    form->Appearance.SelectObject(3);  // size category 4: -1
    form->AppearanceChanged();
    form->RefreshAbilities();
    EXPECT_EQ(Text(form->ACSize), "-1");
    EXPECT_EQ(Text(form->ACTotal), "14");
    EXPECT_FALSE(form->PhenotypeEnabled);
    EXPECT_EQ(form->MovementRate.Index, TCreatureForm::kDefaultMovementIndex);
    // This appearance has no separate body parts, and the phenotype box is closed along with it.
    EXPECT_EQ(form->FBodyPartCount, 0);
    // A race without player names disables the random-name buttons.
    form->Race.SelectObject(7);
    form->RaceChanged();
    EXPECT_FALSE(form->RandomNamesEnabled);
    // Going back to a race with names shows that the flag is worked out anew and does not stay
    // off.
    form->Race.SelectObject(6);
    form->RaceChanged();
    EXPECT_TRUE(form->RandomNamesEnabled);
}

TEST_F(CreatureFormTest, ClassSlotsBlankItemsAndPackages) {
    auto wayfarer = Blueprint("kr_wayfarer");  // Fighter 1
    auto form = NewForm(false, false);
    form->LoadObject(*wayfarer);
    // Positions are looked up by text because the boxes of the later slots may start with a blank
    // item, which shifts the rest by one.
    const int fighter = ItemOf(form->Classes[0], "Fighter");
    ASSERT_EQ(form->Classes[0].Index, fighter);
    ASSERT_EQ(Text(form->Classes[1].Items[0].Text), " ");
    EXPECT_EQ(form->Classes[1].Index, 0);
    // The third box stays closed while the second slot is blank, so no gap can arise between the
    // classes.
    EXPECT_FALSE(form->ClassBoxEnabled[2]);
    EXPECT_EQ(Text(form->Package.Items.at(0).Text), "Swordhand");

    // The class of slot 1 in slot 2 snaps back.
    form->Classes[1].Index = ItemOf(form->Classes[1], "Fighter");
    form->ClassChanged(1);
    EXPECT_EQ(form->Classes[1].Index, 0);
    // A second class: its level controls and the third box open; its package joins the list.
    form->Classes[1].Index = ItemOf(form->Classes[1], "Sorcerer");
    form->ClassChanged(1);
    EXPECT_TRUE(form->ClassLevelEnabled[1]);
    EXPECT_TRUE(form->ClassBoxEnabled[2]);
    EXPECT_GE(ItemOf(form->Package, "Emberwitch"), 0);
    form->Package.Index = ItemOf(form->Package, "Emberwitch");
    // A third class removes the blank from slot 2; clearing it puts the blank back on top.
    const int sorcerer = form->Classes[1].Index;
    form->Classes[2].Index = ItemOf(form->Classes[2], "Wizard");
    form->ClassChanged(2);
    EXPECT_NE(Text(form->Classes[1].Items[0].Text), " ");
    // Taking out the blank at 0 moves the items up by one, so the same class is now at sorcerer -
    // 1. The selection has to follow the class and not the number.
    EXPECT_EQ(form->Classes[1].Index, sorcerer - 1);
    EXPECT_EQ(Text(form->Package.Items.at(static_cast<size_t>(form->Package.Index)).Text), "Emberwitch")
        << "the remembered package is selected again";
    // Position 0 of the last box is its blank, so this clears the slot. The second slot is then
    // the last one in use and may be cleared again.
    form->Classes[2].Index = 0;
    form->ClassChanged(2);
    EXPECT_EQ(Text(form->Classes[1].Items[0].Text), " ");
    EXPECT_EQ(form->Classes[1].Index, sorcerer);
    EXPECT_FALSE(form->ClassLevelEnabled[2]);

    TKRCreatureTemplate saved;
    form->SaveToBlueprintData(saved);
    // Saved are the classes' table rows, 4 for Fighter and 9 for Sorcerer, and not positions in
    // the boxes.
    EXPECT_EQ(saved.Classes[0].ClassId, 4);
    EXPECT_EQ(saved.Classes[1].ClassId, 9);
    // The level was never set in this test, so a newly chosen class starts at 1, while the cleared
    // slot is saved as class -1 with level 0.
    EXPECT_EQ(saved.Classes[1].Level, 1);
    EXPECT_EQ(saved.Classes[2].ClassId, -1);
    EXPECT_EQ(saved.Classes[2].Level, 0);
    EXPECT_EQ(saved.StartingPackage, 2);

    // A slot whose class changes drops the spell list of the old class.
    auto twoClass = Blueprint("kr_twoclass");
    form->LoadObject(*twoClass);
    // The second slot held Wizard until now. Its spells belong to that class and must not pass to
    // Fighter.
    form->Classes[1].Index = ItemOf(form->Classes[1], "Fighter");
    form->ClassChanged(1);
    TKRCreatureTemplate changed;
    form->SaveToBlueprintData(changed);
    EXPECT_EQ(changed.Classes[1].ClassId, 4);
    EXPECT_TRUE(SpellsOf(changed.Classes[1], 0).empty());
    // The braces make a list with the one spell 0, not an empty one.
    EXPECT_EQ(SpellsOf(changed.Classes[0], 0), std::vector<int>{0}) << "the other slot keeps its spells";
}

TEST_F(CreatureFormTest, SkillsGridClampsAndRestores) {
    auto twoClass = Blueprint("kr_twoclass");  // a skill list shorter than the table
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    // The grid has a row for each skill of the table, even where the creature's own list ends
    // earlier.
    ASSERT_EQ(form->SkillRowCount(), SkillCount);
    EXPECT_EQ(Text(form->SkillCells[1]), "3");
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The order counts, since all are typed into the same cell. Numbers are held within 0 to 250
    // and an empty or unreadable text gives 0, but a single space restores the last value, the 7
    // entered just before it.
    const Case cases[] = {{"12", "12"}, {"300", "250"}, {"-4", "0"}, {"", "0"}, {"x", "0"}, {"7", "7"}, {" ", "7"}};
    for (const Case& c : cases)
        EXPECT_EQ(Text(form->CommitSkillCell(2, CExoString(c.typed))), c.shown) << c.typed;
    // Grid rows start at 1, unlike SkillCells and the skill numbers: row 3 is skill 2, and row 2
    // edited above is skill 1, as the saved rank shows.
    EXPECT_EQ(form->SkillHelpStrRef(3), 90242u);
    TKRCreatureTemplate saved;
    form->SaveObject(saved);
    EXPECT_EQ(saved.GetSkillRank(1), 7);
    EXPECT_EQ(saved.GetSkillRank(9), 4);
    // Saving writes a rank for each skill of the table, so the short list has grown to full
    // length.
    EXPECT_EQ(static_cast<int>(saved.Skills.size()), SkillCount);
}

// The skills table with a skill that has no name: it gets no row.
class CreatureFormHiddenSkill : public CreatureFormTest {
protected:
    // The table goes into the override folder and takes the place of the sample game's own, which
    // the test confirms by a SkillCount of 4. In a 2DA file **** marks a cell without a value,
    // here the name of skill 1.
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        std::ofstream out(install + "/ovr/skills.2da");
        out << "2DA V2.0\n\n   Label          Name  Description\n"
               "0  AnimalEmpathy  90210 90240\n"
               "1  Concentration  ****  90241\n"
               "2  DisableTrap    90212 90242\n"
               "3  Discipline     90213 90243\n";
    }
};

// With skill 1 hidden, the three rows stand for skills 0, 2 and 3, so a row can no longer be
// turned into a skill by subtracting 1. An edit in row 2 must reach skill 2 and leave the rank 3
// of skill 1 alone.
TEST_F(CreatureFormHiddenSkill, AHiddenSkillKeepsItsRank) {
    auto twoClass = Blueprint("kr_twoclass");  // ranks 0, 3, 0, 0
    auto form = NewForm(false, false);
    ASSERT_EQ(SkillCount, 4);
    ASSERT_EQ(form->SkillRowCount(), 3);
    form->LoadObject(*twoClass);
    // SkillNames counts from 0 without the hidden skill, so entry 1 is the name of skill 2.
    EXPECT_EQ(Text(form->SkillNames[1]), Text(GetTlkString(90212)));
    EXPECT_EQ(form->SkillHelpStrRef(2), 90242u) << "the row after the hidden skill";
    form->CommitSkillCell(2, CExoString("9"));
    TKRCreatureTemplate saved;
    form->SaveObject(saved);
    EXPECT_EQ(saved.GetSkillRank(1), 3);
    EXPECT_EQ(saved.GetSkillRank(2), 9);
}

TEST_F(CreatureFormTest, ResRefChecksAndBlueprintSaving) {
    int asked = 0, taken = 0, failed = 0;
    bool answer = true;
    // Replaces the message boxes with counters. They are shared by the forms in this test, so the
    // expected numbers add up from one form to the next.
    const auto prompts = [&](TCreatureForm& form) {
        form.Prompts.AskMakeSafe = [&] { ++asked; return answer; };
        form.Prompts.TellNameTaken = [&] { ++taken; };
        form.Prompts.WarnWriteFailed = [&](const CResRef&) { ++failed; };
    };
    // Copy mode: a unique proposal without the reserved prefix.
    auto copy = NewForm(false, true);
    prompts(*copy);
    // The proposal drops the "kr_" of the original and adds a number, so the copy does not collide
    // with the blueprint it was made from.
    ASSERT_TRUE(copy->CheckResRef(CResRef("kr_wayfarer"), true));
    EXPECT_EQ(Text(copy->FResRefText), "wayfarer001");
    copy->LoadObject(*Blueprint("kr_wayfarer"));
    // Set again because LoadObject has run since the proposal, so the save does not depend on what
    // loading leaves in the box.
    copy->FResRefText = "wayfarer001";
    copy->FPaletteCategory = 1;
    TKRCreatureTemplate first;
    ASSERT_TRUE(copy->SaveBlueprint(first));
    EXPECT_TRUE(WorkFileExists("wayfarer001.utc"));
    // A successful save makes the name the accepted one. The refused save that follows falls back
    // to it.
    EXPECT_EQ(copy->FResRef, CResRef("wayfarer001"));
    // An existing name is refused; the name falls back to the last accepted one.
    copy->FResRefText = "kr_boulder";
    TKRCreatureTemplate second;
    EXPECT_FALSE(copy->SaveBlueprint(second));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(Text(copy->FResRefText), "wayfarer001");
    // An unsafe name asks: No keeps the dialog, Yes saves the cleaned name.
    copy->FResRefText = "my wayfarer!";
    answer = false;
    // The typed name is not entered again before the next save, and that save asks once more, so a
    // No leaves it in the box.
    EXPECT_FALSE(copy->SaveBlueprint(second));
    EXPECT_EQ(asked, 1);
    answer = true;
    EXPECT_TRUE(copy->SaveBlueprint(second));
    EXPECT_EQ(asked, 2);
    // Nothing of the typed name is left: the replacement is the general name "creature".
    EXPECT_EQ(copy->FResRef, CResRef("creature"));
    EXPECT_TRUE(WorkFileExists("creature.utc"));

    // Blueprint mode overwrites its own file, keeping the spelling of the existing file.
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the form looks for it. It holds one byte, so a size above 1 later proves that it
        // was overwritten.
        std::ofstream(std::filesystem::path(work) / "Kr_Own.UTC") << "x";
        auto own = NewForm(false, false);
        prompts(*own);
        ASSERT_TRUE(own->CheckResRef(CResRef("kr_own"), true));
        own->LoadObject(*Blueprint("kr_wayfarer"));
        own->FResRefText = "kr_own";
        // The name counts as the form's own because it equals FResRef; without that the existing
        // file would make it a taken name.
        own->FResRef = CResRef("kr_own");
        TKRCreatureTemplate blueprint;
        ASSERT_TRUE(own->SaveBlueprint(blueprint));
        // No second file with the lower-case spelling may appear beside the existing one.
        EXPECT_FALSE(WorkFileExists("kr_own.utc"));
        EXPECT_GT(std::filesystem::file_size(std::filesystem::path(work) / "Kr_Own.UTC"), 1u);
        EXPECT_EQ(blueprint.ResourceType, 2027);
    }
    // Nothing is written with writing off; a failed write is reported.
    auto quiet = NewForm(false, false);
    prompts(*quiet);
    quiet->FResRefText = "kr_quiet";
    // With writing off the save still succeeds and just leaves out the file, so callers can't take
    // true as proof that a file exists.
    quiet->FWriteFile = false;
    TKRCreatureTemplate unwritten;
    EXPECT_TRUE(quiet->SaveBlueprint(unwritten));
    EXPECT_FALSE(WorkFileExists("kr_quiet.utc"));
    quiet->FWriteFile = true;
    // The folder does not exist, so the write must fail. Now the result is false and the warning
    // is called once.
    quiet->SetFolder(CExoString((folder.Path() + "\\missing\\deeper").c_str()));
    EXPECT_FALSE(quiet->SaveBlueprint(unwritten));
    EXPECT_EQ(failed, 1);

    // A placed creature saved as a blueprint may not take an existing name either.
    TCreatureForm asBlueprint(true, false);
    asBlueprint.Setup();
    prompts(asBlueprint);
    asBlueprint.SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
    asBlueprint.FSaveAsBlueprint = true;
    asBlueprint.FResRefText = "wayfarer001";
    TKRCreatureTemplate overwrite;
    EXPECT_FALSE(asBlueprint.SaveBlueprint(overwrite));
    // The first refusal came from the copy form; this is the second on the shared counter.
    EXPECT_EQ(taken, 2);

    // The resref box: emptied it keeps the name; OK needs 1 to 16 characters for blueprints.
    EXPECT_EQ(Text(copy->ResRefExit(CExoString())), Text(copy->FResRefText));
    EXPECT_FALSE(copy->ResRefAcceptable(CExoString()));
    TCreatureForm placed(true, false);
    // A placed creature is not saved under a file name of its own, so an empty resref is accepted.
    EXPECT_TRUE(placed.ResRefAcceptable(CExoString()));
}

// CheckOk returns the string number of the message that refuses OK, or 0 to accept. Each step
// breaks or mends one thing, so the result shows which check answers first.
TEST_F(CreatureFormTest, OkRefusalsInOrder) {
    auto wayfarer = Blueprint("kr_wayfarer");
    auto form = NewForm(false, false);
    form->LoadObject(*wayfarer);
    bool missing = false;
    // 255 stands for no category chosen, which a blueprint may not have.
    form->FPaletteCategory = 255;
    EXPECT_EQ(form->CheckOk(missing), 67083u);
    form->FPaletteCategory = 1;
    EXPECT_EQ(form->CheckOk(missing), 0u);
    // Head and body parts are both emptied, so no part of the body is left to show.
    std::fill(std::begin(form->FBodyParts), std::end(form->FBodyParts), uint8_t{0});
    form->FHead = 0;
    EXPECT_EQ(form->CheckOk(missing), 67088u);
    // The body is still empty here, yet the portrait's message comes back, so the portrait is
    // checked before the body parts.
    form->FPortraitId = 0;
    EXPECT_EQ(form->CheckOk(missing), 67073u);
    // An appearance the table lacks passes the body-part check with its message.
    form->FPortraitId = 1;
    form->FAppearance = 900;
    // The head and parts are still 0. The unknown appearance skips their check, and the caller
    // learns of it through the flag and not through the result.
    EXPECT_EQ(form->CheckOk(missing), 0u);
    EXPECT_TRUE(missing);
    // A placed creature needs no category.
    TCreatureForm placed(true, false);
    placed.FPortraitId = 1;
    // The head is set so that the body-part check passes. The category is left as constructed.
    placed.FHead = 1;
    EXPECT_EQ(placed.CheckOk(missing), 0u);
}

TEST_F(CreatureFormTest, TreasureListAndDecayAndLootable) {
    auto form = NewForm(false, false);
    ASSERT_EQ(form->Treasure.Count(), 4);
    EXPECT_EQ(Text(form->Treasure.Items[0].Text), "Default pile");
    EXPECT_EQ(form->Treasure.Items[0].Object, 0);
    EXPECT_EQ(Text(form->Treasure.Items[1].Text), "Bones");
    EXPECT_EQ(Text(form->Treasure.Items[2].Text), "Cairn");
    EXPECT_EQ(Text(form->Treasure.Items[3].Text), "Satchel 100%") << "a '%' stays as it is";
    // A creature whose own body can be looted leaves no separate pile, so the treasure box is
    // closed.
    form->Lootable = true;
    form->LootableChanged();
    EXPECT_FALSE(form->TreasureEnabled);
    struct Case {
        const char* typed;
        int entered, expected;
    };
    // The second value is what the box held on entry: "abc" can't be read and gives back 9, 40000
    // is cut to the maximum of 32767, and 120 passes unchanged.
    const Case cases[] = {{"0", 5, 5}, {"40000", 5, 32767}, {"abc", 9, 9}, {"120", 5, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(TCreatureForm::ClampTyped(CExoString(c.typed), c.entered, TCreatureForm::kDecayMin,
                                            TCreatureForm::kDecayMax),
                  c.expected)
            << c.typed;
    ASSERT_EQ(form->Perception.Count(), 4);
    // The first item stands for table row 8, so an object and its position in the list differ.
    EXPECT_EQ(form->Perception.Items[0].Object, 8);
}

TEST_F(CreatureFormTest, ChallengeRatingFollowsTheForm) {
    auto twoClass = Blueprint("kr_twoclass");
    auto form = NewForm(false, false);
    form->LoadObject(*twoClass);
    EXPECT_FALSE(form->ChallengeRating.IsEmpty());
    const std::string before = Text(form->ChallengeRating);
    form->CRAdjustment = 5;
    form->RefreshChallengeRating();
    // Compares for a difference only, so the test does not fix the rating formula.
    EXPECT_NE(Text(form->ChallengeRating), before);
    // An equipped item whose blueprint is missing counts nothing and raises no box.
    TKRContainer& inventory = *form->FContainer;
    // The equipment list can be null for a creature that wears nothing, so it is made with its
    // full number of slots before one is filled.
    if (!inventory.Equipment)
        inventory.Equipment = std::make_unique<InventoryEntryList>(TKRContainer::kEquipmentSlots);
    auto entry = std::make_unique<KRInventoryObjectRef>();
    entry->ResRef = std::make_unique<CResRef>("kr_no_such_item");
    (*inventory.Equipment)[4] = std::move(entry);
    // No form is scripted, so the log stays empty only if the refresh opens no dialog.
    plat::testkit::ModalScript silent;
    form->RefreshChallengeRating();
    EXPECT_EQ(silent.Log().size(), 0u);
}

}  // namespace

namespace {

TEST_F(CreatureFormTest, RandomNamesReplaceTheEditingLanguageOnly) {
    auto wayfarer = Blueprint("kr_wayfarer");  // a human
    // Added before loading, so the form starts with a text in a second language that a new name
    // must not touch.
    wayfarer->FirstName.AddString(2, CExoString("Anselme"), 0);
    auto form = NewForm(false, false);
    form->LoadObject(*wayfarer);
    ASSERT_TRUE(form->RandomNamesEnabled);
    const auto editing = [](const CExoLocString& string) {
        CExoString text;
        string.GetString(EditingLanguage, text, 0);
        return Text(text);
    };
    // Passes if each letter occurs in at least one of the given sets. An empty name fails,
    // although its loop finds nothing wrong.
    const auto known = [](const std::string& name, std::initializer_list<const char*> letters) {
        // A generated name only uses letters of its own table's examples.
        for (char c : name) {
            // The cast matters for letters beyond ASCII, as tolower is undefined for negative
            // values other than EOF.
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            bool found = false;
            for (const char* set : letters) found = found || std::string(set).find(lower) != std::string::npos;
            if (!found) return false;
        }
        return !name.empty();
    };
    // Names are drawn at random, so several rounds make it less likely that a wrong table passes
    // by luck.
    for (int round = 0; round < 5; ++round) {
        form->FGender = 0;
        form->RandomFirstName();
        EXPECT_TRUE(known(editing(form->FirstName), {"barowcvelndstimfghjkrpz"})) << editing(form->FirstName);
        form->RandomLastName();
        EXPECT_FALSE(editing(form->LastName).empty());
    }
    // Other languages keep their texts.
    CExoString other;
    ASSERT_TRUE(form->FirstName.GetString(2, other, 0));
    EXPECT_STREQ(other.Text(), "Anselme");
    // Gender 1 takes the feminine table: its names all end in a vowel of the examples.
    form->FGender = 1;
    for (int round = 0; round < 5; ++round) {
        form->RandomFirstName();
        const std::string name = editing(form->FirstName);
        // Stops the test before name.back(), which is undefined for an empty string.
        ASSERT_FALSE(name.empty());
        EXPECT_NE(std::string("ae").find(name.back()), std::string::npos) << name;
    }
}

}  // namespace
