// Localisation of a form or frame from its table of StrRefs, picked by Tag.
#pragma once
#include <cstdint>

namespace plat::ui { class TWinControl; }

struct LocalizationEntry {
    int32_t CaptionStrRef;
    int32_t ShortHintStrRef;
    int32_t LongHintStrRef;
};

// Localises `root`, its child controls (frames excepted: they localise
// themselves), and the menus and action lists it owns. `table` must have a row
// for every Tag used.
void LocalizeControls(plat::ui::TWinControl* root, const LocalizationEntry* table);
