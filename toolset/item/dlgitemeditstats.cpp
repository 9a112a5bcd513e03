// The item editor's statistics: the displayed cost with the armour statistics, required level
// and lore, the read-only displays and the three number boxes; and the part searches and the
// appearance data the cost and the new-item defaults read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "item/dlgitemedit.h"
#include "item/itemtexts.h"
#include "objects/baseitems.h"
#include "objects/itemproperties.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

constexpr uint16_t kTgaType = 3;
constexpr uint16_t kMdlType = 2002;
// Shields show their base armour class.
constexpr int32_t kShieldBaseItems[] = {14, 56, 57};

// Cuts off the fraction and keeps the result within 32 bits: 3000000000 becomes 2147483647 and
// -2.7 becomes -2. NaN is handled first, since clamp cannot order it.
long double Saturated(long double value) {
    constexpr long double low = std::numeric_limits<int32_t>::min();
    constexpr long double high = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) return 0;
    return std::clamp(std::trunc(value), low, high);
}

std::string Decimal(long long value) { return std::to_string(value); }

// Turns a weight in tenths into text, so 15 reads "1.5".
std::string Tenths(int32_t tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.01f", static_cast<double>(tenths) / 10.0);
    return text;
}

bool IsShield(int32_t baseItem) {
    return std::find(std::begin(kShieldBaseItems), std::end(kShieldBaseItems), baseItem) != std::end(kShieldBaseItems);
}

// The first number from `start` whose part resource exists, stepping in 8 bits and wrapping to
// MinRange past MaxRange; `found` 0 and `start` when the search came back without one. A start
// outside the range's cycle ends after one full turn.
uint8_t FindPart(const CKRBaseItem* base, uint8_t part, int* found, uint8_t start, bool model) {
    // Starts as found, and the two exits without a result set it back to 0. The pointer may be
    // null when the caller does not need the answer.
    if (found) *found = 1;
    if (!base) {
        if (found) *found = 0;
        return start;
    }
    uint8_t n = start;
    for (int step = 0; step <= 256; ++step) {
        const CResRef name = model ? base->GetModelResRef(part, n, 'm') : base->GetIconResRef(part, n, 'm');
        if (g_pExoResMan && g_pExoResMan->Exists(name, model ? kMdlType : kTgaType)) return n;
        // With MinRange 1, MaxRange 3 and start 2 the search tries 2, 3 and 1, then stops on
        // coming back to 2.
        if (n + 1 > base->MaxRange) n = static_cast<uint8_t>(base->MinRange);
        else n = static_cast<uint8_t>(n + 1);
        if (n == start) break;
    }
    if (found) *found = 0;
    return start;
}

}  // namespace

uint8_t TdlgItemEdit::FindIconPart(const CKRBaseItem* base, uint8_t part, int* found, uint8_t start) {
    return FindPart(base, part, found, start, false);
}

uint8_t TdlgItemEdit::FindModelPart(const CKRBaseItem* base, uint8_t part, int* found, uint8_t start) {
    return FindPart(base, part, found, start, true);
}

// Prepares the lists that armour parts are chosen from. FPartTable maps a part to its list, so one
// list can serve several parts. The old lists are freed before loading, and empty ones are
// appended up to kArmorPartTableCount, so that an index below that count finds a list even if
// loading gave fewer.
void TdlgItemEdit::SetUpArmorParts() {
    FillArmorPartTableMap(FPartTable);
    FreeArmorPartTables(FArmorPartLists);
    LoadArmorPartTables(FArmorPartLists, true);
    while (static_cast<int>(FArmorPartLists.size()) < kArmorPartTableCount) FArmorPartLists.emplace_back();
}

// Converts the row number stored in the item to the position of that row in the part's list. A row
// that is not listed gives 0, the first entry, and so does a part without a list. Positions above
// 255 are not searched because the result has 8 bits.
uint8_t TdlgItemEdit::FindPartPosition(const TKRItem& item, int part) const {
    if (part < 0 || part >= TKRItem::kArmorParts || FPartTable[part] >= FArmorPartLists.size()) return 0;
    const auto& list = FArmorPartLists[FPartTable[part]];
    for (size_t i = 0; i < list.size() && i <= 0xFF; ++i)
        if (list[i].Row == item.Part(part)) return static_cast<uint8_t>(i);
    return 0;
}

