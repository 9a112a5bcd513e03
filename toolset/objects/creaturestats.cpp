/*
 * Derives a creature's totals from its classes, race and gear: class saves and racial adjustments,
 * base attack bonus, maximum hit points and the cost of equipped instances. The hit points go
 * through ComputeClassModifiers, which needs class ids, levels and race filled in before the call.
 * The other totals read the creature directly. Sums are kept in 64 bits and narrowed only at the
 * end. The rule tables come from one shared cache pointer, while the hit die lookup is only stored
 * and handed back here.
 */
#include "objects/creaturestats.h"

#include <algorithm>
#include <limits>

#include "objects/creature.h"
#include "objects/iteminstance.h"
#include "objects/ruletables.h"

namespace {

// Null until a lookup is installed, so whoever fetches it has to test it before calling.
TemplateHitDieLookup g_templateHitDieLookup = nullptr;

const char* const kSaveColumns[3] = {"FortSave", "RefSave", "WillSave"};
const char* const kAdjustColumns[6] = {"StrAdjust", "DexAdjust", "ConAdjust", "IntAdjust", "WisAdjust", "ChaAdjust"};
constexpr int kConstitution = 2;
constexpr uint16_t kToughnessFeat = 40;

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void ComputeClassModifiers(TKRClassModifiers& modifiers) {
    const TTwoDimArrays* cache = g_pTwoDimArrays;
    int64_t saves[3] = {0, 0, 0};
    for (int slot = 0; slot < 3; ++slot) {
        if (modifiers.ClassIds[slot] < 0) continue;
        CExoString tableName;
        if (!ReadTableString(cache, &TTwoDimArrays::ClassesTable, modifiers.ClassIds[slot], "SavingThrowTable",
                             tableName))
            continue;
        // A table the cache lacks reads as failed and adds nothing.
        const C2DA* table = cache != nullptr ? cache->Find(tableName) : nullptr;
        for (int save = 0; save < 3; ++save) {
            int32_t value = 0;
            // Row 0 holds level 1, so level 5 reads row 4. A failed read leaves the sum as it was.
            if (ReadTableInteger(table, modifiers.Levels[slot] - 1, kSaveColumns[save], value)) saves[save] += value;
        }
    }
    for (int save = 0; save < 3; ++save) modifiers.BaseSaves[save] = static_cast<uint8_t>(saves[save]);
    for (int ability = 0; ability < 6; ++ability) {
        int32_t value = 0;
        ReadTableInteger(cache, &TTwoDimArrays::RacialTypesTable, modifiers.Race, kAdjustColumns[ability], value);
        modifiers.AbilityAdjustments[ability] = value;
    }
}

// An odd score counts as the even one below it: 15 gives 7 - 5 = 2, and 7 gives 3 - 5 = -2.
int AbilityModifier(int score) { return score / 2 - 5; }

void SetTemplateHitDieLookup(TemplateHitDieLookup lookup) { g_templateHitDieLookup = lookup; }

TemplateHitDieLookup GetTemplateHitDieLookup() { return g_templateHitDieLookup; }

int32_t TKRCreature::GetEquippedCost() {
    if (!Equipment) return 0;
    int64_t sum = 0;
    for (size_t slot = 0; slot < Equipment->size(); ++slot) {
        // Slots 14 to 17 are left out of the cost, as they are for the blueprint.
        if (slot >= 14 && slot <= 17) continue;
        const KRInventoryObjectRef* entry = (*Equipment)[slot].get();
        if (entry != nullptr && entry->Instance) sum += entry->Instance->Cost;
    }
    return ClampToInt32(sum);
}

int TKRCreature::GetBaseAttackBonus() const {
    int64_t bonus = 0;
    for (const TKRClass& slot : Classes) {
        // Read as a signed 16-bit number, so a level with its top bit set is negative and its slot
        // is skipped.
        const int level = static_cast<int16_t>(slot.Level);
        if (slot.ClassId == TKRClass::kEmptySlot || level <= 0) continue;
        CExoString table;
        ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::ClassesTable, slot.ClassId, "AttackBonusTable", table);
        // Each class is rounded down before it is added: two classes of level 5 on CLS_ATK_2 give
        // 3 + 3 = 6, while ten levels in one would give 7. An unknown or unread table name adds
        // nothing.
        if (table == "CLS_ATK_1") bonus += level;
        else if (table == "CLS_ATK_2") bonus += 3 * level / 4;
        else if (table == "CLS_ATK_3") bonus += level / 2;
    }
    return ClampToInt32(bonus);
}

int TKRCreature::ComputeMaxHitPoints() const {
    TKRClassModifiers modifiers;
    int64_t levels = 0;
    for (int slot = 0; slot < kClassSlots; ++slot) {
        modifiers.ClassIds[slot] = Classes[slot].ClassId;
        modifiers.Levels[slot] = static_cast<uint8_t>(Classes[slot].Level);
        levels += modifiers.Levels[slot];
    }
    modifiers.Race = Race;
    ComputeClassModifiers(modifiers);
    // Wide arithmetic: a table's adjustment may be any 32-bit value.
    const int64_t score = int64_t{Con} + modifiers.AbilityAdjustments[kConstitution];
    const int64_t modifier = score / 2 - 5;
    // With Con 14 and no adjustment the modifier is 2, so 5 levels add 10. A penalty cannot take
    // the total below one point per level.
    int64_t hitPoints = std::max(int64_t{HitPoints} + modifier * levels, levels);
    // Added after the floor, so the feat still counts for a creature that the floor has raised.
    if (HasFeat(kToughnessFeat)) hitPoints += levels;
    return ClampToInt32(hitPoints);
}
