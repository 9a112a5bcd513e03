/*
 * Finds the largest new hit die over a list of template ids and hands that function to the object
 * model as a callback, which InstallTemplateHitDieLookup registers.
 */
#include "creature/templatehitdice.h"

#include <algorithm>

#include "creature/creaturelistfiles.h"
#include "objects/creaturestats.h"

int LargestTemplateNewHitDie(const uint16_t* templateIds, size_t count) {
    if (templateIds == nullptr || count == 0) return 0;
    const TCreatureListFiles rules(nullptr, nullptr);
    int largest = 0;
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, rules.GetTemplateNewHitDie(templateIds[i]));
    return largest;
}

void InstallTemplateHitDieLookup() { SetTemplateHitDieLookup(&LargestTemplateNewHitDie); }
