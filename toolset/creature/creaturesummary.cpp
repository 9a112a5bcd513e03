/*
 * Lays out a creature as the plain text lines of the wizard's review. The captions come from the
 * shared ReviewLabels by position, so LoadReviewLabels has to run before any text is built; until
 * then they are empty strings. BuildSummaryLines walks the creature from its name down to its
 * scripts, taking the names of skills, feats, spells and classes from the rules object and the
 * texts already shown in controls from its caller. Ids that the rules tables do not have are
 * dropped rather than reported. BuildSummary joins those lines into one string.
 */
#include "creature/creaturesummary.h"

#include <memory>

#include "services/reshelperini.h"
#include "creature/creaturehitpoints.h"
#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "objects/creature.h"
#include "services/tlkstrings.h"

using creaturerules::ReadInteger;
using creaturerules::RowCount;

// The position of a key is its ReviewLabel value, and several captions are reached by an offset
// from the first of a group: abilities from 4, alignments from 19, meta-magics from 34, scripts
// from 43. Inserting or moving a key therefore shifts captions without any compile error unless
// the enum moves with it.
const char* const kReviewLabelKeys[kReviewLabelCount] = {
    "SPECIALABILITIES", "FEATS", "SKILLS", "SPELLS", "STR", "DEX", "CON", "INT", "WIS", "CHA", "PORTRAIT",
    "GENDER", "BASEARMORCLASS", "SAVEFORT", "SAVEREF", "SAVEWILL", "Appearance", "Racial Type", "Alignment",
    "AlignmentLawfulGood", "AlignmentNeutralGood", "AlignmentChaoticGood", "AlignmentLawfulNeutral",
    "AlignmentTrueNeutral", "AlignmentChaoticNeutral", "AlignmentLawfulEvil", "AlignmentNeutralEvil",
    "AlignmentChaoticEvil", "Challenge Rating", "Hit Dice", "Hit Points", "RANK", "LEVEL", "Metamagic", "EMPOWER",
    "EXTEND", "MAXIMIZE", "QUICKEN", "SILENT", "STILL", "CASTERLEVEL", "UNLIMITEDUSE", "Scripts", "ONBLOCKED",
    "ONHEARTBEAT", "ONNOTICE", "ONSPELLCASTAT", "ONMELEEATTACKED", "ONDAMAGED", "ONINVENTORYDISTURBED",
    "ONENDCOMBATROUND", "ONDIALOGUE", "ONSPAWN", "ONRESTED", "ONDEATH", "ONUSERDEFINED"};

// Sized up front, so a label read before loading is an empty string and not an access past the
// end.
std::vector<CExoString> ReviewLabels(kReviewLabelCount);

namespace {

constexpr uint8_t kUnlimitedUseFlag = 0x04;
// The creature's script slots in the order the review lists them (blocked first).
constexpr int kReviewScriptOrder[TKRCreature::kScriptCount] = {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A std::string must not be built from a null pointer, so a null text becomes an empty string.
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }
std::string Label(int index) { return Text(ReviewLabels[static_cast<size_t>(index)]); }

// The plain text of the StrRef a cell holds; StrRef 0's text when the cell cannot be read.
std::string CellText(const C2DA* table, int row, const char* column) {
    int32_t strRef = 0;
    ReadInteger(table, row, column, strRef);
    return Text(GetTlkString(static_cast<uint32_t>(strRef)));
}

// The name of a spell row, or nothing for a spell the table does not have.
bool SpellName(const TCreatureListFiles& rules, int spell, std::string& name) {
    // Spell ids come from the creature and may lie outside the table; callers leave out the entry
    // on false, and `name` is then untouched.
    if (spell < 0 || spell >= RowCount(rules.SpellTable.get())) return false;
    name = CellText(rules.SpellTable.get(), spell, "Name");
    return true;
}

// The item object in ClassNames is the class id, so the list is searched by id and not indexed by
// it. The class table's own text serves only for a class the list does not hold.
std::string ClassName(const TCreatureListFiles& rules, int32_t classId) {
    for (size_t i = 0; i < rules.ClassNames.size(); ++i)
        if (rules.ClassNames.Object(i) == classId) return Text(rules.ClassNames[i]);
    return CellText(rules.ClassTable.get(), classId, "Name");
}

}  // namespace

