// The localisation table of the creature properties dialog and the Tag of each of its controls.
#pragma once

#include "services/localize.h"

inline constexpr int kCreatureEditTagCount = 224;

// kCreatureEditTagCount entries, indexed by Tag.
const LocalizationEntry* CreatureEditLocalizationTable();
// The Tag the form gives the control of that name: -1 for those keeping their design texts, 1
// for those without texts.
int CreatureEditTagOf(const char* name);