// Fills FParts and FColors from the item. For model type 3 FParts holds list positions, for the
// other types the part numbers themselves, so code reading FParts has to check FModelType first.
void TdlgItemEdit::LoadAppearance(const TKRItem& item) {
    FParts.assign(static_cast<size_t>(FPartCount), 0);
    FColors.assign(TKRItem::kColorCount, 0);
    for (int i = 0; i < FPartCount; ++i)
        FParts[static_cast<size_t>(i)] = FModelType == 3 ? FindPartPosition(item, i) : item.Part(i);
    if (item.HasColors())
        for (int i = 0; i < TKRItem::kColorCount; ++i) FColors[static_cast<size_t>(i)] = item.Colors[i];
    ShowAppearanceControls();
}

// The up-down holds the stack size less kStackOffset, so its position must not be used as a size
// directly.
int32_t TdlgItemEdit::StackSize() const { return udStackSize->Position() + kStackOffset; }

int32_t TdlgItemEdit::TorsoArmorClass() const {
    if (FModelType != 3 || FParts.size() <= static_cast<size_t>(TKRItem::kTorsoPart)) return 0;
    const uint8_t table = FPartTable[TKRItem::kTorsoPart];
    if (table >= FArmorPartLists.size()) return 0;
    const auto& list = FArmorPartLists[table];
    const uint8_t position = FParts[TKRItem::kTorsoPart];
    if (position >= list.size()) return 0;
    const float x = list[position].ACBonus;
    const auto whole = static_cast<int32_t>(x);
    // Rounds a half upwards: 2.5 gives 3 and 2.4 gives 2.
    return x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
}

// Computes the cost and, on the way, fills the armour boxes, the required level and the lore. With
// base cost 100, positive properties of 0.5, multiplier 2, additional cost 50 and a stack of 3, it
// goes 100 + 0.25 * 1000 = 350, times 2 = 700, plus 50 = 750, times 3 = 2250.
int32_t TdlgItemEdit::DisplayedCost(int32_t armorClass) {
    const CKRBaseItem* base = BaseItemRow();
    const long double multiplier = base ? base->ItemMultiplier : 0.0f;
    const long double stack = StackSize();
    // Emptied first, so that the box stays blank for anything but armour and for an ARMOR row
    // without the value.
    eMaxDexBonus->SetText(u"");
    long double b = base ? base->BaseCost : 0.0f;
    if (FModelType == 3) {
        C2DA armor{CResRef("ARMOR")};
        armor.Load();
        int32_t value = 0;
        CExoString text;
        if (armor.GetInteger(armorClass, CExoString("DESCRIPTIONS"), value)) {
            FetchEditorText(static_cast<uint32_t>(value), text);
            meDescType->SetText(ItemWide(text));
        }
        if (armor.GetInteger(armorClass, CExoString("WEIGHT"), value)) meWeight->SetText(ItemWide(Tenths(value)));
        // The variable may still hold the weight, which a failed read of Cost could otherwise
        // leave as the price.
        value = 0;
        armor.GetInteger(armorClass, CExoString("Cost"), value);
        // For armour the cost from the ARMOR row replaces the base item's; the chosen parts then
        // add their modifiers to it.
        b = value;
        if (armor.GetInteger(armorClass, CExoString("DEXBONUS"), value)) eMaxDexBonus->SetText(ItemWide(Decimal(value)));
        if (armor.GetInteger(armorClass, CExoString("ACCHECK"), value)) eACCheck->SetText(ItemWide(Decimal(value)));
        if (armor.GetInteger(armorClass, CExoString("ARCANEFAILURE%"), value))
            eArcaneFailure->SetText(ItemWide(Decimal(value)));
        for (int i = 0; i < TKRItem::kArmorParts && i < static_cast<int>(FParts.size()); ++i) {
            if (FPartTable[i] >= FArmorPartLists.size()) continue;
            const auto& list = FArmorPartLists[FPartTable[i]];
            if (FParts[static_cast<size_t>(i)] < list.size()) b += list[FParts[static_cast<size_t>(i)]].CostModifier;
        }
    }
    long double positive = 0, negative = 0;
    for (const KRItemPropertyDef& property : AssignedProperties()) {
        if (property.ChanceAppear != 100) continue;
        // Cast-spell costs stay out of the squared sums. FProperties gathers them, and
        // GetTotalCost brings them in below.
        if (property.PropertyName == kCastSpellProperty) {
            FProperties->AddPropertyCost(property);
            continue;
        }
        // Gains and penalties are summed apart because each sum is squared. Values of 2 and -1
        // give 4000 - 1000 = 3000, where the square of their net value would give 1000.
        const long double v = FProperties->GetPropertyCost(property);
        if (v > 0) positive += v;
        else negative += v;
    }
    // Each stored step is kept within 32 bits, so that huge property costs saturate.
    long double c = Saturated(b);
    c = Saturated(c + positive * positive * 1000.0L);
    c = Saturated(c + negative * negative * -1000.0L);
    c = Saturated(c + FProperties->GetTotalCost());
    c = Saturated(c * multiplier);
    // Raised to 0 before the additional cost is added, so penalties cannot eat into the amount
    // entered by the user.
    if (c < 0) c = 0;
    c = Saturated(c + udAddCost->Position());
    // Level and lore go by the cost of one item, so this comes before the stack multiplies it.
    ShowRequiredLevelAndLore(static_cast<int32_t>(c));
    return static_cast<int32_t>(Saturated(stack * c));
}

