// The text of a memo as the designer typed it (or as it was set), byte for byte.
#pragma once
#include "dialogs/situatedframes_internal.h"

namespace situated_frames {

inline CExoString MemoText(const plat::ui::TControl* memo) { return Narrow(memo->Text()); }

}  // namespace situated_frames
