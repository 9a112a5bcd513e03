// The program-wide record of editor services.
#pragma once
#include <cstdint>

namespace plat::ui { class TWinControl; }
class TMessageQueue;

struct TToolsetGlobals {
    int32_t LastInteger = 0;  // the last number read from an edit box on entering it
    double LastFloat = 0.0;
    TMessageQueue* MessageQueue = nullptr;  // owned by the main window
    // Owns message boxes of code without a form of its own: the main window,
    // or the progress dialog while it is shown. Not owned.
    plat::ui::TWinControl* OwnerWindow = nullptr;
};

extern TToolsetGlobals ToolsetGlobals;
