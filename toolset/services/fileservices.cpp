/*
 * Gives the editor its file and folder helpers, along with version strings, resource counts and
 * display texts. The public functions for listing and deleting tidy their path, then pass it to a
 * recursive helper that visits one folder per call. Both helpers share the same tests for dot
 * entries and for folders that may be entered, which keeps them inside the tree they were given.
 * The remaining functions are independent of one another, except that GetExeVersionString goes
 * through GetFileVersionString.
 */
#include "services/fileservices.h"
#include "services/shownpath.h"

#include <string>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/sys/paths.h"
#include "plat/sys/sysinfo.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"

using plat::rtl::TStrings;
using plat::sys::FindEntry;

namespace {

std::string WithBackslash(const CExoString& directory) {
    std::string text = directory.Text();
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

// A walk that entered these would revisit the same folder without end or climb into its parent.
bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// A folder the walk may enter: a real folder, never a link to one.
bool IsEnterableFolder(const FindEntry& entry) {
    return entry.IsDirectory() && (entry.attributes & plat::sys::kAttrReparsePoint) == 0;
}

void FindFilesIn(const std::string& directory, const std::string& mask, TStrings& list, bool recurse,
                 uint32_t attributes) {
    const std::string folder = directory.empty() || directory.back() != '\\' ? directory + '\\' : directory;
    // A search that returns nothing is passed over without an error, so the list simply gains no
    // entries from it.
    if (auto entries = plat::sys::FindFiles(folder + mask, attributes)) {
        for (const FindEntry& entry : *entries) {
            if (IsDotEntry(entry.name)) continue;
            // While recursing, a real folder is entered and not listed. A link to a folder fails
            // the test and is listed like a file.
            if (recurse && IsEnterableFolder(entry)) FindFilesIn(folder + entry.name, mask, list, recurse, attributes);
            else list.Add(plat::rtl::ToUString(folder + entry.name));
        }
    }
    // Subfolders whose names do not match the mask are searched as well.
    if (!recurse || mask == "*.*") return;
    if (auto entries = plat::sys::FindFiles(folder + "*.*", attributes)) {
        for (const FindEntry& entry : *entries)
            if (!IsDotEntry(entry.name) && IsEnterableFolder(entry))
                FindFilesIn(folder + entry.name, mask, list, recurse, attributes);
    }
}

// Works from the bottom up: for a\b\c.txt it deletes the file, then b, then a, because a folder
// has to be empty before it can be removed.
bool DeleteFolderAt(const std::string& path) {
    const std::string folder = path.empty() || path.back() != '\\' ? path + '\\' : path;
    bool ok = true;
    // Asks for every attribute, since an entry left out of the search would stay behind and keep
    // the folder from being removed.
    if (auto entries = plat::sys::FindFiles(folder + "*", ~0u)) {
        for (const FindEntry& entry : *entries) {
            if (IsDotEntry(entry.name)) continue;
            const std::string full = folder + entry.name;
            const bool isLink = (entry.attributes & plat::sys::kAttrReparsePoint) != 0;
            // A link's attributes are its target's: changing them would reach outside the tree.
            if (!isLink && (entry.attributes & plat::sys::kAttrReadOnly) != 0)
                plat::sys::SetFileAttributes(full, entry.attributes & ~plat::sys::kAttrReadOnly);
            // Only real folders are descended into; links go to DeleteFile along with ordinary
            // files.
            bool deleted = IsEnterableFolder(entry) ? DeleteFolderAt(full) : plat::sys::DeleteFile(full);
            // The failure is remembered and the loop carries on, so as much as possible is
            // deleted.
            if (!deleted) ok = false;
        }
    }
    if (!plat::sys::RemoveDirectory(path)) ok = false;
    return ok;
}

}  // namespace

void FindFilesRecursive(const CExoString& directory, const CExoString& mask, TStrings& list, bool recurse,
                        uint32_t attributes) {
    FindFilesIn(WithBackslash(directory), mask.Text(), list, recurse, attributes);
}

bool DeleteFolder(const CExoString& path) {
    // Trailing backslashes are cut down to a length of three, so "C:\mod\\" becomes "C:\mod" while
    // "C:\" keeps its root form.
    std::string folder = path.Text();
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    // An empty path must stop here: DeleteFolderAt would turn it into "\" and start deleting at
    // the root.
    if (folder.empty()) return false;
    return DeleteFolderAt(folder);
}

bool OpenLockedFileStream(const CExoString& path, std::unique_ptr<plat::rtl::TFileStream>& stream) {
    using namespace plat::rtl;
    // Releases any stream the caller still holds, so that its own handle cannot block the opening
    // below. It also leaves the pointer null if an open throws.
    stream.reset();
    if (!plat::sys::FileExists(path.Text())) {
        stream = std::make_unique<TFileStream>(path.Text(), fmCreate | fmShareDenyWrite);
        return false;
    }
    // Any EFOpenError leads to the read-only attempt, whatever its cause. That attempt denies
    // nothing to others, because denying writes would clash with an opener that already has write
    // access. If it fails too, its exception reaches the caller.
    try {
        stream = std::make_unique<TFileStream>(path.Text(), fmOpenReadWrite | fmShareDenyWrite);
        return false;
    } catch (const EFOpenError&) {
        // Another opener holds the module file: read access only.
        stream = std::make_unique<TFileStream>(path.Text(), fmOpenRead | fmShareDenyNone);
        return true;
    }
}

CExoString BrowseForFolder(plat::ui::TWinControl*, const CExoString& title) {
    std::string folder = plat::ui::BrowseForFolder(plat::rtl::ToUString(title.Text()));
    if (folder.empty()) return CExoString();
    std::string lower = plat::rtl::ToAnsi(plat::rtl::AnsiLowerCase(plat::rtl::ToUString(folder)));
    return CExoString(lower.c_str(), static_cast<int>(lower.size()));
}

// Answers only for the running program's own file, compared by normalized path and without regard
// to case; every other path gives an empty string.
CExoString GetFileVersionString(const CExoString& path, const CExoString& key) {
    const std::string file = plat::sys::NormalizePath(path.Text());
    const std::string program = plat::sys::NormalizePath(plat::sys::ProgramFile());
    if (file.empty() || plat::rtl::AnsiCompareText(plat::rtl::ToUString(file), plat::rtl::ToUString(program)) != 0)
        return CExoString();
    const std::string value = plat::sys::VersionString(key.Text());
    return CExoString(value.c_str(), static_cast<int>(value.size()));
}

CExoString GetExeVersionString(const CExoString& key) {
    return GetFileVersionString(CExoString(plat::sys::ProgramFile().c_str()), key);
}

int32_t CountResourcesOfType(uint16_t type) {
    if (!g_pExoResMan) return 0;
    // The returned list is owned here and freed on return, and a null list counts as zero.
    std::unique_ptr<CExoStringList> names(g_pExoResMan->GetResOfType(type));
    return names ? names->GetCount() : 0;
}

CExoString ShownPath(const CExoString& path) {
    if (path.IsEmpty()) return path;
    const std::string host = plat::sys::ToHost(path.Text());
    // Falls back to the path as given when the conversion yields nothing, so a path that is not
    // empty is never shown as blank.
    return host.empty() ? path : CExoString(host.c_str());
}

CExoString ModuleListCaption(const CExoString& name, bool installed) {
    // The editor's own text: "%s (installed game)".
    constexpr uint32_t kStrRefInstalledModule = 113298;
    // Only installed modules go through the talk-table format; any other name is returned
    // untouched.
    return installed ? FormatTlkString(kStrRefInstalledModule, name) : name;
}
