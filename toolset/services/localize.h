// Localisation of a form or frame from its table of StrRefs, picked by Tag.
#pragma once
#include <cstdint>
#include <string>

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

// A command's talk-table caption without an access mark keeps the design caption's letter,
// where the text has it: the menus stay reachable from the keyboard, and a command keeps the
// letter the design gave it in every menu that shows it.
std::u16string KeepAccessLetter(const std::u16string& design, const std::u16string& text);
