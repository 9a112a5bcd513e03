// Stand-ins for the creature statistics until they are built; deleted with them.
#include "objects/creature.h"
#include "objects/creaturetemplate.h"

int32_t TKRCreature::GetEquippedCost() { return 0; }

int TKRCreature::ComputeMaxHitPoints() const { return HitPoints; }

int32_t TKRCreatureTemplate::GetEquippedCost() { return 0; }
