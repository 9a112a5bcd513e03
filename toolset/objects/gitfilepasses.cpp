// The module-wide passes: a callback over the placed objects of every area of the open module,
// or of one area, with the changed areas written back.
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/area.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "services/fileservices.h"
#include "services/resrefrules.h"

namespace {

constexpr uint32_t kFolderAttribute = 16;

// The folder of the "WORKTEMP" alias, ending in a separator; "" without the alias.
CExoString WorkDirectory() {
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The open area's viewer with its area and instance file, or nulls.
struct OpenArea {
    TInstanceViewerLink* viewer = nullptr;
    TGITFile* file = nullptr;
    CResRef resRef;
    bool open = false;
};

OpenArea FindOpenArea() {
    OpenArea result;
    result.viewer = CurrentInstanceViewer();
    if (result.viewer == nullptr) return result;
    result.file = result.viewer->GetInstanceFile();
    if (TArea* area = result.viewer->GetArea()) {
        result.resRef = area->ResRef;
        result.open = result.file != nullptr;
    }
    return result;
}

// An area file name: its name is a resref naming no other folder.
bool IsAreaName(const CExoString& name) {
    return IsSafeAreaFileName(name) && name.GetLength() <= CResRef::kMaxLength;
}

// Runs the callback on one area that is not open: loaded into the temporary file, saved to the
// path when asked and changed. An area whose instance file cannot be read is not saved, so a
// file that is no instance file is never overwritten. Exceptions give up the area.
void ProcessClosedArea(TGITFile& temporary, const CExoString& name, const std::string& path,
                       CExoStringList* userList, bool save, GitFileCallback callback, void* userData, bool& stop) {
    try {
        temporary.Load(name);
        CResRef loaded;
        temporary.GetAreaResRef(loaded);
        const bool changed = callback(userData, &temporary, userList, stop);
        if (save && changed && !CExoString(loaded).IsEmpty()) temporary.Save(CExoString(path.c_str()));
    } catch (...) {
    }
    temporary.Clear();
}

// The open area's live file: saved whenever the callback reports a change.
void ProcessOpenArea(TGITFile& live, const std::string& path, CExoStringList* userList, GitFileCallback callback,
                     void* userData, bool& stop) {
    try {
        if (callback(userData, &live, userList, stop)) live.Save(CExoString(path.c_str()));
    } catch (...) {
    }
}

}  // namespace

void TGITFile::ProcessGitFiles(int32_t mode, CExoStringList* userList, bool save, GitFileCallback callback,
                               void* userData, bool liveOpenArea) {
    if (callback == nullptr) return;
    const CExoString directory = WorkDirectory();
    if (directory.IsEmpty()) return;
    const OpenArea open = FindOpenArea();
    const CExoString openName(Trimmed(ResRefToString(open.resRef).Text()).c_str());

    TGITFile temporary(open.viewer, nullptr);
    temporary.Clear();
    temporary.SetLoadMode(mode);

    // Folders named like instance files are not listed.
    plat::rtl::TStringList files;
    FindFilesRecursive(directory, CExoString("*.git"), files, false, kAllFileAttributes & ~kFolderAttribute);
    bool stop = false;
    for (int i = 0; i < files.Count() && !stop; ++i) {
        const std::string path = plat::rtl::ToAnsi(files[i]);
        const std::string fileName = plat::rtl::ExtractFileName(path);
        const CExoString name(Trimmed(fileName.substr(0, fileName.size() - plat::rtl::ExtractFileExt(fileName).size())).c_str());
        if (liveOpenArea && open.open && !openName.IsEmpty() && name.CompareNoCase(openName)) {
            ProcessOpenArea(*open.file, path, userList, callback, userData, stop);
            continue;
        }
        if (!IsAreaName(name)) continue;
        ProcessClosedArea(temporary, name, path, userList, save, callback, userData, stop);
    }
}

void TGITFile::ProcessGitFile(const CResRef& area, int32_t mode, CExoStringList* userList, bool save,
                              GitFileCallback callback, void* userData) {
    if (callback == nullptr) return;
    const CExoString directory = WorkDirectory();
    if (directory.IsEmpty()) return;
    const CExoString name(Trimmed(CExoString(area).Text()).c_str());
    if (!IsAreaName(name)) return;
    const std::string path = std::string(directory.Text()) + name.Text() + ".git";
    bool stop = false;
    const OpenArea open = FindOpenArea();
    if (open.open && CExoString(open.resRef).CompareNoCase(name)) {
        ProcessOpenArea(*open.file, path, userList, callback, userData, stop);
        return;
    }
    TGITFile temporary(open.viewer, nullptr);
    temporary.Clear();
    temporary.SetLoadMode(mode);
    ProcessClosedArea(temporary, name, path, userList, save, callback, userData, stop);
}
