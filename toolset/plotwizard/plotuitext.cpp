#include "plotwizard/plotuitext.h"

#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"

namespace plotui {

plat::ui::UString Text(const CExoString& text) { return plat::rtl::FromUtf8(text.Text() ? text.Text() : ""); }

plat::ui::UString TlkText(uint32_t strRef) { return Text(GetTlkString(strRef)); }

CExoString LocText(const CExoLocString& text) {
    CExoString out;
    text.GetText(EditingLanguage, out, 0);
    return out;
}

const TKRObject* ObjectOf(TKRTemplate* blueprint) {
    if (!blueprint) return nullptr;
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) return creature;
    if (TKRDoorTemplate* door = blueprint->AsDoor()) return door;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return placeable;
    if (TKRItemTemplate* item = blueprint->AsItem()) return item;
    return nullptr;
}

TKRContainer* InventoryOf(TKRTemplate* blueprint) {
    if (!blueprint) return nullptr;
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) return creature;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return placeable;
    return nullptr;
}

uint16_t BlueprintType(const TKRTemplate* blueprint) {
    TKRTemplate* held = const_cast<TKRTemplate*>(blueprint);
    if (!held) return 0xFFFF;
    if (held->AsCreature()) return 2027;
    if (held->AsDoor()) return 2042;
    if (held->AsPlaceable()) return 2044;
    if (held->AsItem()) return 2025;
    return 0xFFFF;
}

TKRTemplate* NewBlueprint(uint16_t type) {
    switch (type) {
    case 2027: return new TKRCreatureTemplate();
    case 2042: return new TKRDoorTemplate();
    case 2044: return new TKRPlaceableTemplate();
    case 2025: return new TKRItemTemplate();
    default: return nullptr;
    }
}

plat::ui::TAction* NewAction(plat::rtl::TComponent* owner, const char* name) {
    auto* action = new plat::ui::TAction(owner);
    action->SetName(name);
    return action;
}

}  // namespace plotui
