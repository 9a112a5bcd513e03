// What the creature statistics need beside the creature data: the record of class
// saving throws and racial ability adjustments, the ability modifier, and the lookup of
// template hit dice, which the creature rules install from above.
#pragma once
#include <cstddef>
#include <cstdint>

struct TKRClassModifiers {
    int32_t ClassIds[3] = {-1, -1, -1};  // in: class of each slot, -1 for none
    uint8_t Levels[3] = {0, 0, 0};       // in
    uint8_t Race = 0;                    // in: row of "racialtypes"
    // out: StrAdjust, DexAdjust, ConAdjust, IntAdjust, WisAdjust, ChaAdjust
    int32_t AbilityAdjustments[6] = {0, 0, 0, 0, 0, 0};
    uint8_t BaseSaves[3] = {0, 0, 0};  // out: fortitude, reflex, will
};

// Sums the saving-throw tables of the used slots (level not tested) and reads the race's
// six ability adjustments.
void ComputeClassModifiers(TKRClassModifiers& modifiers);

// score / 2 - 5, the division truncating toward zero.
int AbilityModifier(int score);

// The largest hit die the creature templates of those ids raise a creature to, 0 for none.
using TemplateHitDieLookup = int (*)(const uint16_t* templateIds, size_t count);
// Installed by the creature rules; with none installed, templates raise nothing.
void SetTemplateHitDieLookup(TemplateHitDieLookup lookup);
TemplateHitDieLookup GetTemplateHitDieLookup();
