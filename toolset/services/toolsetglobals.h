// The program-wide record of editor services.
#pragma once
#include <cstdint>

namespace plat::ui { class TWinControl; }
class TKRHakPakList;
class TMessageQueue;

struct TToolsetGlobals {
    // The last numbers read from an edit box on entering it; they belong to the
    // box entered last and are the fallback when its text is no number on leaving.
    int32_t LastInteger = 0;
    float LastFloat = 0.0f;
    // The open module's hak files, owned by the main window; null while no module is open.
    TKRHakPakList* HakPaks = nullptr;
    TMessageQueue* MessageQueue = nullptr;  // owned by the main window
    // Owns message boxes of code without a form of its own: the main window,
    // or the progress dialog while it is shown. Not owned.
    plat::ui::TWinControl* OwnerWindow = nullptr;
};

extern TToolsetGlobals ToolsetGlobals;
