// The creature rules on the built sample game: the wayfarer levelled as a fighter and then a
// sorcerer, a fresh first level, the human racial defaults and each creature template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "services/tlkstrings.h"
#include "samplerules.h"
#include "support/samplegamefixture.h"

namespace {

// The resource type passed to Exists when each event script of a fresh fighter is looked up. A
// script of the same name under another type would not satisfy that check.
constexpr uint16_t kScriptSourceType = 2009;

// Copies the list in its stored order, so the expectations below check the order in which feats
// stand as well as which ones are there.
std::vector<int> Feats(const TKRCreature& creature) { return {creature.Feats.begin(), creature.Feats.end()}; }

// The slot is an index into Classes, not a class id: after the sorcerer levels below, slot 1 is
// the sorcerer. Neither index is checked, so both must exist on the creature.
std::vector<int> Spells(const TKRCreature& creature, int slot, int level) {
    std::vector<int> spells;
    for (const auto& entry : creature.Classes[slot].SpellLists[level]) spells.push_back(entry->Spell);
    return spells;
}

// An empty slot and an entry without a ResRef both give "". An expected "" therefore means that no
// named item is worn there, not that the entry itself is missing.
std::string Equipped(const TKRCreature& creature, int slot) {
    const auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
    return entry && entry->ResRef ? entry->ResRef->CopyToString().Text() : "";
}

// Keeps order and duplicates, so two copies of one item show up as two names. Entries without a
// ResRef are left out, and the size of the result can be smaller than the item list.
std::vector<std::string> Backpack(const TKRCreature& creature) {
    std::vector<std::string> names;
    for (const auto& entry : *creature.Items)
        if (entry->ResRef) names.emplace_back(entry->ResRef->CopyToString().Text());
    return names;
}

// Adds the base key table, the override directory and the rule tables to the sample game. Each
// test then loads its own wayfarer and lets a TCreatureListFiles change it.
class SampleCreatureRules : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // set-up would go on with services that may not be there.
        if (HasFatalFailure()) return;
        CExoResMan& resman = services.ResMan();
        ASSERT_TRUE(resman.AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(resman.AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
        // The resources are registered before the rules are installed. The wrapper is needed
        // because a fatal failure inside Install would otherwise end only Install and let the test
        // body run.
        ASSERT_NO_FATAL_FAILURE(rules.Install());
    }
    void TearDown() override {
        rules.Remove();
    }
    // Every call loads a new blueprint, so a test can change its creature freely. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value; after a failed load
    // the test still goes on with the object.
    std::unique_ptr<TKRCreatureTemplate> Wayfarer() {
        auto blueprint = std::make_unique<TKRCreatureTemplate>();
        EXPECT_TRUE(blueprint->Load("kr_wayfarer", TKRCreatureTemplate::kTypeUt));
        return blueprint;
    }
    krtest::SampleRules rules;
};

TEST_F(SampleCreatureRules, WayfarerToFifthLevelFighterThenSorcerer) {
    auto wayfarer = Wayfarer();
    ASSERT_EQ(wayfarer->Classes[0].ClassId, 4);
    // This local hides the fixture member of the same name for the rest of the test. It works on a
    // raw pointer, so the wayfarer is declared first and is destroyed last.
    TCreatureListFiles rules(wayfarer.get(), nullptr);
    float total = 0.0f;
    // The call returns 0 on success, and on failure the message text says why. It adds four levels
    // to the one the blueprint already has, which gives the 5 expected next.
    ASSERT_EQ(rules.LevelUpClass(CExoString("Fighter"), 4, total, 1), 0) << rules.GetMessageText().Text();
    EXPECT_EQ(wayfarer->Classes[0].Level, 5);
    // The hit points gathered are 5.5 for each added level, 22 in all. These values have exact
    // float forms, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(total, 4 * 5.5f);
    // Cleave as the bonus feat of level 2, Toughness at level 3; Improved Critical lacks a
    // weapon proficiency at level 4, so that bonus feat stays unfilled.
    EXPECT_EQ(Feats(*wayfarer), (std::vector<int>{7, 8, 6}));
    EXPECT_EQ(wayfarer->Str, 15);  // the Swordhand package raises strength at level 4
    EXPECT_EQ(wayfarer->Skills[3], 4);   // Discipline
    EXPECT_EQ(wayfarer->Skills[10], 4);  // Parry

    ASSERT_EQ(rules.LevelUpClass(CExoString("Sorcerer"), 2, total, 2), 0) << rules.GetMessageText().Text();
    EXPECT_EQ(wayfarer->Classes[1].ClassId, 9);
    EXPECT_EQ(wayfarer->Classes[1].Level, 2);
    // LevelCount holds the 4 + 2 levels given here. The class levels add up to 5 + 2 = 7, because
    // the level the blueprint came with is not counted.
    EXPECT_EQ(wayfarer->LevelCount, 6);
    // The same variable is passed to both calls and is added to, not reset: 22 from the fighter
    // levels plus 5 from the sorcerer levels makes 27.
    EXPECT_EQ(total, 4 * 5.5f + 2 * 2.5f);
    EXPECT_EQ(Feats(*wayfarer), (std::vector<int>{7, 8, 6, 10, 21}));
    EXPECT_EQ(Spells(*wayfarer, 1, 0), (std::vector<int>{0}));
    EXPECT_EQ(Spells(*wayfarer, 1, 1), (std::vector<int>{2, 6}));
    EXPECT_EQ(wayfarer->Skills[1], 3);   // Concentration
    EXPECT_EQ(wayfarer->Skills[16], 2);  // Spellcraft
    EXPECT_EQ(Equipped(*wayfarer, 0), "kr_helm001");
    EXPECT_EQ(Equipped(*wayfarer, 4), "kr_blade001");
    EXPECT_EQ(Backpack(*wayfarer), (std::vector<std::string>{"kr_amulet001", "kr_amulet001"}));
    EXPECT_TRUE(wayfarer->Scripts[0].IsEmpty());  // a later class sets no scripts
}

TEST_F(SampleCreatureRules, AFreshFighterTakesTheClassRowAndItsScripts) {
    auto fighter = Wayfarer();
    // With slot 0 cleared, the next level is the creature's first. That brings the starting
    // package and the scripts, which the levelling test above shows a later class does not set.
    fighter->Classes[0].Clear();
    TCreatureListFiles rules(fighter.get(), nullptr);
    float total = 0.0f;
    ASSERT_EQ(rules.LevelUpClass(CExoString("Fighter"), 1, total, 1), 0) << rules.GetMessageText().Text();
    // The first level gives the full 10 points, where each later fighter level gives 5.5.
    EXPECT_EQ(total, 10.0f);
    EXPECT_EQ(fighter->StartingPackage, 1);
    EXPECT_EQ(fighter->Str, 10);
    EXPECT_STREQ(fighter->Scripts[0].CopyToString().Text(), "kr_c_heartbeat");
    EXPECT_STREQ(fighter->Scripts[12].CopyToString().Text(), "kr_c_blocked");
    // The game ships every event script its class gives a new creature.
    for (const CResRef& script : fighter->Scripts)
        EXPECT_TRUE(g_pExoResMan->Exists(script, kScriptSourceType)) << script.CopyToString().Text();
    EXPECT_EQ(Feats(*fighter), (std::vector<int>{7, 10, 11, 13, 15, 8, 6}));
    EXPECT_EQ(fighter->Skills[3], 4);
    EXPECT_EQ(fighter->Skills[10], 4);
    EXPECT_EQ(Equipped(*fighter, 0), "kr_helm001");
    // The blade lies in the backpack here, while the levelled wayfarer above holds it in slot 4.
    EXPECT_EQ(Backpack(*fighter), (std::vector<std::string>{"kr_amulet001", "kr_blade001", "kr_armour001"}));
}

TEST_F(SampleCreatureRules, HumanRacialDefaults) {
    auto human = Wayfarer();
    TCreatureListFiles rules(human.get(), nullptr);
    // The race is named by its text, not by its row number, and no level is given in this test.
    rules.ApplyRacialDefaults(CExoString("Human"));
    EXPECT_EQ(human->GoodEvil, 55);
    EXPECT_EQ(human->LawfulChaotic, 50);
    EXPECT_EQ(human->Con, 14);
    EXPECT_EQ(human->PortraitId, 1);
    EXPECT_EQ(human->Gender, 0);
    EXPECT_EQ(std::vector<int>(human->Colors.get(), human->Colors.get() + 4), std::vector<int>({2, 5, 0, 0}));
    EXPECT_EQ(Equipped(*human, 1), "kr_armour001");
    EXPECT_EQ(Backpack(*human), (std::vector<std::string>{"kr_amulet001", "kr_amulet001"}));
    EXPECT_EQ(Feats(*human), (std::vector<int>{7, 18}));
}

TEST_F(SampleCreatureRules, EachTemplateOnACopyOfTheWayfarer) {
    const struct {
        const char* name;
        std::vector<int> abilities;  // Str, Dex, Con, Int, Wis, Cha
        std::vector<int> saves;      // fortitude, reflex, will
        int goodEvil, lawChaos, race, hitPoints, naturalAC;
        const char* subrace;
        std::vector<int> feats;
        std::vector<int> ability;  // spell, caster level, metamagic, flags of the special ability
        std::string claw, hide;
    } cases[] = {
        {"Ghostly", {12, 14, 13, 10, 11, 12}, {1, 0, 2}, 20, 45, 6, 14, 2, "Lowlander; Ghostly", {7}, {3, 5, 0, 4}, "", ""},
        {"Stoneborn", {18, 10, 17, 10, 11, 10}, {3, 0, 0}, 60, 45, 7, 12, 4, "Lowlander; Stoneborn", {7, 6}, {},
         "kr_claw001", "kr_hide001"},
        {"Fireblood", {16, 12, 15, 10, 11, 10}, {1, 1, 0}, 60, 80, 6, 12, 0, "Lowlander; Fireblood", {7}, {7, 9, 1, 0},
         "", ""},
    };
    for (const auto& c : cases) {
        // A new blueprint for each case keeps one template's changes from adding to the next
        // one's.
        auto creature = Wayfarer();
        TCreatureListFiles rules(creature.get(), nullptr);
        ASSERT_TRUE(rules.ApplyTemplate(CExoString(c.name))) << c.name;
        EXPECT_EQ(std::vector<int>({creature->Str, creature->Dex, creature->Con, creature->Int, creature->Wis,
                                    creature->Cha}),
                  c.abilities)
            << c.name;
        EXPECT_EQ(std::vector<int>({creature->FortBonus, creature->RefBonus, creature->WillBonus}), c.saves) << c.name;
        EXPECT_EQ(creature->GoodEvil, c.goodEvil) << c.name;
        EXPECT_EQ(creature->LawfulChaotic, c.lawChaos) << c.name;
        EXPECT_EQ(creature->Race, c.race) << c.name;
        EXPECT_EQ(creature->HitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(creature->CurrentHitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(creature->NaturalAC, c.naturalAC) << c.name;
        // The template name is joined to the subrace already there: "Lowlander" becomes
        // "Lowlander; Ghostly".
        EXPECT_STREQ(creature->Subrace.Text(), c.subrace) << c.name;
        EXPECT_EQ(Feats(*creature), c.feats) << c.name;
        // Stays empty when the template gives no special ability, which then equals the {} of
        // Stoneborn. Only the first ability is compared.
        std::vector<int> ability;
        if (!creature->SpecialAbilities.empty()) {
            const KRSpecialAbility& first = creature->SpecialAbilities[0];
            ability = {first.Spell, first.CasterLevel, first.MetaMagic, first.Flags};
        }
        EXPECT_EQ(ability, c.ability) << c.name;
        EXPECT_EQ(Equipped(*creature, 14), c.claw) << c.name;
        EXPECT_EQ(Equipped(*creature, 17), c.hide) << c.name;
        // Skill 3 is raised by Stoneborn alone; the other two templates must leave it at 0.
        EXPECT_EQ(creature->Skills[3], std::string(c.name) == "Stoneborn" ? 4 : 0) << c.name;
    }
}

}  // namespace
