// Stand-ins for the creature statistics until they are built; deleted with them.
#include "objects/creature.h"

int32_t TKRCreature::GetEquippedCost() { return 0; }

int TKRCreature::ComputeMaxHitPoints() const { return HitPoints; }
