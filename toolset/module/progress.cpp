/*
 * Ties a progress dialog to the lifetime of a ModuleProgress object and posts text to the message
 * queue; without an application no dialog is made and the other calls do nothing.
 */
#include "module/progress_internal.h"

#include "plat/ui/forms.h"
#include "services/dlgprogress.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

ModuleProgress::ModuleProgress(uint32_t titleStrRef, int count) {
    if (!plat::ui::Application) return;
    dialog_ = new TdlgProgress(plat::ui::Application->MainForm(), false);
    dialog_->SetTitle(FormatTlkString(titleStrRef));
    // Callers pass zero-based entry indexes, so with 3 entries the last position set is 2.
    dialog_->SetTaskRange(0, count);
    dialog_->Show();
}

ModuleProgress::~ModuleProgress() {
    if (!dialog_) return;
    dialog_->Hide();
    dialog_->Free();
}

void ModuleProgress::SetPosition(int position) {
    if (dialog_) dialog_->SetTaskPosition(position);
}

void ModuleProgress::ShowEntry(const CExoString& name) {
    if (!dialog_) return;
    dialog_->SetTaskText(name);
    dialog_->Refresh();
}

void PostModuleMessage(const CExoString& text) {
    // Without a queue the text is dropped and the caller is not told.
    if (ToolsetGlobals.MessageQueue) ToolsetGlobals.MessageQueue->Post(text, false);
}
