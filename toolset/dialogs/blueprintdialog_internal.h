// Steps the trigger and waypoint dialogs share: the palette category picked through the
// chooser, the variables dialog on a working copy, and the instance file of the open area.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "exobase/exostring.h"

#include "dialogs/dlgvartable.h"
#include "palette/dlgpalettechooser.h"
#include "objects/instancelinks.h"

class TGITFile;

namespace blueprint_dialog {

// Offers `current` in the chooser, shown through `show`; on OK `take` receives the choice. The
// chooser is hidden for its next use.
inline void ChoosePaletteCategory(TdlgPaletteChooser* chooser, uint8_t current, const std::function<int()>& show,
                                  const std::function<void(uint8_t)>& take) {
    chooser->ClearSelection();
    chooser->ChosenId = current;
    if (show() == plat::ui::mrOk) take(chooser->ChosenId);
    chooser->Hide();
}

// The local-variables dialog on `variables`, which reach the object only when it saves.
inline int ShowVariablesDialog(plat::rtl::TComponent* owner, TKRScriptVariableTable* variables) {
    auto* dlg = new TdlgVarTable(owner, variables);
    const int result = dlg->ShowModal();
    dlg->Free();
    return result;
}

// A folder as the dialogs keep it: ending in a backslash (an empty one stays empty, so that the
// dialog falls back to the work folder instead of the root).
inline CExoString WithTrailingBackslash(const CExoString& folder) {
    const char* text = folder.Text() ? folder.Text() : "";
    const size_t n = std::char_traits<char>::length(text);
    if (n == 0 || text[n - 1] == '\\') return folder;
    return folder + CExoString("\\");
}

// The open area's instance file; null when no area is open.
inline TGITFile* OpenAreaInstanceFile() {
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    return viewer ? viewer->GetInstanceFile() : nullptr;
}

}  // namespace blueprint_dialog
