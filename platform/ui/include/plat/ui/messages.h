// Sent and posted messages, files dropped from the desktop, and the text clipboard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

// Synchronous: the target's WndProc runs now. Null targets answer 0.
intptr_t SendMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam);
// Queued in order with other posted work and delivered by the message loop
// (and Driver::Idle); callable from any thread. Dropped when the target dies first.
bool PostMessage(TControl* target, uint32_t msg, uintptr_t wparam, intptr_t lparam);

// Files dropped onto a form that accepts them arrive as WM_DROPFILES with a
// drop handle in wparam.
void DragAcceptFiles(TWinControl* form, bool accept);
bool AcceptsDroppedFiles(const TWinControl* form);
// index 0xFFFFFFFF gives the count. Otherwise copies at most size-1
// characters of the Windows-form path (and a 0) and returns the path length,
// or the length needed when buffer is null.
uint32_t DragQueryFile(uintptr_t drop, uint32_t index, char* buffer, uint32_t size);
void DragFinish(uintptr_t drop);
// The user drops files (host or Windows paths) on `form`: false when the form
// does not accept them.
bool UserDropFiles(TWinControl* form, const std::vector<std::string>& paths);

class TClipboard {
public:
    UString AsText() const;
    void SetAsText(const UString& text);
    bool HasText() const;
    void Clear();
};
TClipboard& Clipboard();

}  // namespace plat::ui
