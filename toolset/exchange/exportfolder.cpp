/*
 * Puts resources out as loose files and supplies helpers that the package export shares.
 * ExportResourceToFolder collects a resource's dependencies, lets the designer confirm them and
 * passes the list to CopyResourcesToFolder, which calls WriteResourceToFile for each entry; that
 * fetches the data from the resource manager and stores it through WriteFileReplacing. Failures of
 * single resources are posted to the message log and gathered by name, and they do not stop the
 * rest. The global manager, alias list and message queue may be absent, so the code tests for them
 * before use.
 */
#include <cstdio>
#include <memory>

#include "verify/importexport.h"
#include "exchange_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/res.h"
#include "exchange/moduleexchange.h"
#include "module/expansions.h"
#include "module/resourcefilename.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/ui/dialogs.h"
#include "services/fileservices.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

using plat::rtl::TStringList;
using plat::rtl::TStrings;

namespace exchange {

std::string ExtensionOf(uint16_t type) {
    const CExoString extension = g_pExoBase ? g_pExoBase->ExtensionOfType(type) : ExoExtensionOfType(type);
    if (!extension.IsEmpty()) return TextOf(extension);
    return std::to_string(type);
}

CExoString AliasFolder(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    const std::string path = TextOf(g_pExoBase->Aliases->GetAliasPath(CExoString(alias)));
    if (path.empty()) return CExoString();
    return CExoString(plat::rtl::IncludeTrailingPathDelimiter(path).c_str());
}

void PostMessage(const CExoString& text) {
    if (ToolsetGlobals.MessageQueue) ToolsetGlobals.MessageQueue->Post(text, false);
}

// The alias comes first because the directory is registered under its name, as "EXPORT:" for the
// alias "EXPORT". Each flag records what was really added, so the destructor undoes just that, in
// reverse order.
ScopedResourceFolder::ScopedResourceFolder(const char* alias, const CExoString& folder) : alias_(alias) {
    if (g_pExoBase && g_pExoBase->Aliases) {
        g_pExoBase->Aliases->AddAlias(alias_,
                                      CExoString(plat::rtl::ExcludeTrailingPathDelimiter(TextOf(folder)).c_str()));
        aliasAdded_ = true;
    }
    if (g_pExoResMan) directoryAdded_ = g_pExoResMan->AddResourceDirectory(alias_ + CExoString(":"));
}

ScopedResourceFolder::~ScopedResourceFolder() {
    if (directoryAdded_ && g_pExoResMan) g_pExoResMan->RemoveResourceDirectory(alias_ + CExoString(":"));
    if (aliasAdded_ && g_pExoBase && g_pExoBase->Aliases) g_pExoBase->Aliases->RemoveAlias(alias_);
}

void ScopedResourceFolder::Rescan() {
    if (directoryAdded_ && g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(alias_ + CExoString(":"));
}

void RemoveWorkFolder(const CExoString& folder) {
    const std::string path = plat::rtl::ExcludeTrailingPathDelimiter(TextOf(folder));
    // An empty path must not reach the search and the folder deletion below; a folder that is
    // already gone needs no work.
    if (path.empty() || !plat::sys::DirectoryExists(path)) return;
    TStringList files;
    FindFilesRecursive(CExoString(path.c_str()), CExoString("*.*"), files, false, kAllFileAttributes);
    for (int i = 0; i < files.Count(); ++i) {
        const std::string file = plat::rtl::ToAnsi(files.Get(i));
        // Entries that are folders are passed over here and left to DeleteFolder.
        if (!plat::sys::DirectoryExists(file)) plat::sys::DeleteFile(file);
    }
    DeleteFolder(CExoString(path.c_str()));
}

int Box(plat::ui::TWinControl* owner, const CExoString& text, uint32_t captionStrRef, unsigned flags) {
    const CExoString caption = GetTlkString(captionStrRef);
    return ShowMessageBoxHidePreview(owner ? owner : ToolsetGlobals.OwnerWindow, TextOf(text).c_str(),
                                     TextOf(caption).c_str(), flags);
}

int AppBox(const CExoString& text, uint32_t captionStrRef, unsigned flags) {
    const CExoString caption = GetTlkString(captionStrRef);
    return ShowAppMessageBoxHidePreview(TextOf(text).c_str(), TextOf(caption).c_str(), flags);
}

CExoString MissingExpansionLines(uint16_t required) {
    std::vector<CExoString> names;
    ListMissingExpansions(required, &names);
    std::string lines;
    for (const CExoString& name : names) lines += (lines.empty() ? "" : "\n") + TextOf(name);
    return CExoString(lines.c_str());
}

namespace {

// Beside the target, with "~" before the extension so that no rescan takes it for a resource.
std::string TemporaryPathFor(const std::string& target) {
    const size_t separator = target.find_last_of("\\/");
    const size_t dot = target.find_last_of('.');
    // A dot before the last separator belongs to a folder name: "C:\my.mod\data" becomes
    // "C:\my.mod\data.~", while "C:\erf\pack.erf" becomes "C:\erf\pack.~erf".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return target + ".~";
    return target.substr(0, dot) + ".~" + target.substr(dot + 1);
}

}  // namespace

bool WriteFileReplacing(const CExoString& path, const void* data, size_t size) {
    const std::string target = TextOf(path);
    const uint32_t attributes = plat::sys::GetFileAttributes(target);
    // Invalid attributes are taken to mean that there is no old file to protect, so writing goes
    // on.
    if (attributes != plat::sys::kInvalidAttributes &&
        (attributes & (plat::sys::kAttrReadOnly | plat::sys::kAttrDirectory)))
        return false;
    const std::string temporary = TemporaryPathFor(target);
    std::string hostTemporary;
    bool whole = false;
    {
        const std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(temporary, "wb");
        if (!file) return false;
        whole = (size == 0 || file->Write(data, 1, size) == size) && file->Flush() == 0;
        // Read while the file object still exists, since the rename below works on host paths. The
        // close that follows is part of the test, as the last buffered bytes may fail only there.
        hostTemporary = file->HostPath();
        if (file->Close() != 0) whole = false;
    }
    if (whole) {
        const std::string hostTarget = plat::sys::ToHost(target);
        // The old file keeps its content up to this rename, which under POSIX replaces an existing
        // target in one step. If it fails, the temporary file is removed below and the target
        // stays as it was.
        whole = !hostTarget.empty() && std::rename(hostTemporary.c_str(), hostTarget.c_str()) == 0;
    }
    if (!whole) plat::sys::DeleteFile(temporary);
    return whole;
}

CExoString JoinLines(const TStrings& list) {
    std::string lines;
    for (int i = 0; i < list.Count(); ++i) lines += (i ? "\n" : "") + plat::rtl::ToAnsi(list.Get(i));
    return CExoString(lines.c_str());
}

}  // namespace exchange

using namespace exchange;

void EnsureErfFolder() {
    const CExoString home = AliasFolder("HD0");
    if (home.IsEmpty()) return;
    const std::string folder = TextOf(home) + "erf";
    if (!plat::sys::DirectoryExists(folder)) plat::sys::ForceDirectories(folder);
}

// baseName changes the file's name alone; the data is still looked up under name and type.
bool WriteResourceToFile(const CResRef& name, uint16_t type, const CExoString& folder, const CExoString* baseName) {
    const CExoString fileName = baseName && !baseName->IsEmpty() ? *baseName : ResRefToString(name);
    CExoString path;
    if (!ResourceFilePath(folder, fileName, CExoString(("." + ExtensionOf(type)).c_str()), path)) {
        PostMessage(FormatTlkString(kStrRefUnsafeName, fileName));
        return false;
    }
    if (!g_pExoResMan) return false;
    // The manager may already hold an object for this resource, which is then borrowed and handed
    // back with ReleaseResObject. Otherwise a temporary one is attached for the length of this
    // call.
    CRes* res = g_pExoResMan->GetResObject(name, type);
    std::unique_ptr<CRes> attached;
    if (!res) {
        attached = std::make_unique<CRes>();
        g_pExoResMan->SetResObject(name, type, attached.get());
        res = attached.get();
    }
    bool written = false;
    // Demand and Release form a pair: the data is written out before Release, and a null result
    // leaves written false.
    if (void* data = res->Demand()) {
        written = WriteFileReplacing(path, data, res->GetSize());
        res->Release();
    }
    // An attached object is taken off the manager's lists by its destructor.
    if (!attached) g_pExoResMan->ReleaseResObject(res);
    return written;
}

// True means that the list was worked through, not that each file was written; a caller that needs
// to know passes left and looks at its count.
bool CopyResourcesToFolder(const CExoString& folder, const TStrings& list, TStrings* left) {
    if (folder.IsEmpty()) return false;
    const CExoString target(plat::rtl::IncludeTrailingPathDelimiter(TextOf(folder)).c_str());
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = plat::rtl::ToAnsi(list.Get(i));
        // The type travels as a number in the list's object slot, in the form TypeObject gives it;
        // it is not a pointer to follow.
        const uint16_t type = ObjectType(list.Objects(i));
        if (WriteResourceToFile(CResRef(name.c_str()), type, target)) continue;
        const CExoString shown((name + "." + ExtensionOf(type)).c_str());
        PostMessage(FormatTlkString(kStrRefCannotWrite, shown));
        if (left) left->Add(plat::rtl::ToUString(TextOf(shown)));
    }
    return true;
}

