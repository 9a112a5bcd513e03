// The editor's message boxes and warning dialogs. Each hides a window while
// the box is up (the preview window, or a given form) and gives it back its
// visibility afterwards. Texts are ANSI; a null caption shows "Error".
#pragma once
#include <cstdint>

namespace plat::ui { class TCustomForm; class TWinControl; }

// The preview window, created by the main window; null before and after.
extern plat::ui::TCustomForm* PreviewWindow;

int ShowAppMessageBoxHidePreview(const char* text, const char* caption, unsigned flags);
int ShowMessageBoxHidePreview(plat::ui::TWinControl* owner, const char* text, const char* caption, unsigned flags);
int ShowAppMessageBox(const char* text, const char* caption, unsigned flags, plat::ui::TCustomForm* form);
int ShowMessageBox(plat::ui::TWinControl* owner, const char* text, const char* caption, unsigned flags,
                   plat::ui::TCustomForm* form);

// True unless the user pressed No. `keepWarning` becomes 0 when "Never warn
// again" is checked, else 1, on every answer.
bool ShowWarningDialogHidePreview(const char* text, const char* caption, int32_t* keepWarning, bool askYesNo);
bool ShowWarningDialog(const char* text, const char* caption, int32_t* keepWarning, bool askYesNo,
                       plat::ui::TCustomForm* form);
