// The timed backups of the open areas: every interval of the settings, each area view with
// unsaved changes writes its files into the backup folder of the module's work folder. The
// module file and the modified marks stay as they are; recovering the work folder after a
// crash puts the backups in place of the files they were taken of.
#include <algorithm>
#include <string>

#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/module.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefNotWritten = 8129;  // "Could not write %s."
constexpr uint32_t kMillisecondsPerMinute = 60000;

uint32_t BackupInterval() {
    const int32_t minutes = KRTOptions ? std::max(KRTOptions->AutoBackupInterval, 1) : 5;
    return static_cast<uint32_t>(minutes) * kMillisecondsPerMinute;
}

}  // namespace

void TfrmFrame::CreateAreaBackupTimer() {
    tAreaBackup = new TTimer(this);
    tAreaBackup->SetInterval(BackupInterval());
    tAreaBackup->OnTimer = [this](TObject* sender) { tAreaBackupTimer(sender); };
}

void TfrmFrame::tAreaBackupTimer(TObject*) {
    // The settings may have changed since the last tick; the next one follows them.
    if (tAreaBackup->Interval() != BackupInterval()) tAreaBackup->SetInterval(BackupInterval());
    if (KRTOptions && !KRTOptions->AutoBackup) return;
    BackUpOpenAreas();
}

void TfrmFrame::BackUpOpenAreas() {
    if (!Module) return;
    const std::string folder = Module->BackupDirectory();
    if (folder.empty()) return;
    for (TfrmViewerArea* viewer : OpenViewers()) {
        if (!viewer->IsModified()) continue;
        if (!plat::sys::DirectoryExists(folder)) plat::sys::CreateDirectory(folder);
        // A backup that fails is said once in the message pane; the area stays as it is.
        if (!viewer->WriteBackup(folder) && ToolsetGlobals.MessageQueue != nullptr)
            ToolsetGlobals.MessageQueue->Post(FormatTlkString(kStrRefNotWritten, ShownPath(CExoString(folder.c_str()))), false);
    }
}
