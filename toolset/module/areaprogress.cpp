/*
 * Drives the progress dialog of long area operations and posts text to the toolset's message
 * queue. The constructor may leave dialog_ null, and the methods here then do nothing, so callers
 * need no check of their own. Show sets the range that Step counts through, and the destructor
 * hides and frees the dialog.
 */
#include "module/area_internal.h"
#include "module/areaviewerlink.h"
#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

AreaProgress::AreaProgress(TAreaViewerLink* viewer, uint32_t titleStrRef, bool needsViewer) {
    if (!plat::ui::Application || (needsViewer && viewer == nullptr)) return;
    dialog_ = new TdlgProgress(viewer != nullptr ? viewer->OwnerWindow() : nullptr, false);
    dialog_->SetTitle(GetTlkString(titleStrRef));
}

AreaProgress::~AreaProgress() {
    if (dialog_ == nullptr) return;
    if (shown_) dialog_->Hide();
    dialog_->Free();
}

void AreaProgress::Show(int32_t count) {
    if (dialog_ == nullptr) return;
    dialog_->SetTaskRange(0, count);
    dialog_->Show();
    shown_ = true;
}

void AreaProgress::SetTexts(uint32_t statusStrRef, uint32_t taskStrRef) {
    if (dialog_ == nullptr) return;
    dialog_->SetStatusText(GetTlkString(statusStrRef));
    dialog_->SetTaskText(GetTlkString(taskStrRef));
}

void AreaProgress::Step() {
    // Steps taken before Show are dropped, so position_ does not advance ahead of the range.
    if (dialog_ != nullptr && shown_) dialog_->SetTaskPosition(++position_);
}

void AreaProgress::Pump() {
    if (dialog_ != nullptr) dialog_->Refresh();
}

void PostAreaMessage(const CExoString& text) {
    if (ToolsetGlobals.MessageQueue != nullptr) ToolsetGlobals.MessageQueue->Post(text, false);
}
