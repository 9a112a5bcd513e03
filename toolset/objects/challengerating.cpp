// The challenge rating: nine terms summed in single precision, scaled by the race,
// rounded, adjusted, and shown as a whole number or as a fraction below 1.
#include <algorithm>
#include <cmath>
#include <limits>

#include "objects/challengerating_internal.h"
#include "objects/creature.h"
#include "objects/creaturestats.h"
#include "objects/ruletables.h"

namespace {

// The single-precision constants of the terms.
constexpr double kLevelWeight = 0.15f;
constexpr double kTenth = 0.1f;
constexpr double kFifth = 0.2f;
// The low-rating rounding offset is a double constant.
constexpr double kLowRatingOffset = 0.35;

// Every term is evaluated in double; a zero divisor makes the term 0.
double Quotient(double dividend, double divisor) { return divisor != 0.0 ? dividend / divisor : 0.0; }

float AddTerm(float sum, double term) { return static_cast<float>(static_cast<double>(sum) + static_cast<float>(term)); }

// Truncation toward zero of a finite value, saturating at the 32-bit range; NaN gives 0.
int64_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(value);
}

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int SignedLevel(const TKRClass& slot) { return static_cast<int16_t>(slot.Level); }

// The walk rate in "creaturespeed": the creature's row, or, for the row labelled "Default",
// the first row from 1 whose "2DAName" is the appearance's "MOVERATE".
float WalkRateOf(const TTwoDimArrays* cache, int32_t walkRateRow, uint16_t appearance) {
    CExoString label;
    float rate = 0.0f;
    if (!ReadTableString(cache, &TTwoDimArrays::CreatureSpeedTable, walkRateRow, "Label", label) ||
        label != "Default") {
        ReadTableFloat(cache, &TTwoDimArrays::CreatureSpeedTable, walkRateRow, "WALKRATE", rate);
        return rate;
    }
    CExoString moveRate;
    if (!ReadTableString(cache, &TTwoDimArrays::AppearanceTable, appearance, "MOVERATE", moveRate)) return 0.0f;
    const int rows = TableRowCount(cache, &TTwoDimArrays::CreatureSpeedTable);
    for (int row = 1; row < rows; ++row) {
        CExoString name;
        if (ReadTableString(cache, &TTwoDimArrays::CreatureSpeedTable, row, "2DAName", name) && name == moveRate) {
            ReadTableFloat(cache, &TTwoDimArrays::CreatureSpeedTable, row, "WALKRATE", rate);
            return rate;
        }
    }
    return 0.0f;
}

int32_t InnateOf(const TTwoDimArrays* cache, int spell, bool& readable) {
    int32_t innate = 0;
    readable = ReadTableInteger(cache, &TTwoDimArrays::SpellsTable, spell, "Innate", innate);
    return innate;
}

}  // namespace

int64_t RoundChallengeRatingSum(float& sum) {
    if (sum > 0.75f) {
        if (sum < 1.5f) sum = sum - 0.25f;
    } else {
        // Also taken by a sum that is not a number.
        sum = static_cast<float>(static_cast<double>(sum) - kLowRatingOffset);
    }
    const int64_t whole = TruncateToInt(sum);
    // A fraction of exactly one half rounds down.
    const int64_t rounded = static_cast<double>(sum) - static_cast<double>(whole) > 0.5 ? whole + 1 : whole;
    return ClampToInt32(rounded);
}

void TKRCreature::FormatChallengeRating(float* value, CExoString* text) {
    if (value == nullptr) return;
    if (*value >= 1.0f) {
        if (text != nullptr) text->Format("%.0f", static_cast<double>(*value));
        return;
    }
    const TTwoDimArrays* cache = g_pTwoDimArrays;
    const int rows = TableRowCount(cache, &TTwoDimArrays::FractionalCRTable);
    // Without rows there is no fraction: the value stays, the label is empty.
    if (rows == 0) {
        if (text != nullptr) *text = CExoString();
        return;
    }
    int row = 0;
    int32_t denominator = 0;
    for (; row < rows; ++row) {
        float minimum = 0.0f;
        ReadTableFloat(cache, &TTwoDimArrays::FractionalCRTable, row, "Min", minimum);
        ReadTableInteger(cache, &TTwoDimArrays::FractionalCRTable, row, "Denominator", denominator);
        if (!(minimum > *value)) break;
    }
    // A zero denominator gives the fraction 0 instead of an infinite rating.
    *value = denominator != 0 ? static_cast<float>(1.0 / denominator) : 0.0f;
    // Without a match this reads past the last row: the table's default value.
    CExoString label;
    ReadTableString(cache, &TTwoDimArrays::FractionalCRTable, row, "Label", label);
    if (text != nullptr) *text = label;
}

