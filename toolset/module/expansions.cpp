/*
 * Names the expansions of a bit mask and decides which rule-table rows may be offered. The two
 * halves use different sources: the listing functions compare with the global InstalledExpansions,
 * while the row filters ask g_pExoBase for its flags. A change to the global therefore does not
 * alter the filters.
 */
#include "module/expansions.h"

#include <initializer_list>

#include "exobase/exobase.h"
#include "services/tlkstrings.h"

uint16_t InstalledExpansions = 0;

namespace {

constexpr uint32_t kExpansionNameStrRef = 66723;

struct RowRange {
    int first, last;  // inclusive
};
using Ranges = std::initializer_list<RowRange>;

// An empty list matches no row, so passing {} switches that rule off.
bool InAny(int row, Ranges ranges) {
    for (const RowRange& range : ranges)
        if (row >= range.first && row <= range.last) return true;
    return false;
}

// The base services start with both expansions flagged.
uint32_t ExpansionFlags() { return g_pExoBase ? g_pExoBase->InstalledExpansions : 3u; }

// The classes in column order; the first that hides the row decides.
bool Available(int row, Ranges firstExpansion, Ranges withoutBit0, Ranges secondExpansion) {
    const uint32_t flags = ExpansionFlags();
    // This group is hidden only when both bits are clear; either expansion makes it available.
    // With flags 2, sound set 306 is shown but 342, in the next group, is hidden.
    if ((flags & 3u) == 0 && InAny(row, firstExpansion)) return false;
    if ((flags & 1u) == 0 && InAny(row, withoutBit0)) return false;
    if ((flags & 2u) == 0 && InAny(row, secondExpansion)) return false;
    return true;
}

}  // namespace

void ListExpansionNames(uint16_t mask, std::vector<CExoString>* list) {
    if (!list) return;
    list->clear();
    // Numbers start at 1, so mask 5 (bits 0 and 2) lists expansions 1 and 3.
    for (int bit = 0; bit < 16; ++bit)
        if (mask & (1u << bit)) list->push_back(FormatTlkString(kExpansionNameStrRef, bit + 1));
}

void ListMissingExpansions(uint16_t required, std::vector<CExoString>* list) {
    if (!list) return;
    // Required 3 with installed 1 leaves 2, the second expansion.
    ListExpansionNames(static_cast<uint16_t>(required & ~InstalledExpansions), list);
}

bool IsAppearanceAvailable(int row) { return Available(row, {{350, 370}, {374, 385}}, {}, {{401, 446}, {469, 480}}); }
// No row is ever hidden here, whatever the flags.
bool IsRobeAvailable(int) { return true; }
bool IsClassAvailable(int row) { return Available(row, {{27, 31}}, {}, {{32, 38}}); }
bool IsFeatAvailable(int row) { return Available(row, {{377, 479}}, {}, {{490, 1071}}); }
bool IsPackageAvailable(int row) { return Available(row, {{63, 67}}, {}, {{89, 130}}); }
bool IsPlaceableAppearanceAvailable(int row) {
    return Available(row, {{230, 274}, {279, 352}}, {}, {{418, 479}});
}
bool IsSkillAvailable(int row) { return Available(row, {{20, 22}}, {}, {{23, 26}}); }
bool IsSoundSetAvailable(int row) {
    return Available(row, {{306, 307}, {309, 325}, {330, 332}, {357, 368}}, {{342, 356}, {369, 371}}, {{372, 444}});
}
bool IsSpellAvailable(int row) {
    return Available(row, {{75, 75}, {414, 511}, {600, 621}}, {}, {{512, 569}, {622, 628}, {636, 802}});
}
bool IsPropertySubType15Available(int row) {
    return Available(row, {{336, 424}, {439, 446}}, {}, {{425, 438}, {450, 539}});
}
bool IsPropertySubType82Available(int row) { return Available(row, {{28, 28}, {79, 109}}, {}, {{110, 140}}); }
