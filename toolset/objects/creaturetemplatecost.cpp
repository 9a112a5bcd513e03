// The equipped cost of a creature blueprint: its equipment names item blueprints, each
// loaded for its Cost.
#include <algorithm>
#include <limits>

#include "objects/creaturetemplate.h"
#include "objects/itemtemplate.h"

int32_t TKRCreatureTemplate::GetEquippedCost() {
    if (!Equipment) return 0;
    // One item blueprint serves every slot; each load reads its Cost afresh (0 when absent).
    TKRItemTemplate item;
    int64_t sum = 0;
    for (size_t slot = 0; slot < Equipment->size(); ++slot) {
        if (slot >= 14 && slot <= 17) continue;
        const KRInventoryObjectRef* entry = (*Equipment)[slot].get();
        if (entry == nullptr || !entry->ResRef || entry->ResRef->IsEmpty()) continue;
        char name[17];
        entry->ResRef->CopyToBuffer(name);
        if (item.Load(name, -1)) sum += item.Cost;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
