// Shared by the localized-string binding and the "Edit String" dialog.
#pragma once
#include "exobase/exostring.h"

namespace plat::ui { class TMemo; }

// The memo's text in ANSI without the line break its line list adds after the last line.
CExoString MemoText(const plat::ui::TMemo& memo);