void TdlgItemEdit::ShowRequiredLevelAndLore(int32_t cost) {
    const CKRBaseItem* base = BaseItemRow();
    const long double v = static_cast<long double>(cost) * (base ? base->ILRStackSize : 0);
    // Counts the rows whose limit lies below the value and stops at the first that reaches it or
    // cannot be read. With limits 1000, 1500 and 2500, a value of 1200 passes one row, which gives
    // level 2 and lore 1, as the level starts from 1. A value equal to a limit does not pass it.
    auto walk = [&](const char* tableName, const char* column, int32_t first) {
        C2DA table{CResRef(tableName)};
        table.Load();
        int32_t count = first;
        for (int row = 0; row < table.m_nNumRows; ++row) {
            int32_t limit = 0;
            if (!table.GetInteger(row, CExoString(column), limit) || v <= limit) break;
            ++count;
        }
        return count;
    };
    meLevel->SetText(ItemWide(Decimal(walk("itemvalue", "MAXSINGLEITEMVALUE", 1))));
    meLore->SetText(ItemWide(Decimal(walk("skillvsitemcost", "DeviceCostMax", 0))));
}

void TdlgItemEdit::ShowArmorType() {
    const CKRBaseItem* base = BaseItemRow();
    // Without a base item 255 is used, which falls outside the five types and leads to the
    // fallback text.
    const int enchant = base ? base->AC_Enchant : 255;
    static constexpr uint32_t kTypes[] = {67608, 67609, 67610, 67611, 67612};
    const uint32_t strRef = enchant >= 0 && enchant <= 4 ? kTypes[enchant] : 7444;
    CExoString text;
    FetchEditorText(strRef, text);
    eACType->SetText(ItemWide(text));
}

void TdlgItemEdit::RefreshCost() {
    const std::string cost = Decimal(DisplayedCost(TorsoArmorClass()));
    meCost->SetText(ItemWide(cost));
    meCost2->SetText(ItemWide(cost));
}

// Resets the stack to 1 for the current base item. The largest size is at least 1, even without a
// base row, and the limit and position are both shifted by kStackOffset as StackSize expects.
void TdlgItemEdit::ShowStackRange() {
    const CKRBaseItem* base = BaseItemRow();
    FMaxStack = base && base->Stacking > 0 ? base->Stacking : 1;
    eStackSize->SetText(u"1");
    udStackSize->SetMax(static_cast<int16_t>(FMaxStack - kStackOffset));
    udStackSize->SetPosition(static_cast<int16_t>(1 - kStackOffset));
    lStackRange->SetCaption(ItemWide("(1 - " + Decimal(FMaxStack) + ")"));
    // With a largest size of 1 there is nothing to choose, so the box is locked and drawn as
    // inactive.
    const bool locked = FMaxStack == 1;
    eStackSize->SetReadOnly(locked);
    eStackSize->SetColor(locked ? clInactiveBorder : clWindow);
    eStackSize->SetTabStop(!locked);
    udStackSize->SetEnabled(!locked);
}

