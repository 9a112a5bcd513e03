// Creature templates and racial defaults from their ini resources over the fixture game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creaturerulesfixture.h"
#include "support/creaturetables.h"

namespace {

using krtest::CreatureRulesTest;
using krtest::FeatsOf;

// Applies creature templates and racial defaults to a blueprint and compares the fields they
// change. A rules object works on the creature passed to its constructor, finds a template or race
// by name, and writes the values from its ini resource into that creature. It also keeps state
// between calls, such as the template feats it has already added, so two templates applied through
// one object can differ from the same two applied through separate ones. Ini or table files
// written by a test have to be rescanned before the rules object is made.
std::string Equipped(const TKRCreature& creature, int slot) {
    const auto& entry = (*creature.Equipment)[static_cast<size_t>(slot)];
    return entry && entry->ResRef ? entry->ResRef->CopyToString().Text() : "";
}

class TemplatesTest : public CreatureRulesTest {
protected:
    // The fixture items are written after the base SetUp, and not at all if that one failed.
    void SetUp() override {
        CreatureRulesTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFixtureItems();
    }
    // A neutral starting point: with abilities at 10 a change can be read off directly, and the
    // current hit points lie below the maximum so that a refill to 20 shows.
    std::unique_ptr<TKRCreatureTemplate> Plain() const {
        auto blueprint = NewBlueprint();
        blueprint->Str = blueprint->Dex = blueprint->Con = blueprint->Int = blueprint->Wis = blueprint->Cha = 10;
        blueprint->HitPoints = 20;
        blueprint->CurrentHitPoints = 5;
        return blueprint;
    }
};

TEST_F(TemplatesTest, EveryTemplateKey) {
    auto blueprint = Plain();
    blueprint->NaturalAC = 1;
    blueprint->Skills[2] = 1;
    TCreatureListFiles rules(blueprint.get(), nullptr);
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("full")));
    EXPECT_EQ(std::vector<int>({blueprint->Str, blueprint->Dex, blueprint->Con, blueprint->Int, blueprint->Wis,
                                blueprint->Cha}),
              std::vector<int>({12, 9, 13, 11, 14, 8}));
    EXPECT_EQ(std::vector<int>({blueprint->FortBonus, blueprint->RefBonus, blueprint->WillBonus}),
              std::vector<int>({1, 2, -3}));
    EXPECT_EQ(blueprint->GoodEvil, 10);
    EXPECT_EQ(blueprint->LawfulChaotic, 90);
    EXPECT_STREQ(blueprint->Subrace.Text(), "Shadowed");  // the StrRef wins over the text
    EXPECT_EQ(blueprint->Race, 1);
    EXPECT_EQ(blueprint->NaturalAC, 4);
    // Up from 5: applying a template also fills the current hit points to the maximum.
    EXPECT_EQ(blueprint->CurrentHitPoints, 20);
    ASSERT_EQ(blueprint->SpecialAbilities.size(), 2u);
    const KRSpecialAbility& blaze = blueprint->SpecialAbilities[0];
    EXPECT_EQ(std::vector<int>({blaze.Spell, blaze.CasterLevel, blaze.MetaMagic, blaze.Flags}),
              std::vector<int>({5, 7, 8, 2}));
    // A label the spell table lacks still produces an entry, with 65535 as its spell, caster level
    // 1 and no metamagic or flags.
    const KRSpecialAbility& unknown = blueprint->SpecialAbilities[1];
    EXPECT_EQ(std::vector<int>({unknown.Spell, unknown.CasterLevel, unknown.MetaMagic, unknown.Flags}),
              std::vector<int>({65535, 1, 0, 0}));
    EXPECT_EQ(blueprint->Skills[2], 4);
    EXPECT_EQ(blueprint->Skills[3], 1);
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kAlphaFeat}));
    // The creature remembers the template by its row, which is what blocks the second application
    // below.
    EXPECT_EQ(std::vector<int>(blueprint->Templates.begin(), blueprint->Templates.end()), std::vector<int>({5}));

    // Once per creature: a second application changes nothing.
    EXPECT_FALSE(rules.ApplyTemplate(CExoString("Full")));
    EXPECT_EQ(blueprint->Str, 12);
    EXPECT_EQ(blueprint->Templates.size(), 1u);
    // An empty or unknown name is reported as false and leaves the creature alone.
    EXPECT_FALSE(rules.ApplyTemplate(CExoString()));
    EXPECT_FALSE(rules.ApplyTemplate(CExoString("Nothing Like It")));
}

