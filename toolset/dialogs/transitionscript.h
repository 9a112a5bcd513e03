// The click script of one area transition, made from the game's standard transition script
// "kr_g0_transition": its comment lines dropped, written into the module work folder as
// "AT_" + tag + counter and compiled at once.
#pragma once
#include <string>

#include "exobase/exostring.h"

namespace plat::ui { class TWinControl; }
class DialogHost;

// Writes, compiles and lists in the main window's Scripts branch (through `host`, which may be
// null) a new script for the transition whose tag is given, and returns its name. The name is
// "AT_" + the tag's letters, digits and underscores, cut to 12 characters, "_" and a free
// three-digit counter. On failure (no standard script, no work folder, a file that cannot be
// written) a warning owned by `owner` is shown and the result is empty; nothing is compiled.
// The compile result is not examined: a script that does not compile is kept.
CResRef CreateTransitionScript(plat::ui::TWinControl* owner, DialogHost* host, const CExoString& tag);

// The script name before the counter: "AT_" + the tag's resref characters, cut to 12, + "_".
CExoString TransitionScriptStem(const CExoString& tag);
// The standard script's text as written: carriage returns removed, every line whose first
// character above a blank begins "//" dropped, each line ended by CR LF.
std::string TransitionScriptText(const char* text, size_t size);
