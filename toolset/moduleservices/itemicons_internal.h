// The layers an item icon is drawn from, chosen before any is drawn.
#pragma once
#include <vector>

#include "exobase/exostring.h"

class TKRItem;

struct ItemIconLayer {
    CExoString name;
    bool layered = false;  // a layered texture in the item's colours, else a TGA
};

struct ItemIconPlan {
    int width = 0;
    int height = 0;
    std::vector<ItemIconLayer> layers;  // bottom first
};

// False when the item has no base item or its base item no inventory size.
bool PlanItemIcon(const TKRItem& item, char gender, ItemIconPlan& plan);

// The layered texture of an armour part picture; empty when the part has none.
CExoString ItemPartIconName(int partIndex, const TKRItem& item);
