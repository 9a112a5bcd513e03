// Deleting a conversation or a script of the module: the offer to clear every reference to it
// first (Yes clears and deletes, No only deletes, Cancel keeps everything), then the files.
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "frame/contentsrules.h"
#include "frame/frame.h"
#include "frame/referenceclearing.h"
#include "module/module.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/shownpath.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Both deletions follow one path: check the name and that the resource exists, ask, clear the
// references if the answer is Yes, delete from the module's work folder, mark the module modified
// and refresh the resource manager. Nothing is changed before the answer, and a failed check
// returns false without a message. Clearing comes before deleting and is not undone when the file
// then cannot be removed.
constexpr uint16_t kResTypeConversation = 2029;
constexpr uint16_t kResTypeScript = 2009;
constexpr uint32_t kStrRefClearScriptReferences = 67420;
constexpr uint32_t kStrRefClearConversationReferences = 67421;
constexpr uint32_t kStrRefConfirmDelete = 58002;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefNotDeleted = 8086;
constexpr uint32_t kStrRefNotCleared = 8090;

// Deletes the file when it exists; a file that stays is reported by name. False only then.
bool DeleteWorkFile(plat::ui::TWinControl* owner, const std::string& path) {
    // A file that is not there counts as deleted, so a script without a .KCS or .kdb beside it
    // raises no message for them.
    if (!plat::sys::FileExists(path)) return true;
    if (plat::sys::DeleteFile(path)) return true;
    ShowMessageBoxHidePreview(owner, FormatTlkString(kStrRefNotDeleted, ShownPath(CExoString(path.c_str()))).Text(),
                              GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING);
    return false;
}

void PostNotCleared(const CExoString& file) {
    // Without a message queue the report is dropped; no box takes its place.
    if (ToolsetGlobals.MessageQueue != nullptr)
        ToolsetGlobals.MessageQueue->Post(FormatTlkString(kStrRefNotCleared, ShownPath(file)), false);
}

// The scope borrows the module information as a raw pointer and may carry a null viewer when no
// area is being viewed, so it must not be kept beyond the clearing call it is built for.
ReferenceClearingScope ScopeOf(TModule& module, TInstanceViewerLink* viewer) {
    ReferenceClearingScope scope;
    scope.WorkFolder = module.WorkDirectory;
    scope.ModuleInfo = module.ModuleInfo.get();
    scope.Viewer = viewer;
    scope.Failed = &PostNotCleared;
    return scope;
}

}  // namespace

bool TfrmFrame::DeleteConversation(plat::ui::TWinControl* owner, const CExoString& name) {
    // The name becomes part of a path: only a plain resource name is taken.
    if (Module == nullptr || !contents::IsResRefName(name) || g_pExoResMan == nullptr ||
        !g_pExoResMan->Exists(CResRef(name), kResTypeConversation))
        return false;
    if (owner == nullptr) owner = this;
    const int answer = ShowMessageBoxHidePreview(owner, FormatTlkString(kStrRefClearConversationReferences).Text(),
                                                 FormatTlkString(kStrRefConfirmDelete).Text(),
                                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    // Tests for the two answers that go on rather than for Cancel, so any other result also leaves
    // the module as it was.
    if (answer != IDYES && answer != IDNO) return false;
    if (answer == IDYES) {
        TMousePtr hourglass;
        ClearConversationReferences(name, ScopeOf(*Module, GetCurrentViewer()));
    }
    const std::string folder = Module->WorkDirectory.Text() ? Module->WorkDirectory.Text() : "";
    const bool deleted = DeleteWorkFile(owner, folder + "\\" + name.Text() + ".DLG");
    // Set even when the file stayed, since a Yes may already have changed the files that referred
    // to it.
    SetModified(1);
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return deleted;
}

bool TfrmFrame::DeleteScript(plat::ui::TWinControl* owner, const CExoString& name) {
    if (Module == nullptr || !contents::IsResRefName(name) || g_pExoResMan == nullptr ||
        !g_pExoResMan->Exists(CResRef(name), kResTypeScript))
        return false;
    if (owner == nullptr) owner = this;
    const int answer = ShowMessageBoxHidePreview(owner, GetTlkString(kStrRefClearScriptReferences).Text(),
                                                 GetTlkString(kStrRefQuestionCaption).Text(),
                                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO) return false;
    if (answer == IDYES) {
        TMousePtr hourglass;
        ClearScriptReferences(name, ScopeOf(*Module, GetCurrentViewer()));
    }
    const std::string base = std::string(Module->WorkDirectory.Text() ? Module->WorkDirectory.Text() : "") + "\\" +
                             name.Text();
    // The .KSS file alone decides the result. The other two are tried even if it stayed; a failure
    // on either shows its own box but does not turn the result to false.
    const bool deleted = DeleteWorkFile(owner, base + ".KSS");
    DeleteWorkFile(owner, base + ".KCS");
    DeleteWorkFile(owner, base + ".kdb");
    SetModified(1);
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return deleted;
}
