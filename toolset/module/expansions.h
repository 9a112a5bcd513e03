// Installed expansions, the expansion and cut-scene records of the module information,
// and the filters that hide rule-table rows of expansions that are not installed.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"

// Bit n: expansion n + 1 is installed. 0 until the main window sets it at start-up.
extern uint16_t InstalledExpansions;

struct TExpansion {
    CExoLocString Name;  // "Expansion_Name"
    int32_t ID = 0;      // "Expansion_ID"
};

struct TCutScene {
    CResRef Name;     // "CutScene_Name"
    uint32_t ID = 0;  // "CutScene_ID"
};

// Empties the list, then adds the name (StrRef 66723 formatted with the number) of every set bit.
void ListExpansionNames(uint16_t mask, std::vector<CExoString>* list);
// The names of the required bits that InstalledExpansions lacks; nothing without a list.
void ListMissingExpansions(uint16_t required, std::vector<CExoString>* list);

// True when the row of the filter's rule table may be offered, by the base services' flags.
bool IsAppearanceAvailable(int row);
bool IsRobeAvailable(int row);
bool IsClassAvailable(int row);
bool IsFeatAvailable(int row);
bool IsPackageAvailable(int row);
bool IsPlaceableAppearanceAvailable(int row);
bool IsSkillAvailable(int row);
bool IsSoundSetAvailable(int row);
bool IsSpellAvailable(int row);
bool IsPropertySubType15Available(int row);
bool IsPropertySubType82Available(int row);
