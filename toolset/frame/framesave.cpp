// Saving the open module: the entry checks, the name asked for through the
// module dialog, the lock on the module file, the backup copy, and Save As.
#include <memory>
#include <string>

#include "frame/dlgmoduleselect.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/fileservices.h"
#include "services/shownpath.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Writes the open module to its file; Save and a confirmed Save As both end in SaveModule, which
// takes its target from ModuleFileName. The steps run in a fixed order: entry state, file name,
// lock on the target, backup, viewers and palettes into the work folder, then Module->SaveAs
// through the locked stream. LockStream is shared state: the old lock is dropped before the new
// one is taken, and after the write the file is locked again, so that it stays held between saves.
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefNoArea = 67400;
constexpr uint32_t kStrRefNoEntryArea = 67401;
constexpr uint32_t kStrRefCannotLock = 67398;
constexpr uint32_t kStrRefSaved = 67394;
constexpr uint32_t kStrRefNoFileName = 67415;
constexpr uint32_t kStrRefEntriesFailed = 67416;
constexpr uint32_t kStrRefHeaderFailed = 67417;
constexpr uint32_t kStrRefSaveFailed = 67418;
constexpr uint32_t kStrRefBackupFailed = 85585;
constexpr uint32_t kStrRefPalettesNotSaved = 67414;
constexpr uint16_t kResTypeIfo = 2014;
constexpr size_t kCopyBlockBytes = 1024;

// Gives the current directory back when it goes.
struct KeepCurrentDirectory {
    std::string folder = plat::sys::GetCurrentDirectory();
    // Nothing restores the folder on destruction: callers must call this on each way out once the
    // dialog has run.
    void Restore() const { plat::sys::SetCurrentDirectory(folder); }
};

}  // namespace

