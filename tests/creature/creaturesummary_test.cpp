// The creature wizard's review text over the sample game's tables: the labels taken from the
// "mapfile" resource, the alignment names and spell suffixes, and the whole text of a cleric with
// skills, feats, special abilities and two spell levels under labels the test sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creature/creaturelistfiles.h"
#include "creature/creaturesummary.h"
#include "creatureformfixture.h"
#include "objects/creaturetemplate.h"

namespace {

using Lines = std::vector<std::string>;

// Labels "L0" .. "L55", the feats heading with a per-cent sign.
void SetTestLabels() {
    for (int i = 0; i < kReviewLabelCount; ++i)
        ReviewLabels[static_cast<size_t>(i)] = CExoString(("L" + std::to_string(i)).c_str());
    // The per-cent sign would be lost or garbled if a label were ever used as a format string. The
    // cleric test expects it unchanged in "Feats 100%:".
    ReviewLabels[kLabelFeats] = CExoString("Feats 100%");
}

// Text() may be null, which a std::string must not be built from, so null becomes "".
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }

class CreatureSummary : public krtest::CreatureFormTest {
protected:
    void SetUp() override {
        CreatureFormTest::SetUp();
        if (HasFatalFailure()) return;
        // The rules get no creature here; each test passes its own creature to the summary
        // functions.
        rules = std::make_unique<TCreatureListFiles>(nullptr, nullptr);
        // ReviewLabels is global and some tests load other labels into it, so it is filled again
        // before each test.
        SetTestLabels();
    }
    void TearDown() override {
        rules.reset();
        CreatureFormTest::TearDown();
    }
    static std::unique_ptr<KRSpellEntry> Spell(uint16_t spell, uint8_t metaMagic, uint8_t flags) {
        auto entry = std::make_unique<KRSpellEntry>();
        entry->Spell = spell;
        entry->MetaMagic = metaMagic;
        entry->Flags = flags;
        return entry;
    }
    // A human cleric of level 2: skill Concentration, two feats, two special abilities (and
    // one the spell table lacks), spells of levels 0 and 1 and two scripts.
    static void MakeCleric(TKRCreature& c) {
        c.Race = 6;
        c.Str = 10, c.Dex = 12, c.Con = 14, c.Int = 8, c.Wis = 16, c.Cha = 11;
        c.GoodEvil = 70;
        c.LawfulChaotic = 30;
        c.MaxHitPoints = 15;
        c.LevelCount = 2;
        c.NaturalAC = 1;
        c.FortBonus = 1;
        c.WillBonus = 2;
        c.Skills.assign(static_cast<size_t>(SkillCount), 0);
        c.Skills[1] = 4;
        // Feat 60000 leaves no line in the expected text, which shows that a feat the table lacks
        // is dropped.
        c.Feats = {0, 1, 60000};
        // The values are spell, flags, caster level and metamagic. This one prints as "Mend: 5
        // (L33: L35) (L41)": level 5, L35 for metamagic 2 and L41 for the flags.
        c.SpecialAbilities.push_back({1, 0x05, 5, 2});
        // Metamagic 3 has two bits set and so gets no suffix; the line is just "Frostbolt: 3".
        c.SpecialAbilities.push_back({2, 0, 3, 3});
        c.SpecialAbilities.push_back({999, 0, 1, 0});
        c.Classes[0].ClassId = 2;
        c.Classes[0].Level = 2;
        c.Classes[0].SpellLists[0].push_back(Spell(0, 0, 0));
        c.Classes[0].SpellLists[1].push_back(Spell(1, 1, 0));
        c.Classes[0].SpellLists[1].push_back(Spell(2, 0, 4));
        // Script 12 is printed first, under L43, and script 0 second, under L44, so the text does
        // not follow the order of the script array.
        c.Scripts[12] = CResRef("cb_blocked");
        c.Scripts[0] = CResRef("cb_heart");
    }
    // These texts are handed in ready made. The summary shows "Human" from here, not from the race
    // number set in MakeCleric.
    CreatureSummaryTexts Texts() const {
        CreatureSummaryTexts texts;
        texts.FirstName = CExoString("Ansel");
        texts.LastName = CExoString("Vale");
        texts.RacialType = CExoString("Human");
        texts.Gender = CExoString("Male");
        texts.Appearance = CExoString("Wayfarer");
        texts.ChallengeRating = CExoString("2");
        return texts;
    }
    std::unique_ptr<TCreatureListFiles> rules;
};

TEST_F(CreatureSummary, TheWholeTextOfACleric) {
    TKRCreatureTemplate cleric;
    MakeCleric(cleric);
    // An empty string is a blank line between sections. The alignment line "L18: L21" comes from
    // the values 70 and 30, the same pair that the alignment test below maps to L21.
    Lines expected = {"Ansel Vale", "", "L17: Human", "L11: Male", "L18: L21", "L16: Wayfarer", "",
                      "L28: 2", "", "L4: 10", "L5: 12", "L6: 14", "L7: 8", "L8: 16", "L9: 11", "",
                      "L30: 15", "L29: 2", "", "L12: 1", "",
                      "L13: 3", "L14: 1", "L15: 8", "",
                      "L2:", " Concentration: 4", "",
                      "Feats 100%:", " Empower Spell", " Extend Spell", "",
                      "L0:", "  Mend: 5 (L33: L35) (L41)", "  Frostbolt: 3", "",
                      "Cleric: L32 2", " L3:", "  0:", "   Spark", "  1:", "   Mend (L33: L34)", "   Frostbolt (L41)", "",
                      "L42:", " L43: cb_blocked", " L44: cb_heart"};
    // The eleven scripts left unset still get a line each, with nothing after the colon. With the
    // two set ones that makes thirteen.
    for (int label = 45; label <= 55; ++label) expected.push_back(" L" + std::to_string(label) + ": ");
    EXPECT_EQ(BuildSummaryLines(cleric, *rules, Texts()), expected);
    const std::string joined = Text(BuildSummary(cleric, *rules, Texts()));
    // "Ansel Vale" has 10 characters and the two line ends have 4: lines are joined with CR LF,
    // and the blank second line brings the second pair.
    EXPECT_EQ(joined.substr(0, 14), "Ansel Vale\r\n\r\n");
}

