// Fixture of the creature tests: the item fixture plus the rule tables the creature
// reads (appearance, creature speed, spells, metamagic, classes, skills, portraits and
// the rest of the cache) in the override folder, loaded into the program's cache with
// a skill count of kFixtureSkills.
#pragma once
#include <memory>

#include "itemfixture.h"
#include "objects/creature.h"
#include "objects/ruletables.h"

namespace krtest {

// Rows of the fixture tables.
enum FixtureAppearance : uint16_t {
    kPartBased = 0,  // MODELTYPE "P", MOVERATE "NORM"
    kWholeModel = 1, // MODELTYPE "F", MOVERATE "FAST"
    kNoMoveRate = 2, // MODELTYPE "p" (not part-based), no MOVERATE
};
// Creature speed rows: 0 "Player" NORM, 1 "Slow" SLOW, 2 "Normal" NORM, 3 "Fast" FAST, 4 "Default".
inline constexpr int32_t kNormalWalk = 2;
inline constexpr int32_t kFastWalk = 3;
// Spells: 0 wizard 1 / cleric 1, 1 wizard 3, 2 cleric 4 / bard 2, 3 no class, 4 wizard 9.
// Metamagic rows: 0 adds 0, 1 adds 2, 2 has no adjustment.
inline constexpr int kFixtureSkills = 4;
// Classes: 1 bard, 2 cleric, 4 fighter (no spell column), 9 wizard, 10 sorcerer.
inline constexpr int32_t kBard = 1, kCleric = 2, kFighter = 4, kWizard = 9, kSorcerer = 10;

class CreatureTest : public ItemTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reloads the cache after a table was replaced.
    void ReloadTables();

    std::unique_ptr<TTwoDimArrays> tables;
    int savedSkillCount = 0;
};

}  // namespace krtest