TEST_F(TemplatesTest, WithoutItsIniOnlyTheSeparatorAndTheHitPointsChange) {
    auto blueprint = Plain();
    blueprint->Subrace = CExoString("Lowlander");
    TCreatureListFiles rules(blueprint.get(), nullptr);
    // The template is in the table, so applying it succeeds and is recorded as row 4 although its
    // ini is absent.
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Missing")));
    // The separator is appended to the existing subrace even though no text follows it.
    EXPECT_STREQ(blueprint->Subrace.Text(), "Lowlander; ");
    EXPECT_EQ(blueprint->CurrentHitPoints, 20);
    EXPECT_EQ(blueprint->HitPoints, 20);
    EXPECT_EQ(blueprint->Str, 10);
    EXPECT_EQ(blueprint->GoodEvil, 50);
    EXPECT_TRUE(blueprint->Feats.empty());
    EXPECT_EQ(std::vector<int>(blueprint->Templates.begin(), blueprint->Templates.end()), std::vector<int>({4}));
}

// The gain comes from the difference between the template's die and the die in use. A player class
// in the first slot takes the full difference for its first level; other levels take half of it.
// For the mystic and "Alpha" the difference is 6, so three levels bring 6 + 3 + 3 = 12, while two
// levels in a later slot bring 3 + 3 = 6.
TEST_F(TemplatesTest, NewHitDieRaisesTheHitPoints) {
    const struct {
        const char* why;
        std::vector<std::pair<int, int>> classes;  // class row and level per slot
        std::vector<const char*> templates;        // applied in order; the last one is measured
        int added;
    } cases[] = {
        {"the class die is as large", {{krtest::kBruteClass, 4}}, {"Alpha"}, 0},
        {"player class in the first slot", {{krtest::kMysticClass, 3}}, {"Alpha"}, 6 + 2 * 3},
        {"half a point rounds down", {{krtest::kImpossibleClass, 3}}, {"Odd"}, 1},
        {"an earlier template's die counts", {{krtest::kMysticClass, 3}}, {"Beta", "Gamma"}, 4 + 2 * 2},
        {"without the earlier template", {{krtest::kMysticClass, 3}}, {"Gamma"}, 8 + 2 * 4},
        {"two slots", {{krtest::kMysticClass, 2}, {krtest::kImpossibleClass, 2}}, {"Alpha"}, 6 + 3 + 2 * 2},
        {"a player class in a later slot", {{-1, 0}, {krtest::kMysticClass, 2}}, {"Alpha"}, 2 * 3},
        {"no class slots", {}, {"Gamma"}, 0},
    };
    for (const auto& c : cases) {
        auto blueprint = Plain();
        for (size_t slot = 0; slot < c.classes.size(); ++slot) {
            blueprint->Classes[slot].ClassId = c.classes[slot].first;
            blueprint->Classes[slot].Level = static_cast<uint16_t>(c.classes[slot].second);
        }
        TCreatureListFiles rules(blueprint.get(), nullptr);
        // Applies everything but the last template, so the hit points read next already contain
        // the earlier gains.
        for (size_t i = 0; i + 1 < c.templates.size(); ++i) ASSERT_TRUE(rules.ApplyTemplate(CExoString(c.templates[i])));
        const int before = blueprint->HitPoints;
        ASSERT_TRUE(rules.ApplyTemplate(CExoString(c.templates.back()))) << c.why;
        EXPECT_EQ(blueprint->HitPoints - before, c.added) << c.why;
        EXPECT_EQ(blueprint->CurrentHitPoints, blueprint->HitPoints) << c.why;
    }
}

TEST_F(TemplatesTest, SpecialAbilityKeysCountOnlyWithTheValueOne) {
    auto blueprint = Plain();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Meta")));
    ASSERT_EQ(blueprint->SpecialAbilities.size(), 1u);
    // EMPOWER=2 does not count, EXTEND=1 is the first that does; UNLIMITEDUSE=3 sets no flag.
    EXPECT_EQ(blueprint->SpecialAbilities[0].MetaMagic, 2);
    EXPECT_EQ(blueprint->SpecialAbilities[0].Flags, 1);
    EXPECT_EQ(blueprint->SpecialAbilities[0].Spell, 5);
}