bool ExportResourceToFolder(uint16_t type, const CExoString& targetPath, const CResRef& name) {
    // The file name in targetPath is dropped: "C:\out\door.utd" exports into "C:\out\".
    const std::string folder = plat::rtl::ExtractFilePath(TextOf(targetPath));
    if (folder.empty()) return false;
    TStringList exportList;
    TMissingList missing;
    TOverwriteFlags flags;
    int32_t count = 0;
    CheckExportDependencies(name, type, targetPath, nullptr, nullptr, count, flags, missing, exportList);
    const std::unique_ptr<TStringList> missingNames(MakeResourceStringList(&missing));
    // The review dialog works on exportList itself, so what is copied below is the list as the
    // designer left it. The null arguments leave out the faction reset and the comments, which
    // ExportToErf does pass.
    const bool confirmed = ImportExportResources(missingNames.get(), &exportList, &flags, nullptr, true, nullptr);
    if (confirmed) {
        TStringList left;
        CopyResourcesToFolder(CExoString(folder.c_str()), exportList, &left);
        if (left.Count() > 0) Box(nullptr, FormatTlkString(kStrRefLeftOut, JoinLines(left)), kStrRefErrorCaption,
                                  plat::ui::MB_OK | plat::ui::MB_ICONERROR);
    }
    // Reached whether or not the designer confirmed, as the entries of missing must be freed by
    // hand.
    DeleteListItems(&missing);
    return confirmed;
}
