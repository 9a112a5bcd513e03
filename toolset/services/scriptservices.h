// Compiling one script of the module silently, and the compiler's log folder.
#pragma once

#include "exobase/exostring.h"

namespace plat::ui { class TWinControl; }

// Makes sure "logs" exists in the "HD0" folder; when it cannot be made, warns
// (owned by `owner`) and returns false.
bool EnsureLogDir(plat::ui::TWinControl* owner);
// Compiles the script into "WORKTEMP" with "HD0" as the current folder, as an
// action script and, when it has no action entry point, as a condition
// script. Nothing is shown; a log folder that cannot be made skips it. True when the script
// compiled; otherwise `error`, when given, receives the compiler's last error text.
bool CompileScript(const CExoString& resRef, plat::ui::TWinControl* owner, CExoString* error = nullptr);
