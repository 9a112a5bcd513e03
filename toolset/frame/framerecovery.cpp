// The work directory a run left behind when it ended with its module open:
// offered for recovery when it holds a whole module, else for deletion.
#include <string>

#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/strings.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/fileservices.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefRecover = 8098;
constexpr uint32_t kStrRefDeleteLeftover = 12337;
constexpr uint32_t kStrRefNotDeleted = 40036;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefErrorCaption = 63838;

}  // namespace

std::string TfrmFrame::RecoveredModuleName(const std::string& folder) {
    // The module information is read as recovery would read it, the folder only looked at:
    // whatever the answer, this look leaves it as it was.
    ReleaseModule();
    Module = new TModule();
    Module->OwnsWorkDirectory = 0;
    CExoString name;
    if (Module->RecoverWorkDir(false) && Module->ModuleInfo) {
        // The work is named as the main window's title names a module: by the file it belonged
        // to. A name of the module's own would come and go with what was last written to the
        // folder, so the same work would be offered under two names.
        const std::string file = Module->RecordedFileName();
        const size_t separator = file.find_last_of("\\/");
        name = CExoString((separator == std::string::npos ? file : file.substr(separator + 1)).c_str());
        // A module never saved has no file: its own name, in the editing language first.
        const CExoLocString& names = Module->ModuleInfo->ModuleName;
        if (name.IsEmpty() && (!names.GetString(EditingLanguage, name) || name.IsEmpty())) {
            int32_t language = 0;
            uint8_t gender = 0;
            for (int32_t i = 0; i < names.GetStringCount() && name.IsEmpty(); ++i)
                names.GetStringByIndex(i, language, name, gender);
        }
        if (name.IsEmpty()) name = Module->ModuleInfo->Tag;
    }
    ReleaseModule();
    return name.IsEmpty() ? folder : ModuleText(name);
}

bool TfrmFrame::CheckInterruptedWorkDirectory() {
    const std::string folder = ModuleAliasFolder("MODULES") + "temp0";
    if (!plat::sys::DirectoryExists(folder)) return true;
    const CExoString path(folder.c_str());
    auto deleteFolder = [&] {
        if (DeleteFolder(path)) return true;
        FrameBox(this, FormatTlkString(kStrRefNotDeleted, folder), kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    };
    if (plat::sys::FileExists(folder + "\\module.ifo")) {
        const int answer = FrameBox(this, FormatTlkString(kStrRefRecover, RecoveredModuleName(folder)),
                                    kStrRefQuestionCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            RecoverWorkDirectory();
            return true;
        }
        if (answer == IDNO) return deleteFolder();
        return false;
    }
    plat::rtl::TStringList files;
    FindFilesRecursive(path, CExoString("*"), files, true, kAllFileAttributes);
    if (files.Count() == 0) {
        plat::sys::RemoveDirectory(folder);
        return true;
    }
    if (FrameBox(this, GetTlkString(kStrRefDeleteLeftover), kStrRefQuestionCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return deleteFolder();
}

bool TfrmFrame::RecoverWorkDirectory() {
    ReleaseModule();
    Module = new TModule();
    if (!Module->RecoverWorkDir()) {
        // The folder stays for a later try; nothing of it is registered any more.
        Module->OwnsWorkDirectory = 0;
        ReleaseModule();
        return false;
    }
    ShowOpenedModule();
    // The recovered work is saved nowhere yet: Save asks for a name, and every way out asks first.
    if (Module) SetModified(1);
    return true;
}
