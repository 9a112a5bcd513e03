// The bin that the item dialogs' lists drop their entries on.
#pragma once
#include "plat/ui/extctrls.h"

// Draws the bin in grey on the panel's colour into the image: body, rim and lid handle.
void DrawTrashPicture(plat::ui::TImage* image);