// A creature names a spell by a 16-bit row number: a label on a row past it is as unknown as a
// label the table lacks, where its number would wrap onto row 1.
TEST_F(TemplatesTest, ASpellLabelPastTheLastStorableRowIsUnknown) {
    std::string spells = "2DA V2.0\n\n   Label Name Innate\n";
    // Row 65537 is 65536 + 1, so cut to 16 bits it would become 1, the row labelled s1. The second
    // ability asks for s1 itself, which shows that a genuine row 1 still works.
    for (int row = 0; row <= 65537; ++row)
        spells += std::to_string(row) + (row == 65537 ? " FarBlaze" : " s" + std::to_string(row)) + " **** 3\n";
    temp.WriteFile("user/override/spells.2da", spells);
    temp.WriteFile("user/override/tmlt_meta.ini",
                   "[META]\nSPECIALABILITYCOUNT=2\nSPECIALABILITYLABEL1=farblaze\nSPECIALABILITYLABEL2=s1\n");
    // The files were written after the fixture was set up, so they have to be picked up before the
    // rules object reads its tables.
    Rescan();
    auto blueprint = Plain();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Meta")));
    ASSERT_EQ(blueprint->SpecialAbilities.size(), 2u);
    EXPECT_EQ(blueprint->SpecialAbilities[0].Spell, 65535) << "the number an unknown label gets";
    EXPECT_EQ(blueprint->SpecialAbilities[1].Spell, 1);
}

TEST_F(TemplatesTest, HugeCountsStopAtTheListLimitAndTemplateFeatsComeOnce) {
    auto blueprint = Plain();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Full")));
    ASSERT_TRUE(rules.ApplyTemplate(CExoString("Huge")));
    // The limit applies to the whole list, including the two abilities that "Full" had already
    // added.
    EXPECT_EQ(blueprint->SpecialAbilities.size(), 65535u);
    // "ALPHA" came with the first template through this rules object.
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kAlphaFeat, krtest::kBetaFeat, krtest::kGammaFeat}));
    EXPECT_EQ(rules.TemplateFeatLabels.size(), 3u);

    // Another rules object does not know what the first one added.
    auto other = Plain();
    // The creature owns the feat already, but the duplicate test looks at the rules object's own
    // labels and not at the creature's feats, so the feat ends up in the list twice.
    other->Feats = {krtest::kAlphaFeat};
    TCreatureListFiles fresh(other.get(), nullptr);
    ASSERT_TRUE(fresh.ApplyTemplate(CExoString("Huge")));
    EXPECT_EQ(FeatsOf(*other), (std::vector<int>{krtest::kAlphaFeat, krtest::kBetaFeat, krtest::kGammaFeat,
                                                 krtest::kAlphaFeat}));
}

TEST_F(TemplatesTest, RacialDefaultsFromTheRaceIni) {
    auto blueprint = Plain();
    blueprint->Appearance = 0;
    // Slot 1 gets an old item for which the race sets nothing; the slot is expected to be empty
    // afterwards.
    auto chest = std::make_unique<KRInventoryObjectRef>();
    chest->ResRef = std::make_unique<CResRef>("old_chest");
    (*blueprint->Equipment)[1] = std::move(chest);
    // Slot 4 gets an old item that the race replaces. Only its resref changes: flags and position
    // stay as set here.
    auto sword = std::make_unique<KRInventoryObjectRef>();
    sword->ResRef = std::make_unique<CResRef>("old_sword");
    sword->flags = 3;
    sword->x = 5;
    sword->y = 6;
    (*blueprint->Equipment)[4] = std::move(sword);
    TCreatureListFiles rules(blueprint.get(), nullptr);
    rules.ApplyRacialDefaults(CExoString("HUMAN"));
    EXPECT_EQ(blueprint->GoodEvil, 70);
    EXPECT_EQ(blueprint->LawfulChaotic, 20);
    EXPECT_EQ(blueprint->Str, 11);
    EXPECT_EQ(blueprint->Cha, 9);  // byte arithmetic
    EXPECT_STREQ(blueprint->Portrait.CopyToString().Text(), "po_hu_m_");
    EXPECT_EQ(blueprint->PortraitId, 1);
    EXPECT_EQ(blueprint->Gender, 1);
    ASSERT_TRUE(blueprint->Colors);
    // Reads four values from the pointer, so the ASSERT above has to stop the test when no colours
    // were allocated.
    EXPECT_EQ(std::vector<int>(blueprint->Colors.get(), blueprint->Colors.get() + 4), std::vector<int>({4, 5, 6, 7}));
    EXPECT_EQ(blueprint->Phenotype, 2);
    EXPECT_EQ(Equipped(*blueprint, 0), "helm_a");
    EXPECT_FALSE((*blueprint->Equipment)[1]);
    const auto& replaced = (*blueprint->Equipment)[4];
    EXPECT_EQ(Equipped(*blueprint, 4), "sword_a");
    EXPECT_EQ(std::vector<int>({replaced->flags, replaced->x, replaced->y}), std::vector<int>({3, 5, 6}));
    ASSERT_EQ(blueprint->Items->size(), 2u);
    EXPECT_STREQ((*blueprint->Items)[0]->ResRef->CopyToString().Text(), "lantern_a");
    EXPECT_STREQ((*blueprint->Items)[1]->ResRef->CopyToString().Text(), "helm_a");
    EXPECT_EQ(FeatsOf(*blueprint), (std::vector<int>{krtest::kRacialFeat}));
    EXPECT_TRUE(rules.RacialModifiersLoaded);
    EXPECT_EQ(rules.RacialModifiers.Race, 0);
}

