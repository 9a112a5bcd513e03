// What the display does with a form's window, for code that draws only what can be seen.
#pragma once

namespace plat::ui {

class TCustomForm;

// Whether the form's window can be seen: shown and not minimised.
bool WindowExposed(const TCustomForm* form);

}  // namespace plat::ui