void LoadReviewLabels() {
    CResHelperINI holder{CExoString("mapfile")};
    // The ini pointer is obtained through the holder, so the holder has to stay alive until the
    // loop has finished.
    const CResINI* ini = creaturerules::IniOf(holder.m_bDemanded ? &holder : nullptr);
    const CExoString section("MapFile");
    for (int i = 0; i < kReviewLabelCount; ++i) {
        const int strRef = ini ? ini->GetIntValue(section, CExoString(kReviewLabelKeys[i]), -1) : -1;
        ReviewLabels[static_cast<size_t>(i)] = GetTlkString(static_cast<uint32_t>(strRef));
    }
}

// Both limits are inclusive, which leaves 31 to 69 as neutral. Good/evil 80 with lawful/chaotic 50
// gives row 0 and column 1, so label 19 + 0 + 1 = 20, neutral good; 30 with 70 gives row 2 and
// column 0, so label 25, lawful evil.
CExoString GetAlignmentText(uint8_t goodEvil, uint8_t lawfulChaotic) {
    const int column = lawfulChaotic >= 70 ? 0 : lawfulChaotic <= 30 ? 2 : 1;
    const int row = goodEvil >= 70 ? 0 : goodEvil <= 30 ? 2 : 1;
    return ReviewLabels[static_cast<size_t>(kLabelLawfulGood + row * 3 + column)];
}

CExoString FormatSpellSuffix(uint8_t metaMagic, uint8_t flags) {
    std::string suffix;
    // The value must equal a single bit: 4 matches bit 2 and takes label 34 + 2, "MAXIMIZE", while
    // 0 or a combination such as 3 matches nothing and adds no text.
    for (int bit = 0; bit < 6; ++bit)
        if (metaMagic == (1u << bit))
            suffix = " (" + Label(kLabelMetamagic) + ": " + Label(kLabelEmpower + bit) + ")";
    // Tested as one bit among the flags and appended, so an entry can carry both suffixes.
    if (flags & kUnlimitedUseFlag) suffix += " (" + Label(kLabelUnlimitedUse) + ")";
    return CExoString(suffix.c_str());
}