// Without an ini the gender follows the appearance, and alignment, phenotype and colours fall back
// to fixed defaults.
TEST_F(TemplatesTest, RacialDefaultsWithoutAnIni) {
    const struct {
        uint16_t appearance;
        uint8_t gender;
    } cases[] = {{0, 0}, {1, 4}};
    for (const auto& c : cases) {
        auto blueprint = Plain();
        blueprint->Appearance = c.appearance;
        // Alignment and phenotype start away from their defaults, so the reset to 50, 50 and 0 is
        // visible.
        blueprint->GoodEvil = 10;
        blueprint->LawfulChaotic = 90;
        blueprint->Phenotype = 3;
        TCreatureListFiles rules(blueprint.get(), nullptr);
        rules.ApplyRacialDefaults(CExoString("Orc"));
        EXPECT_EQ(blueprint->Gender, c.gender) << c.appearance;
        EXPECT_EQ(blueprint->GoodEvil, 50);
        EXPECT_EQ(blueprint->LawfulChaotic, 50);
        EXPECT_EQ(blueprint->Phenotype, 0);
        EXPECT_EQ(blueprint->Str, 10);
        ASSERT_TRUE(blueprint->Colors);
        // The parentheses matter: this is four elements of value 1, where braces would make the
        // two elements 4 and 1.
        EXPECT_EQ(std::vector<int>(blueprint->Colors.get(), blueprint->Colors.get() + 4), std::vector<int>(4, 1));
        EXPECT_TRUE(blueprint->Feats.empty());
        // The racial modifiers are loaded even when the race has no ini.
        EXPECT_EQ(rules.RacialModifiers.AbilityAdjustments[3], -2);
    }
}

TEST_F(TemplatesTest, RacialDefaultsOfALongLabelAndOfNamesOutsideTheList) {
    auto blueprint = Plain();
    TCreatureListFiles rules(blueprint.get(), nullptr);
    rules.ApplyRacialDefaults(CExoString("Mountain Folk"));
    EXPECT_EQ(blueprint->GoodEvil, 10);
    EXPECT_EQ(blueprint->Con, 12);
    EXPECT_EQ(blueprint->Gender, 0);  // "Q" is no gender label

    // A race without a display name is not in the list; a placed creature's equipment holds no
    // resrefs, so it takes no racial defaults.
    auto untouched = Plain();
    // 33 is a marker: racial defaults would overwrite it, with 50 even for a race without an ini.
    untouched->LawfulChaotic = 33;
    TCreatureListFiles other(untouched.get(), nullptr);
    other.ApplyRacialDefaults(CExoString("Nameless"));
    EXPECT_EQ(untouched->LawfulChaotic, 33);
    auto placed = NewPlaced();
    // "Human" would set this to 20 and put a helmet into slot 0, as the blueprint test above
    // shows; neither may happen here.
    placed->LawfulChaotic = 33;
    TCreatureListFiles onPlaced(nullptr, placed.get());
    onPlaced.ApplyRacialDefaults(CExoString("Human"));
    EXPECT_EQ(placed->LawfulChaotic, 33);
    EXPECT_FALSE((*placed->Equipment)[0]);
}

}  // namespace
