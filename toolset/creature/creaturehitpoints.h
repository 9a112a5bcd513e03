// The hit points both creature wizards give a levelled creature, and the class and race
// modifiers they and the review text read.
#pragma once
#include <cstdint>

#include "objects/creaturestats.h"

class TKRCreature;

// The class saving throws and racial ability adjustments of the creature's classes and race.
TKRClassModifiers ClassModifiersOf(const TKRCreature& creature);

// The accumulated hit points of the levels, truncated, plus one when the fraction is above one half.
int RoundAccumulatedHitPoints(float accumulated);

// From the base hit points and the total level: the constitution modifier (with the race's
// adjustment) per level, at least one hit point per level (the base is raised to make it so),
// and one more per level with the toughness feat. Sets HitPoints and MaxHitPoints.
void ApplyLevelledHitPoints(TKRCreature& creature, int baseHitPoints, int totalLevel);
