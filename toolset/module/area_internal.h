// What the area's source files share: the progress dialog of area operations and the cell
// and grid helpers.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

class TAreaViewerLink;
class TdlgProgress;

// A progress dialog owned by the viewer's window; nothing without an application or, when
// `needsViewer`, without a viewer.
class AreaProgress {
public:
    AreaProgress(TAreaViewerLink* viewer, uint32_t titleStrRef, bool needsViewer);
    ~AreaProgress();
    AreaProgress(const AreaProgress&) = delete;
    AreaProgress& operator=(const AreaProgress&) = delete;

    void Show(int32_t count);
    void SetTexts(uint32_t statusStrRef, uint32_t taskStrRef);
    void Step();
    // Lets pending window messages run when the dialog's refresh is due (always the first time
    // after Show).
    void Pump();
    TdlgProgress* Dialog() const { return dialog_; }

private:
    TdlgProgress* dialog_ = nullptr;  // owned
    int32_t position_ = 0;
    bool shown_ = false;
};

// Posts a line to the program's message queue, when there is one.
void PostAreaMessage(const CExoString& text);
