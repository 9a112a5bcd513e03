// Rule tables, ini resources and talk-table texts of a small game for the creature rules tests:
// classes with their skill, feat, bonus-feat, spell and prerequisite tables, packages with their
// preference tables, skills, feats, spells, domains, templates, races, genders, appearances,
// base items and the item property cost tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace krtest {

// Class rows of the fixture.
enum CreatureFixtureClass : int {
    kWarriorClass = 0,    // player class, hit die 8, packages 0 and 1, feats, skills, bonus feats
    kBruteClass = 1,      // non-player class, hit die 10, no package, PrimaryAbil CON
    kPriestClass = 2,     // preparing caster (WIS) with domains
    kNamelessClass = 3,   // Name "****"
    kEmptyNameClass = 4,  // Name with an empty text
    kCappedClass = 5,     // MaxLevel 2
    kZealotClass = 6,     // requires good
    kEliteClass = 7,      // prerequisite table
    kNeutralHaterClass = 8,  // forbids neutral on both axes
    kMysticClass = 9,     // caster with spells known (CHA)
    kImpossibleClass = 10,   // requires good and evil at once
    kBrokenClass = 11,    // hostile cells: missing tables, HitDie 0, MaxLevel -1
    kLastFixtureClass = 39,  // rows 12 to 39 are fillers; 32 to 38 belong to the second expansion
};

// Feat rows of the fixture (the table has 259 rows so that 258 exists).
enum CreatureFixtureFeat : int {
    kAlphaFeat = 0, kBetaFeat = 1, kGammaFeat = 2, kStrongFeat = 3, kCleaveFeat = 4, kGreatCleaveFeat = 5,
    kEpicFeat = 6, kEitherFeat = 7, kSpellFeat = 8, kSkillFeat = 9, kLevelFeat = 10, kMaxLevelFeat = 11,
    kAttackFeat = 12, kMultiFeat = 13, kAutoFeat = 14, kAutoUpgradeFeat = 15, kDomainFeatA = 16,
    kDomainFeatB = 17, kIntFeat = 18, kWisFeat = 19, kDexFeat = 20, kOrderFeat = 21, kRacialFeat = 22,
    kSkillPointFeat = 258,
};

// Name, then file text: "name.2da" tables and "name.ini" resources.
using FixtureFiles = std::vector<std::pair<std::string, std::string>>;

FixtureFiles CreatureRuleTables();
FixtureFiles CreatureRuleIniResources();
// StrRef texts: class, race, skill, feat, gender, template and appearance names and the
// messages of the rules.
std::map<uint32_t, std::string> CreatureRuleTexts();

}  // namespace krtest
