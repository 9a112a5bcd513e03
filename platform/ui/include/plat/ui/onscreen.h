// What a person sees on the screen, for the program's read-only state report: the menu bar's
// titles, every shown drop-down or pop-up menu with its items, the buttons of the active
// window and the tool tip on the screen. Reading it changes nothing.
#pragma once
#include <vector>

#include "plat/ui/types.h"

namespace plat::ui {

class TCustomForm;

struct ShownMenuItem {
    UString caption;  // without the shortcut text; "&" marks stay
    bool enabled = false, checked = false, submenu = false;
    TRect screen;  // where it is drawn, in screen pixels
};

// The titles of the form's menu bar; empty when it has none or it is not shown.
std::vector<ShownMenuItem> MenuBarTitles(const TCustomForm& form);
// The items of each menu now shown, the one that has the keyboard last; `highlighted` gets, per
// menu, the index of its highlighted item (-1: none).
std::vector<std::vector<ShownMenuItem>> ShownMenus(std::vector<int>* highlighted = nullptr);
// The shown buttons of the active window (a message box's too, which is no form of the class
// library), by their texts.
std::vector<ShownMenuItem> ActiveWindowButtons();
// The text of the tool tip now shown; empty when none is.
UString ShownToolTip();
// The text of the message box that is the active window; empty when none is.
UString ShownMessageText();

}  // namespace plat::ui