TEST_F(CreatureSummary, ClassSectionsStopAtTheFirstEmptySlotAndAnEmptyLastNameLeavesNoBlank) {
    TKRCreatureTemplate creature;
    MakeCleric(creature);
    // Slot 1 stays empty and slot 2 is filled, so a search that skipped gaps would find two
    // classes instead of one.
    creature.Classes[2].ClassId = 4;
    creature.Classes[2].Level = 1;
    CreatureSummaryTexts texts = Texts();
    texts.LastName = CExoString();
    const Lines lines = BuildSummaryLines(creature, *rules, texts);
    EXPECT_EQ(lines.front(), "Ansel");
    int classLines = 0;
    // Only a class heading such as "Cleric: L32 2" contains this piece of text, so adding up the
    // comparisons counts the class sections.
    for (const std::string& line : lines) classLines += line.find(": L32 ") != std::string::npos;
    EXPECT_EQ(classLines, 1);
    // A class id beyond the table is skipped, never looked up.
    creature.Classes[0].ClassId = 5000;
    const Lines skipped = BuildSummaryLines(creature, *rules, texts);
    classLines = 0;
    for (const std::string& line : skipped) classLines += line.find(": L32 ") != std::string::npos;
    EXPECT_EQ(classLines, 0);
}

TEST(CreatureSummaryRules, AlignmentNamesAndSpellSuffixes) {
    // This test has no fixture, so it must fill the global labels itself.
    SetTestLabels();
    struct Alignment {
        uint8_t goodEvil, lawfulChaotic;
        const char* label;
    };
    // The label is 19 + 3 * row + column, with good, neutral and evil as rows and lawful, neutral
    // and chaotic as columns. The limits belong to the outer groups: 70/30 is good and chaotic, 19
    // + 0 + 2 = L21, while 69/31 is neutral in both, 19 + 3 + 1 = L23.
    for (const Alignment& a : {Alignment{70, 30, "L21"}, {69, 31, "L23"}, {30, 70, "L25"}, {100, 100, "L19"},
                               {0, 0, "L27"}, {50, 80, "L22"}, {71, 50, "L20"}})
        EXPECT_EQ(Text(GetAlignmentText(a.goodEvil, a.lawfulChaotic)), a.label)
            << int(a.goodEvil) << " " << int(a.lawfulChaotic);
    struct Suffix {
        uint8_t metaMagic, flags;
        const char* text;
    };
    // One metamagic bit picks label 34 plus its bit number: 16 is bit 4 and gives L38. Two bits at
    // once, or 64, give nothing. L41 follows bit 4 of the flags, so 5 and 4 show it and 3 does
    // not.
    for (const Suffix& s : {Suffix{3, 0, ""}, {0, 5, " (L41)"}, {32, 0, " (L33: L39)"}, {1, 4, " (L33: L34) (L41)"},
                            {64, 0, ""}, {16, 3, " (L33: L38)"}})
        EXPECT_EQ(Text(FormatSpellSuffix(s.metaMagic, s.flags)), s.text) << int(s.metaMagic) << " " << int(s.flags);
}

TEST_F(CreatureSummary, TheSampleLabelsComeFromTheMapFile) {
    LoadReviewLabels();
    EXPECT_EQ(Text(ReviewLabels[kLabelRacialType]), "Racial type");
    // The script labels lie side by side, so the last of the thirteen is reached by adding 12 to
    // the first.
    EXPECT_EQ(Text(ReviewLabels[kLabelOnBlocked + 12]), "On user defined");
    // True neutral is the middle of the three by three alignment labels, one row and one column
    // on: 3 + 1 = 4.
    EXPECT_EQ(Text(ReviewLabels[kLabelLawfulGood + 4]), "True neutral");
}

class CreatureSummaryPartialMap : public krtest::CreatureFormTest {
protected:
    void PrepareOverride() override {
        std::filesystem::create_directories(install + "/ovr");
        // The map has one key with a value, one with an empty value, and lacks all others. The
        // stream is a temporary, so the file is closed and complete when the statement ends.
        std::ofstream(install + "/ovr/mapfile.ini") << "[MapFile]\nFEATS=41231\nSKILLS=\n";
    }
};

TEST_F(CreatureSummaryPartialMap, AMissingKeyGivesTheTextOfNoStrRef) {
    LoadReviewLabels();
    EXPECT_EQ(Text(ReviewLabels[kLabelFeats]), "Feats");
    // A key that is present but empty ends like the absent racial type key below: with an empty
    // label.
    EXPECT_EQ(Text(ReviewLabels[kLabelSkills]), "");
    EXPECT_EQ(Text(ReviewLabels[kLabelRacialType]), "");
}

}  // namespace
