// The text of a memo as the designer typed it: the line list ends every line, the last one too,
// with a line break that was never typed; comments keep their text without it.
#pragma once
#include "dialogs/situatedframes_internal.h"

namespace situated_frames {

inline CExoString MemoText(const plat::ui::TControl* memo) {
    plat::ui::UString text = memo->Text();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    return Narrow(text);
}

}  // namespace situated_frames
