// Item icons composed from the item's base item, model type, parts and colours,
// and the pictures of single armour parts.
#pragma once

class TKRItem;
namespace plat::rtl { class TMemoryStream; }
namespace plat::ui { class TBitmap; }

// Builds the item's icon, 32 pixels per inventory cell, into the bitmap from the
// layers its model type names ('\0' for no gender letter). False when the item has
// no base item, the base item no inventory size, or no layer was drawn; the bitmap is then left as it was.
bool ComposeItemIcon(const TKRItem& item, plat::ui::TBitmap* bitmap, char gender);

// Draws the layered texture of armour part 6, 7, 8, 14 or 15 with the item's model
// number for it, in the item's colours (a width or height of 0: the texture's own).
// Any other part, or a part of model number 0, draws nothing: false.
bool ComposeItemPartIcon(plat::rtl::TMemoryStream* stream, int partIndex, const TKRItem& item, int width,
                         int height);
