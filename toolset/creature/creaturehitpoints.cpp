/*
 * Turns a levelled creature's base hit points into the stored pair: HitPoints without the
 * constitution share, MaxHitPoints with it and toughness added. The racial constitution adjustment
 * is worked out afresh from the creature's class slots and race.
 */
#include "creature/creaturehitpoints.h"

#include <cmath>

#include "objects/creature.h"

namespace {
constexpr uint16_t kToughnessFeat = 40;
}

int RoundAccumulatedHitPoints(float accumulated) {
    // A fraction of exactly one half is dropped: 7.5 gives 7, 7.75 gives 8.
    const float whole = std::trunc(accumulated);
    return static_cast<int>(whole) + (accumulated - whole > 0.5f ? 1 : 0);
}

TKRClassModifiers ClassModifiersOf(const TKRCreature& creature) {
    TKRClassModifiers modifiers;
    for (int i = 0; i < TKRCreature::kClassSlots; ++i) {
        modifiers.ClassIds[i] = creature.Classes[i].ClassId;
        modifiers.Levels[i] = static_cast<uint8_t>(creature.Classes[i].Level);
    }
    modifiers.Race = creature.Race;
    ComputeClassModifiers(modifiers);
    return modifiers;
}

void ApplyLevelledHitPoints(TKRCreature& creature, int baseHitPoints, int totalLevel) {
    const TKRClassModifiers modifiers = ClassModifiersOf(creature);
    const int conModifier = AbilityModifier(creature.Con + modifiers.AbilityAdjustments[2]);
    const int toughness = creature.HasFeat(kToughnessFeat) ? totalLevel : 0;
    int most = baseHitPoints + totalLevel * conModifier;
    if (most < totalLevel) {
        // Base 6 at level 4 with modifier -2 makes -2, so most becomes 4 and the base 4 + 8 = 12;
        // 12 - 8 is 4 again.
        most = totalLevel;
        baseHitPoints = totalLevel - totalLevel * conModifier;
    }
    creature.HitPoints = static_cast<int16_t>(baseHitPoints);
    creature.MaxHitPoints = static_cast<int16_t>(most + toughness);
}
