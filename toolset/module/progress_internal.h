// The modeless progress dialog of the pack and unpack passes: owned by the application's
// main form when there is one, shown without a Cancel, pumping messages at the dialog's bounded rate.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

class TdlgProgress;

class ModuleProgress {
public:
    ModuleProgress(uint32_t titleStrRef, int count);
    ~ModuleProgress();
    ModuleProgress(const ModuleProgress&) = delete;
    ModuleProgress& operator=(const ModuleProgress&) = delete;

    void SetPosition(int position);
    // Puts the resource's name on the task line (the box of these passes shows its status line
    // and bars, not the task panel) and lets pending window messages run when a refresh is due.
    void ShowEntry(const CExoString& name);

private:
    TdlgProgress* dialog_ = nullptr;  // owned; null without an application
};

// Posts a line to the program's message queue, when there is one.
void PostModuleMessage(const CExoString& text);