void TKRCreature::ComputeChallengeRating(float* rawValue, CExoString* detailText, CExoString* ratingText) {
    const TTwoDimArrays* cache = g_pTwoDimArrays;
    int64_t totalLevel = 0;
    for (const TKRClass& slot : Classes)
        if (slot.ClassId != TKRClass::kEmptySlot) totalLevel += SignedLevel(slot);
    const double L = static_cast<double>(totalLevel);

    if (totalLevel == 0) {
        float value = 0.0f;
        CExoString detail;
        FormatChallengeRating(&value, &detail);
        if (rawValue != nullptr) *rawValue = value;
        if (detailText != nullptr) *detailText = detail;
        if (ratingText != nullptr) *ratingText = detail;
        return;
    }

    float sum = 0.0f;
    sum = AddTerm(sum, L * kLevelWeight);
    sum = AddTerm(sum, NaturalAC * kTenth);

    const double cost = std::max<int32_t>(GetEquippedCost(), 0);
    sum = AddTerm(sum, Quotient(cost, L * 20000 + 100000) * kFifth * L);

    // Hit points against those the class hit dice (raised to the templates' largest) give.
    const TemplateHitDieLookup lookup = GetTemplateHitDieLookup();
    const int largestTemplateDie =
        !Templates.empty() && lookup != nullptr ? lookup(Templates.data(), Templates.size()) : 0;
    int64_t expected = 0;
    for (const TKRClass& slot : Classes) {
        if (slot.ClassId == TKRClass::kEmptySlot || SignedLevel(slot) <= 0) continue;
        int32_t hitDie = 0;
        ReadTableInteger(cache, &TTwoDimArrays::ClassesTable, slot.ClassId, "HitDie", hitDie);
        if (hitDie < largestTemplateDie) hitDie = largestTemplateDie;
        expected = TruncateToInt(static_cast<double>(expected) +
                                 SignedLevel(slot) * (static_cast<double>(hitDie) + 1) / 2);
    }
    const float hitPointTerm = static_cast<float>(Quotient(HitPoints, static_cast<double>(expected)) * kFifth * L);
    float baseRate = 0.0f;
    ReadTableFloat(cache, &TTwoDimArrays::CreatureSpeedTable, 0, "WALKRATE", baseRate);
    const float rate = WalkRateOf(cache, WalkRate, Appearance);
    sum = AddTerm(sum, Quotient(static_cast<double>(hitPointTerm) * rate, baseRate));

    const double abilities = static_cast<double>(Str) + Dex + Con + Int + Wis + Cha;
    sum = AddTerm(sum, Quotient(abilities, L + 50) * kTenth * L);

    double innateSum = 0;
    for (const KRSpecialAbility& ability : SpecialAbilities) {
        bool readable = false;
        innateSum += InnateOf(cache, ability.Spell, readable);
    }
    if (innateSum > 0) sum = AddTerm(sum, Quotient(innateSum, L * (L + 1) + L * 5) * kLevelWeight * L);

    // Class spells add to the special abilities' sum; a spell of innate level 0 counts half.
    for (const TKRClass& slot : Classes)
        for (const auto& list : slot.SpellLists)
            for (const auto& entry : list) {
                if (!entry) continue;
                bool readable = false;
                const int32_t innate = InnateOf(cache, entry->Spell, readable);
                if (readable) innateSum += innate == 0 ? 0.5 : innate;
            }
    if (innateSum > 0) sum = AddTerm(sum, Quotient(innateSum, L * (L + 1)) * kLevelWeight * L);

    int64_t classSaves = 0;
    for (const TKRClass& slot : Classes) {
        if (slot.ClassId == TKRClass::kEmptySlot || SignedLevel(slot) <= 0) continue;
        CExoString tableName;
        if (!ReadTableString(cache, &TTwoDimArrays::ClassesTable, slot.ClassId, "SavingThrowTable", tableName))
            continue;
        const C2DA* table = cache != nullptr ? cache->Find(tableName) : nullptr;
        for (const char* column : {"FortSave", "RefSave", "WillSave"}) {
            int32_t value = 0;
            ReadTableInteger(table, SignedLevel(slot) - 1, column, value);
            classSaves += value;
        }
    }
    if (classSaves == 0) classSaves = 1;
    const double saves = static_cast<double>(FortBonus) + RefBonus + WillBonus + static_cast<double>(classSaves);
    sum = AddTerm(sum, saves / static_cast<double>(classSaves) * kLevelWeight * L);

    double featValue = 0;
    for (uint16_t feat : Feats) {
        float value = 0.0f;
        featValue += ReadTableFloat(cache, &TTwoDimArrays::FeatTable, feat, "CRValue", value) ? value : 1.0f;
    }
    sum = AddTerm(sum, Quotient(featValue, L * 0.5 + 7) * kTenth * L);

    float raceModifier = 0.0f;
    if (ReadTableFloat(cache, &TTwoDimArrays::RacialTypesTable, Race, "CRModifier", raceModifier))
        sum = static_cast<float>(static_cast<double>(sum) * raceModifier);

    int64_t rating = RoundChallengeRatingSum(sum);

    if (rawValue != nullptr) *rawValue = sum;
    if (detailText != nullptr) detailText->Format("%.2f", static_cast<double>(sum));

    sum = static_cast<float>(static_cast<double>(CRAdjust) + sum);
    rating = ClampToInt32(rating + CRAdjust);
    if (sum > 0.75f) {
        ChallengeRating = static_cast<float>(rating);
        if (ratingText != nullptr) ratingText->Format("%d", static_cast<int>(rating));
    } else {
        float fraction = sum;
        FormatChallengeRating(&fraction, ratingText);
        ChallengeRating = fraction;
    }
}
