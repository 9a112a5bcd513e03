// Lets the challenge rating of the object model read template hit dice through the
// creature rules.
#pragma once
#include <cstddef>
#include <cstdint>

// The largest "NEWHD" over the template ids, through one rules object made for no
// creature; 0 without ids.
int LargestTemplateNewHitDie(const uint16_t* templateIds, size_t count);
// Installs LargestTemplateNewHitDie as the object model's template hit-die lookup.
void InstallTemplateHitDieLookup();