std::vector<std::string> BuildSummaryLines(const TKRCreature& creature, const TCreatureListFiles& rules,
                                           const CreatureSummaryTexts& texts) {
    std::vector<std::string> lines;
    const auto line = [&](const std::string& text) { lines.push_back(text); };
    const auto number = [](int value) { return std::to_string(value); };

    const TKRClassModifiers modifiers = ClassModifiersOf(creature);
    // Points into `modifiers`, which must stay in scope as long as the adjustments are read. The
    // sums below are used both for the ability lines and for the saving throws.
    const int32_t* adjust = modifiers.AbilityAdjustments;
    const int abilities[6] = {creature.Str + adjust[0], creature.Dex + adjust[1], creature.Con + adjust[2],
                              creature.Int + adjust[3], creature.Wis + adjust[4], creature.Cha + adjust[5]};

    std::string name = Text(texts.FirstName);
    if (!texts.LastName.IsEmpty()) name += " " + Text(texts.LastName);
    line(name);
    line("");
    line(Label(kLabelRacialType) + ": " + Text(texts.RacialType));
    line(Label(kLabelGender) + ": " + Text(texts.Gender));
    line(Label(kLabelAlignment) + ": " + Text(GetAlignmentText(creature.GoodEvil, creature.LawfulChaotic)));
    line(Label(kLabelAppearance) + ": " + Text(texts.Appearance));
    line("");
    line(Label(kLabelChallengeRating) + ": " + Text(texts.ChallengeRating));
    line("");
    for (int i = 0; i < 6; ++i) line(Label(kLabelStr + i) + ": " + number(abilities[i]));
    line("");
    line(Label(kLabelHitPoints) + ": " + number(creature.MaxHitPoints));
    line(Label(kLabelHitDice) + ": " + number(creature.LevelCount));
    line("");
    line(Label(kLabelBaseArmorClass) + ": " + number(creature.NaturalAC));
    line("");
    // Each save adds the class base, the creature's own bonus and the modifier of an adjusted
    // ability: index 2 (Con) for fortitude, 1 (Dex) for reflex and 4 (Wis) for will.
    line(Label(kLabelSaveFort) + ": " +
         number(modifiers.BaseSaves[0] + AbilityModifier(abilities[2]) + creature.FortBonus));
    line(Label(kLabelSaveRef) + ": " + number(modifiers.BaseSaves[1] + creature.RefBonus + AbilityModifier(abilities[1])));
    line(Label(kLabelSaveWill) + ": " +
         number(modifiers.BaseSaves[2] + creature.WillBonus + AbilityModifier(abilities[4])));
    line("");

    line(Label(kLabelSkills) + ":");
    for (size_t skill = 0; skill < creature.Skills.size(); ++skill) {
        int32_t strRef = 0;
        // The position in Skills is also the row in the skill table. Rank 0 is left out, as is a
        // skill whose name cannot be read.
        if (creature.Skills[skill] == 0 ||
            !ReadInteger(rules.SkillTable.get(), static_cast<int>(skill), "Name", strRef))
            continue;
        line(" " + Text(GetTlkString(static_cast<uint32_t>(strRef))) + ": " + number(creature.Skills[skill]));
    }
    line("");

    line(Label(kLabelFeats) + ":");
    for (uint16_t feat : creature.Feats) {
        if (feat >= RowCount(rules.FeatTable.get())) continue;
        line(" " + CellText(rules.FeatTable.get(), feat, "FEAT"));
    }
    line("");

    line(Label(kLabelSpecialAbilities) + ":");
    for (const KRSpecialAbility& ability : creature.SpecialAbilities) {
        std::string spell;
        if (!SpellName(rules, ability.Spell, spell)) continue;
        line("  " + spell + ": " + number(ability.CasterLevel) + Text(FormatSpellSuffix(ability.MetaMagic, ability.Flags)));
    }
    line("");

    for (const TKRClass& slot : creature.Classes) {
        // The first empty slot ends the list, whereas a class id outside the table is only passed
        // over and the slots after it are still listed.
        if (slot.ClassId == TKRClass::kEmptySlot) break;
        if (slot.ClassId < 0 || slot.ClassId >= RowCount(rules.ClassTable.get())) continue;
        line(ClassName(rules, slot.ClassId) + ": " + Label(kLabelLevel) + " " + number(slot.Level));
        line(" " + Label(kLabelSpells) + ":");
        for (int level = 0; level < TKRClass::kSpellListCount; ++level) {
            if (slot.SpellLists[level].empty()) continue;
            // The heading depends only on the list having entries; null entries and unknown spells
            // are then skipped one at a time.
            line("  " + number(level) + ":");
            for (const auto& entry : slot.SpellLists[level]) {
                std::string spell;
                if (!entry || !SpellName(rules, entry->Spell, spell)) continue;
                line("   " + spell + Text(FormatSpellSuffix(entry->MetaMagic, entry->Flags)));
            }
        }
        line("");
    }

    line(Label(kLabelScripts) + ":");
    // The captions already stand in review order, but the scripts do not, so only the script index
    // is mapped: i = 0 pairs label 43 with script 12, and i = 1 pairs label 44 with script 0.
    for (int i = 0; i < TKRCreature::kScriptCount; ++i)
        line(" " + Label(kLabelOnBlocked + i) + ": " +
             Text(creature.Scripts[kReviewScriptOrder[i]].CopyToString()));
    return lines;
}

CExoString BuildSummary(const TKRCreature& creature, const TCreatureListFiles& rules,
                        const CreatureSummaryTexts& texts) {
    std::string text;
    const std::vector<std::string> lines = BuildSummaryLines(creature, rules, texts);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The break goes in front of each line but the first, so the text has no trailing break
        // and the empty lines remain as blank rows.
        if (i) text += "\r\n";
        text += lines[i];
    }
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}