// Gives false when the source is missing, or when the target exists and overwrite is not set. An
// existing target is deleted before the copying starts, so after a false result callers must not
// count on the target being there or being complete.
bool TfrmFrame::CopyFileBlocks(const CExoString& source, const CExoString& target, bool overwrite) {
    const std::string from = ModuleText(source), to = ModuleText(target);
    if (!plat::sys::FileExists(from)) return false;
    if (plat::sys::FileExists(to)) {
        if (!overwrite || !plat::sys::DeleteFile(to)) return false;
    }
    std::unique_ptr<plat::rtl::TFileStream> input, output;
    try {
        // Read beside the module's own lock; a file another program holds for itself stays unread.
        input = std::make_unique<plat::rtl::TFileStream>(from, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
        output = std::make_unique<plat::rtl::TFileStream>(to, plat::rtl::fmCreate | plat::rtl::fmShareExclusive);
    } catch (const std::exception&) {
        return false;
    }
    char block[kCopyBlockBytes];
    try {
        for (;;) {
            // Read returns the number of bytes it got, so the last block may be short: a file of
            // 2500 bytes goes over as 1024, 1024 and 452, and the next read gives 0 and ends the
            // loop.
            const int64_t read = input->Read(block, sizeof block);
            if (read <= 0) break;
            // A write that takes fewer bytes than were read, as on a full disk, fails the whole
            // copy.
            if (output->Write(block, read) != read) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The copy sits beside the module with the extension swapped, so demo.mod gives demo.BackupMod,
// and it replaces the copy made before. True means that the save may go on, not that a copy
// exists: Yes tries again, No goes on without one, and Cancel stops the save.
bool TfrmFrame::BackupModuleFile(const CExoString& path) {
    const std::string target = plat::rtl::ChangeFileExt(ModuleText(path), ".BackupMod");
    for (;;) {
        if (CopyFileBlocks(path, CExoString(target.c_str()), true)) return true;
        const CExoString text = FormatTlkString(kStrRefBackupFailed, ShownPath(CExoString(target.c_str())), ShownPath(path));
        const UString caption = plat::rtl::ToUString(ModuleText(GetTlkString(kStrRefErrorCaption)));
        const int answer = plat::ui::MessageBox(this, plat::rtl::ToUString(ModuleText(text)), caption,
                                                MB_YESNOCANCEL | MB_ICONERROR);
        if (answer == IDNO) return true;
        if (answer != IDYES) return false;
    }
}

// Returns true only when Module->SaveAs succeeded; refused, cancelled and failed saves all give
// false.
bool TfrmFrame::SaveModule() {
    if (!Module) return false;
    // The Build check of "Verify On Save": whatever it finds, the save goes on.
    if (KRTOptions && KRTOptions->VerifyOnSave) RunBuildCheck(true);
    const int entryState = Module->GetEntryState();
    std::unique_ptr<TdlgModuleSelect, void (*)(TdlgModuleSelect*)> dialog(new TdlgModuleSelect(this),
                                                                          [](TdlgModuleSelect* d) { d->Free(); });
    dialog->SetSaveMode(true);
    // Both states end the save before a name is asked for or the module file is opened.
    if (entryState == 1 || entryState == 2) {
        FrameBox(this, GetTlkString(entryState == 1 ? kStrRefNoArea : kStrRefNoEntryArea), kStrRefErrorCaption, MB_OK);
        return false;
    }

    bool askName = false;
    // Without a file name the dialog starts from the module's own name in the editing language. A
    // file name that CheckModuleName refuses is shown again for correction, and one that passes
    // skips the dialog.
    if (ModuleFileName.IsEmpty()) {
        CExoString name;
        if (Module->ModuleInfo) Module->ModuleInfo->ModuleName.GetString(EditingLanguage, name);
        dialog->SetFileName(name);
        askName = true;
    } else if (!CheckModuleName(ModuleFileName)) {
        dialog->SetFileName(ModuleFileName);
        askName = true;
    }
    if (askName) {
        const KeepCurrentDirectory current;
        for (;;) {
            if (!dialog->Execute()) {
                current.Restore();
                return false;
            }
            const CExoString chosen = dialog->GetFileName();
            // A path that fails the length check brings the dialog up again. ModuleFileName
            // changes only with a path that passes, so cancelling leaves it as it was.
            if (CheckModulePathLength(chosen)) {
                current.Restore();
                ModuleFileName = chosen;
                break;
            }
        }
    }

    const std::string file = ModuleText(ModuleFileName);
    // The lock this window already holds goes first, so that it cannot stand in the way of the new
    // one on the same file.
    LockStream.reset();
    // Asked before the lock is taken, since locking creates a missing file. The answer decides
    // whether a backup is made and whether a failed save deletes the file.
    const bool existed = plat::sys::FileExists(file);
    bool lockFailed = false;
    try {
        // A true result means that the lock was not obtained, just as an exception does.
        lockFailed = OpenLockedFileStream(ModuleFileName, LockStream);
    } catch (const std::exception&) {
        lockFailed = true;
    }
    if (lockFailed) {
        FrameBox(this, FormatTlkString(kStrRefCannotLock, ShownPath(CExoString(file.c_str()))), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        LockStream.reset();
        return false;
    }
    // Only a file that was there before the lock has earlier contents to back up. Cancel in the
    // backup box ends the save here, before any viewer is saved.
    if (existed && KRTOptions->CreateBackupModules && !BackupModuleFile(ModuleFileName)) return false;

    bool saved = false;
    bool viewersSaved = true;
    for (TfrmViewerArea* viewer : OpenViewers()) {
        // Unmodified viewers are passed over. The first failure ends the loop, so the viewers
        // after it keep their changes unsaved.
        if (viewer->IsModified() && !viewer->Save()) {
            viewersSaved = false;
            break;
        }
    }
    // The custom palettes go into the work folder with the viewers' files; a palette that
    // cannot be written is reported and the module is saved all the same.
    if (viewersSaved && !fraPalettes->SaveCustomPalettes(Module->WorkDirectory))
        FrameBox(this, GetTlkString(kStrRefPalettesNotSaved), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
    UpdateTabCaptions();
    // A viewer that could not save has said why; the module is not written then.
    const int result = viewersSaved ? Module->SaveAs(ModuleFileName, LockStream.get()) : kModuleOk;
    // After a viewer failed, result is kModuleOk although nothing was written; without this test
    // the save would be reported as done and the modified state cleared.
    if (viewersSaved) switch (result) {
        case kModuleOk: {
            UpdateCaption(ModuleFileName);
            const std::string shortName = plat::rtl::ExtractFileName(file);
            sbFrame->Panels(0)->SetText(plat::rtl::ToUString(ModuleText(FormatTlkString(kStrRefSaved, shortName))));
            AddRecentFile(ModuleFileName);
            SetModified(0);
            saved = true;
            break;
        }
        case kModuleNoFileName:
            FrameBox(this, GetTlkString(kStrRefNoFileName), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
            break;
        case kModuleInfoNotWritten: WarnResourceFileProblem(this, CResRef("Module"), kResTypeIfo, false); break;
        case kModuleEntriesFailed:
            FrameBox(this, GetTlkString(kStrRefEntriesFailed), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
            break;
        case kModuleHeaderNotWritten:
            FrameBox(this, GetTlkString(kStrRefHeaderFailed), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
            break;
        default: FrameBox(this, GetTlkString(kStrRefSaveFailed), kStrRefErrorCaption, MB_OK | MB_ICONWARNING); break;
    }

    // The stream is closed before the file can be deleted or locked anew below.
    LockStream.reset();
    if (!saved && !existed) {
        // The lock made the file; a module that was never saved leaves none behind.
        plat::sys::DeleteFile(file);
        return false;
    }
    // A file that existed before is locked again even when the save failed. Failing to lock it is
    // reported but does not change the result, because the module may well have been written.
    bool relockFailed = false;
    try {
        relockFailed = OpenLockedFileStream(ModuleFileName, LockStream);
    } catch (const std::exception&) {
        relockFailed = true;
    }
    if (relockFailed) {
        FrameBox(this, FormatTlkString(kStrRefCannotLock, ShownPath(CExoString(file.c_str()))), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        LockStream.reset();
    }
    return saved;
}

void TfrmFrame::actSaveExecute(TObject*) { SaveModule(); }

void TfrmFrame::actSaveAsExecute(TObject*) {
    if (!Module) return;
    // Taken before the dialog runs, so that Restore leads back to the folder in use before any
    // browsing.
    const KeepCurrentDirectory current;
    std::unique_ptr<TdlgModuleSelect, void (*)(TdlgModuleSelect*)> dialog(new TdlgModuleSelect(this),
                                                                          [](TdlgModuleSelect* d) { d->Free(); });
    dialog->SetSaveMode(true);
    dialog->SetFileName(ModuleFileName);
    for (;;) {
        if (!dialog->Execute()) {
            current.Restore();
            return;
        }
        const CExoString chosen = dialog->GetFileName();
        if (!CheckModulePathLength(chosen)) continue;
        current.Restore();
        // Set before SaveModule runs, which then asks for a name again only if CheckModuleName
        // refuses this one.
        ModuleFileName = chosen;
        // Freed before the save, which shows a dialog of its own when the name is refused.
        dialog.reset();
        SaveModule();
        return;
    }
}