void TdlgItemEdit::ShowWeightAndCritical(const CKRBaseItem* base) {
    meWeight->SetText(ItemWide(Tenths(base ? base->TenthLBS : 0)));
    // CritThreat counts the threatening rolls down from 20: 2 gives 21 - 2 = 19 and so "19 - 20".
    // With a multiplier of 0 the box is left as it was.
    if (base && base->CritHitMult != 0)
        meCritical->SetText(ItemWide(Decimal(21 - base->CritThreat) + " - 20" + "  (x" + Decimal(base->CritHitMult) + ")"));
}

void TdlgItemEdit::ShowDamage(const CKRBaseItem* base) {
    // One die of eight reads "1d8"; without dice the box is left as it was.
    if (base && base->NumDice != 0)
        meDamage->SetText(ItemWide(Decimal(base->NumDice) + "d" + Decimal(base->DieToRoll)));
}

void TdlgItemEdit::ShowDamageType(const CKRBaseItem* base) {
    // Entry 0 just fills the place, so that types 1 to 5 can index the table directly.
    static constexpr uint32_t kDamageTypes[] = {0, 1032, 1031, 1033, 1666, 110682};
    const int type = base ? base->WeaponType : 0;
    if (type >= 1 && type <= 5) {
        CExoString text;
        FetchEditorText(kDamageTypes[type], text);
        eDamageType->SetText(ItemWide(text));
    } else if (FNewFromBase) {
        eDamageType->SetEnabled(false);
    }
}

void TdlgItemEdit::ShowArmorStatistics() {
    const CKRBaseItem* base = BaseItemRow();
    eArcaneFailure->SetText(ItemWide(Decimal(base ? base->ArcaneSpellFailure : 0)));
    eACCheck->SetText(ItemWide(Decimal(base ? base->ArmorCheckPen : 0)));
    if (IsShield(FBaseItem)) {
        meArmor->SetText(ItemWide(Decimal(base ? base->BaseAC : 0)));
    } else {
        const std::string armorClass = Decimal(TorsoArmorClass());
        meArmor->SetText(ItemWide(armorClass));
        meArmor2->SetText(ItemWide(armorClass));
    }
    // Comes last because for armour DisplayedCost replaces the check penalty and arcane failure
    // written above with those of the ARMOR row.
    RefreshCost();
}

int32_t TdlgItemEdit::ReadNumberBox(TEdit* box, int32_t min, int32_t max) const {
    const std::string text = ItemAnsi(box->Text());
    int value = 0;
    // Text that does not begin with a number gives back the value held on entry, while "12abc"
    // reads as 12.
    if (std::sscanf(text.c_str(), "%d", &value) != 1) return FValueOnEnter;
    return std::clamp<int32_t>(value, min, max);
}

// The boxes share this one value, so it must be taken each time a box is entered. It is the raw
// up-down position, which for the stack still lacks kStackOffset.
void TdlgItemEdit::NumberEnter(TUpDown* upDown) { FValueOnEnter = upDown->Position(); }

void TdlgItemEdit::eChargesExit(plat::rtl::TObject*) {
    const int32_t value = ReadNumberBox(eCharges, udCharges->Min(), udCharges->Max());
    udCharges->SetPosition(static_cast<int16_t>(value));
    eCharges->SetText(ItemWide(Decimal(value)));
}

void TdlgItemEdit::eAddCostExit(plat::rtl::TObject*) {
    // The upper bound is the largest value that the 16-bit position can take.
    const int32_t value = ReadNumberBox(eAddCost, 0, 32767);
    udAddCost->SetPosition(static_cast<int16_t>(value));
    eAddCost->SetText(ItemWide(Decimal(value)));
    RefreshCost();
}

// Does not use ReadNumberBox because the typed size must be shifted to a position before clamping,
// while the fallback FValueOnEnter is a position already. With a largest stack of 99, typing 150
// ends at the top position and the box shows 99.
void TdlgItemEdit::ApplyStackSize() {
    const std::string text = ItemAnsi(eStackSize->Text());
    int value = 0;
    int32_t position = FValueOnEnter;
    if (std::sscanf(text.c_str(), "%d", &value) == 1)
        position = std::clamp<int32_t>(static_cast<int32_t>(value) - kStackOffset, udStackSize->Min(), udStackSize->Max());
    udStackSize->SetPosition(static_cast<int16_t>(position));
    eStackSize->SetText(ItemWide(Decimal(position + kStackOffset)));
    RefreshCost();
}
