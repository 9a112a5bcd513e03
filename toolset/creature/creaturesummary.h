// The review text of the creature wizard: its 56 labels, taken from the game's "mapfile" ini
// resource through the talk table, and the text laid out from a creature, the rules object's
// tables and the texts the wizard's controls show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exostring.h"

class TCreatureListFiles;
class TKRCreature;

inline constexpr int kReviewLabelCount = 56;

// Positions in ReviewLabels.
enum ReviewLabel : int {
    kLabelSpecialAbilities = 0,
    kLabelFeats = 1,
    kLabelSkills = 2,
    kLabelSpells = 3,
    kLabelStr = 4,  // to kLabelStr + 5 for Cha
    kLabelGender = 11,
    kLabelBaseArmorClass = 12,
    kLabelSaveFort = 13,
    kLabelSaveRef = 14,
    kLabelSaveWill = 15,
    kLabelAppearance = 16,
    kLabelRacialType = 17,
    kLabelAlignment = 18,
    kLabelLawfulGood = 19,  // to kLabelLawfulGood + 8: rows good, neutral, evil; columns lawful, neutral, chaotic
    kLabelChallengeRating = 28,
    kLabelHitDice = 29,
    kLabelHitPoints = 30,
    kLabelLevel = 32,
    kLabelMetamagic = 33,
    kLabelEmpower = 34,  // to kLabelEmpower + 5 for Still
    kLabelUnlimitedUse = 41,
    kLabelScripts = 42,
    kLabelOnBlocked = 43,  // to 55, the script labels in review order
};

// The ini keys of the labels, in label order (section "MapFile").
extern const char* const kReviewLabelKeys[kReviewLabelCount];

// Shared by every wizard; rebuilt by LoadReviewLabels.
extern std::vector<CExoString> ReviewLabels;

// Each label is the plain talk-table text of its key's StrRef; a missing key or resource gives
// StrRef -1's text.
void LoadReviewLabels();

// The label of the alignment: lawful from 70, chaotic to 30; good from 70, evil to 30.
CExoString GetAlignmentText(uint8_t goodEvil, uint8_t lawfulChaotic);
// " (Metamagic: name)" for a single metamagic bit 1 to 32, then " (Unlimited use)" with flag 4.
CExoString FormatSpellSuffix(uint8_t metaMagic, uint8_t flags);

// What the wizard's controls show, for the lines that repeat them.
struct CreatureSummaryTexts {
    CExoString FirstName, LastName, RacialType, Gender, Appearance, ChallengeRating;
};

// The review lines, joined by "\r\n" in BuildSummary.
std::vector<std::string> BuildSummaryLines(const TKRCreature& creature, const TCreatureListFiles& rules,
                                           const CreatureSummaryTexts& texts);
CExoString BuildSummary(const TKRCreature& creature, const TCreatureListFiles& rules,
                        const CreatureSummaryTexts& texts);
