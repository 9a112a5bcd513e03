/*
 * Plans an item's inventory icon as a sized stack of named image layers, then draws that stack
 * into a bitmap. PlanItemIcon chooses the names by the item's model type and marks whether each
 * layer is a PLT, coloured with the item's colours, or a plain TGA. ComposeItemIcon passes one
 * memory stream through the layers in plan order and loads the bitmap from it at the end. Single
 * armour parts take a shorter path, from a part index straight to one PLT name.
 */
#include "moduleservices/itemicons.h"

#include <cstdio>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "objects/baseitems.h"
#include "objects/item.h"
#include "plat/rtl/streams.h"
#include "services/layeredimages.h"
#include "moduleservices/itemicons_internal.h"
#include "services/pictures.h"

namespace {

constexpr uint16_t kTgaType = 3;
constexpr uint16_t kPltType = 6;
constexpr int kCellPixels = 32;
constexpr int kCloakBaseItem = 80;
constexpr int kRobePart = 18;

struct ArmourPart {
    int index;
    const char* name;
};
// Drawn in this order, each over the earlier ones.
constexpr ArmourPart kArmourLayers[] = {{6, "PELVIS"}, {7, "CHEST"}, {8, "BELT"},
                                        {14, "SHOR"},  {15, "SHOL"}, {18, "ROBE"}};
// The parts that have a picture of their own.
constexpr ArmourPart kPartPictures[] = {{6, "pelvis"}, {7, "chest"}, {8, "belt"}, {14, "shor"}, {15, "shol"}};

// Also false while there is no resource manager: armour then gets no layers, and a cloak falls
// back to its 'm' icon.
bool Exists(const CExoString& name, uint16_t type) {
    return g_pExoResMan != nullptr && g_pExoResMan->Exists(CResRef(name), type);
}

// Adds a layer for each part that has a number, is not flagged hidden by the robe and has a PLT.
// With gender 'f' and chest number 7 it tries IPf_CHEST007, then IPM_CHEST007, and skips the part
// when neither exists.
void PlanArmour(const TKRItem& item, char gender, ItemIconPlan& plan) {
    uint8_t hidden[TKRItem::kArmorParts] = {};
    if (item.Part(kRobePart) != 0) GetRobeHiddenParts(item.Part(kRobePart), hidden, nullptr, nullptr);
    for (const ArmourPart& part : kArmourLayers) {
        const int number = item.Part(part.index);
        const size_t at = static_cast<size_t>(part.index);
        if (at >= sizeof hidden || hidden[at] != 0 || number == 0) continue;
        char name[32];
        // A NUL gender needs its own format: printed through %c it would end the name right after
        // "IP".
        if (gender != '\0')
            std::snprintf(name, sizeof name, "IP%c_%s%03d", gender, part.name, number);
        else
            std::snprintf(name, sizeof name, "IP_%s%03d", part.name, number);
        if (!Exists(CExoString(name), kPltType)) {
            std::snprintf(name, sizeof name, "IPM_%s%03d", part.name, number);
            if (!Exists(CExoString(name), kPltType)) continue;
        }
        plan.layers.push_back({CExoString(name), true});
    }
}

// Part 0 is the icon number itself, except for cloaks, where it is the CloakModel row whose ICON
// column gives the number.
CExoString PlanLayered(const TKRItem& item, const CKRBaseItem& baseItem, char gender) {
    if (item.BaseItem != kCloakBaseItem)
        return CExoString(baseItem.GetIconResRef(0, item.Part(0), 'm'));
    int32_t icon = 1;
    C2DA table(CResRef("CloakModel"));
    // Set to 1 again, so the fallback holds whatever a failed read left in the variable.
    if (!table.Load() || !table.GetInteger(item.Part(0), CExoString("ICON"), icon)) icon = 1;
    const uint16_t number = static_cast<uint16_t>(icon);
    const CExoString gendered(baseItem.GetIconResRef(0, number, gender));
    if (Exists(gendered, kPltType)) return gendered;
    return CExoString(baseItem.GetIconResRef(0, number, 'm'));
}

CExoString PlanSimple(const TKRItem& item, const CKRBaseItem& baseItem) {
    const CExoString baseIcon(baseItem.GetIconResRef(0, item.Part(0), 'm'));
    // For these two base items the value from FindProperty15 is a row of IPRP_SPELLS, whose ICON
    // replaces the base icon. A negative value, a table that does not load or an empty cell keeps
    // the base icon.
    if (item.BaseItem != 54 && item.BaseItem != 75) return baseIcon;
    const int32_t spell = item.FindProperty15();
    if (spell < 0) return baseIcon;
    C2DA table(CResRef("IPRP_SPELLS"));
    CExoString icon;
    if (!table.Load() || !table.GetString(spell, CExoString("ICON"), icon) || icon.IsEmpty()) return baseIcon;
    return icon;
}

// The item's six colours; zeros when it has none.
void ColoursOf(const TKRItem& item, uint8_t (&colours)[kItemColourCount]) {
    for (int i = 0; i < kItemColourCount; ++i) colours[i] = item.HasColors() ? item.Colors[i] : 0;
}

}  // namespace

