// What the display does with a form's window, for code that draws only what can be seen.
#pragma once
#include <cstdint>

namespace plat::ui {

class TCustomForm;

// Whether the form's window can be seen: shown and not minimised.
bool WindowExposed(const TCustomForm* form);

// Counts what may have changed what the windows show: input, a window exposed, resized, shown,
// hidden or (de)activated, posted work run, and every ProcessMessages call (whoever lets the
// messages through has usually just changed something). A view that draws only on change
// compares it with the count it last drew at. Paints and timers do not count.
uint64_t DisplayActivity();
void NoteDisplayActivity();

}  // namespace plat::ui
