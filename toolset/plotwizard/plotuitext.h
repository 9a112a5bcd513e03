// What the plot wizard and the plot pane share: texts for controls, the data part, inventory and
// resource type of a plot's blueprints, new blueprints by type, and named actions.
#pragma once
#include <cstdint>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/types.h"

class TKRContainer;
class TKRObject;
class TKRTemplate;

namespace plotui {

plat::ui::UString Text(const CExoString& text);
plat::ui::UString TlkText(uint32_t strRef);
// The editing language's text, gender 0, with fallbacks.
CExoString LocText(const CExoLocString& text);
// Creature, door, placeable or item; null for another kind.
const TKRObject* ObjectOf(TKRTemplate* blueprint);
// Creatures and placeables have one; null for others.
TKRContainer* InventoryOf(TKRTemplate* blueprint);
// 2027, 2042, 2044 or 2025; 0xFFFF for null or another kind.
uint16_t BlueprintType(const TKRTemplate* blueprint);
// An empty blueprint of one of those types; null for another.
TKRTemplate* NewBlueprint(uint16_t type);
plat::ui::TAction* NewAction(plat::rtl::TComponent* owner, const char* name);

}  // namespace plotui