bool PlanItemIcon(const TKRItem& item, char gender, ItemIconPlan& plan) {
    plan = ItemIconPlan();
    const CKRBaseItem* baseItem = g_pBaseItemArray != nullptr ? g_pBaseItemArray->GetBaseItem(item.BaseItem) : nullptr;
    if (baseItem == nullptr) return false;
    // Inventory slots to pixels: an item 2 slots wide and 3 high gets a 64 by 96 icon.
    plan.width = kCellPixels * baseItem->InvSlotWidth;
    plan.height = kCellPixels * baseItem->InvSlotHeight;
    // A size of 0 would draw each layer at its own size: a row without a size has no icon.
    if (plan.width == 0 || plan.height == 0) return false;
    switch (item.ModelType) {
    case 2:
        for (int part = 0; part < 3; ++part)
            plan.layers.push_back({CExoString(baseItem->GetIconResRef(part, item.Part(part), 'm')), false});
        break;
    case 3:
        PlanArmour(item, gender, plan);
        break;
    case 0:
        plan.layers.push_back({PlanSimple(item, *baseItem), false});
        break;
    // Takes every model type not listed above, not just one value.
    default:
        plan.layers.push_back({PlanLayered(item, *baseItem, gender), true});
        break;
    }
    return true;
}

// Part 7 with number 12 gives IPM_chest012, whatever the wearer's gender. An empty name means no
// picture: number 0, or a part missing from the table, such as the robe.
CExoString ItemPartIconName(int partIndex, const TKRItem& item) {
    for (const ArmourPart& part : kPartPictures) {
        if (part.index != partIndex) continue;
        const int number = item.Part(partIndex);
        if (number == 0) return CExoString();
        char name[32];
        std::snprintf(name, sizeof name, "IPM_%s%03d", part.name, number);
        return CExoString(name);
    }
    return CExoString();
}

bool ComposeItemIcon(const TKRItem& item, plat::ui::TBitmap* bitmap, char gender) {
    ItemIconPlan plan;
    if (bitmap == nullptr || !PlanItemIcon(item, gender, plan)) return false;
    uint8_t colours[kItemColourCount];
    ColoursOf(item, colours);
    plat::rtl::TMemoryStream stream;
    bool drawn = false;
    for (const ItemIconLayer& layer : plan.layers) {
        const bool ok = layer.layered ? ComposeBMPFromPLT(&stream, colours, plan.width, plan.height, layer.name)
                                      : ComposeBMPFromTGA(&stream, plan.width, plan.height, layer.name);
        // One layer that composes is enough for success, so a missing image does not cost the
        // whole icon.
        drawn = drawn || ok;
    }
    // With nothing composed the bitmap keeps its old content.
    if (stream.Size() == 0) return false;
    LoadBitmapFromStream(&stream, bitmap);
    return drawn;
}

bool ComposeItemPartIcon(plat::rtl::TMemoryStream* stream, int partIndex, const TKRItem& item, int width,
                         int height) {
    const CExoString name = ItemPartIconName(partIndex, item);
    if (stream == nullptr || name.IsEmpty()) return false;
    uint8_t colours[kItemColourCount];
    ColoursOf(item, colours);
    return ComposeBMPFromPLT(stream, colours, width, height, name);
}
