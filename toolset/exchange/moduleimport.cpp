/*
 * Brings resources from outside into the module's work directory, either one file with what
 * belongs to it or the contents of an erf package. ImportResourceFile asks for the file and hands
 * it to ImportFile, which sends packages to ImportErfPackage and otherwise gathers companion files
 * and passes them to ImportFilesIntoModule. Both routes build a list of candidates with overwrite
 * flags in the same order, let ImportExportResources put it to the user and write only after it
 * agrees. Once files may have been written, the work directory is rescanned so that the resource
 * manager sees them.
 */
#include <memory>
#include <vector>

#include "verify/importexport.h"
#include "exchange_internal.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/erffile.h"
#include "exchange/moduleexchange.h"
#include "module/ifo.h"
#include "module/moduleimportexportinfofile.h"
#include "module/resourcefilename.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/textconversion.h"
#include "services/resrefrules.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"

using namespace exchange;
using namespace plat::ui;
using plat::rtl::TStringList;
using plat::rtl::TStrings;

namespace {

constexpr uint32_t kStrRefNameNotResRef = 67286;
constexpr uint32_t kStrRefNameCaption = 58000;
constexpr uint32_t kStrRefNoPackage = 114001;       // a file that reads as no erf package
constexpr uint32_t kStrRefOtherPackage = 114002;    // a module or hak pak offered as a package
constexpr uint32_t kStrRefImportExtension = 114003;  // a file of another extension, imported all the same

AreaImportCheck g_areaImportCheck;

// With no check installed, as before SetAreaImportCheck is called or after it is given an empty
// function, every area may be imported.
bool AreaMayBeImported(const CExoString& name) { return !g_areaImportCheck || g_areaImportCheck(name); }

void RescanWorkDirectory() {
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

// What the module already holds is what an import may overwrite; the game's own copy is not.
bool Exists(const CExoString& name, uint16_t type) { return ModuleHoldsResource(name, type); }

// The extension comes with its dot, which is cut off before the lookup. An unknown or absent
// extension yields the fallback, so the caller decides what such a file counts as.
uint16_t TypeOfFile(const std::string& path, uint16_t fallback) {
    std::string extension = plat::rtl::ExtractFileExt(path);
    if (!extension.empty()) extension.erase(0, 1);
    const CExoString text(extension.c_str());
    const uint16_t type = g_pExoBase ? g_pExoBase->TypeOfExtension(text) : ExoTypeOfExtension(text);
    return type == kNoType ? fallback : type;
}

// Collects all failures of one import into a single message box; an empty list shows nothing, so
// callers need not test first.
void ReportNotWritten(const TStrings& failed) {
    if (failed.Count() == 0) return;
    Box(nullptr, FormatTlkString(kStrRefLeftOut, JoinLines(failed)), kStrRefErrorCaption, MB_OK | MB_ICONERROR);
}

// Reads the whole package; a file that is none, is damaged or is a package of another kind (a
// module would bring its own module information along) is refused with a message naming it.
bool ReadImportPackage(const CExoString& path, TERFFile& package) {
    bool read = false;
    // A file that cannot be opened and one that breaks off while being read both end as a failed
    // read, and the user gets the same message for either.
    try {
        plat::rtl::TFileStream file(TextOf(path), plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
        read = package.Read(file);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        Box(nullptr, FormatTlkString(kStrRefNoPackage, ShownPath(path)), kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // The kind is four characters padded with blanks, so the comparison needs the trailing one.
    // For the message the padding is cut off: "MOD " is shown as "MOD".
    const std::string kind(package.FileType, 4);
    if (kind == "ERF ") return true;
    std::string shown = kind;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    Box(nullptr, FormatTlkString(kStrRefOtherPackage, ShownPath(path), shown), kStrRefErrorCaption,
        MB_OK | MB_ICONERROR);
    return false;
}

// The import folder goes with everything in it when the import ends, however it ends.
struct ImportFolderGuard {
    CExoString folder;
    ~ImportFolderGuard() { RemoveWorkFolder(folder); }
};

}  // namespace

void SetAreaImportCheck(AreaImportCheck check) { g_areaImportCheck = std::move(check); }

bool ImportResourceFile(uint16_t type, TOpenDialog* dialog, TWinControl* owner) {
    if (!dialog) return false;
    EnsureErfFolder();
    // A type that has a blueprint type is asked for by the blueprint's extension; kNoType means it
    // has none and its own extension is used.
    const uint16_t blueprintType = BlueprintUTType(type);
    const std::string expected = ExtensionOf(blueprintType == kNoType ? type : blueprintType);
    dialog->SetFilter(plat::rtl::ToUString(FormatTlkText("(*.%s)|*.%s", {expected, expected})));
    const CExoString base = ChooseResourceFile(dialog, nullptr, owner);
    if (base.IsEmpty()) return false;
    const CExoString path(dialog->FileName().c_str());
    // A package that cannot be imported is refused before any question about its name.
    if (type == kTypeErf) {
        // Read here only to refuse early; the package is dropped again and ImportErfPackage reads
        // the file anew.
        TERFFile package;
        if (!ReadImportPackage(path, package)) return false;
    }
    std::string extension = plat::rtl::ExtractFileExt(dialog->FileName());
    if (!extension.empty()) extension.erase(0, 1);
    // The comparison ignores case. A file of another extension is imported only when the user
    // answers Yes; closing the box any other way ends the import.
    if (!plat::rtl::SameText(plat::rtl::ToUString(extension), plat::rtl::ToUString(expected))) {
        const std::string shown = plat::rtl::ToAnsi(plat::rtl::UpperCase(plat::rtl::ToUString(extension)));
        if (Box(owner, FormatTlkString(kStrRefImportExtension, ShownPath(path), shown, expected),
                kStrRefConfirmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return ImportFile(base, path, type);
}

// The base name serves only the area check; everything after it works from the path.
bool ImportFile(const CExoString& baseName, const CExoString& path, uint16_t type) {
    if (type == kTypeErf) return ImportErfPackage(path);
    if (type == kTypeArea && !AreaMayBeImported(baseName)) return false;
    TStringList found, names;
    TOverwriteFlags flags;
    int32_t count = 0;
    if (!CheckImportDependencies(type, path, found, count, flags, names)) {
        Box(nullptr, GetTlkString(kStrRefNameNotResRef), kStrRefNameCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // The collector lists what the work directory or the file's folder holds; the file itself
    // always travels.
    const std::string filePath = TextOf(path);
    // Cuts the extension with its dot: "cave.are" has 8 characters, the extension 4, which leaves
    // "cave".
    std::string name = plat::rtl::ExtractFileName(filePath);
    name.resize(name.size() - plat::rtl::ExtractFileExt(name).size());
    // A file of another extension is still taken as the kind asked for.
    const uint16_t blueprintType = BlueprintUTType(type);
    const uint16_t expectedType = blueprintType == kNoType ? type : blueprintType;
    // Whatever the extension says, the result is either the type asked for or its blueprint type.
    // A known extension of some third type is overridden just as an unknown one is.
    uint16_t fileType = TypeOfFile(filePath, expectedType);
    if (fileType != type && fileType != expectedType) fileType = expectedType;
    const plat::rtl::UString wideName = NarrowToWide(name.c_str());
    bool listed = false;
    for (int i = 0; i < found.Count() && !listed; ++i)
        listed = ObjectType(found.Objects(i)) == fileType && plat::rtl::SameText(found.Get(i), wideName);
    if (!listed) {
        found.InsertObject(0, wideName, TypeObject(fileType));
        // Flags and list are matched by position, so each insertion into one needs the same
        // insertion into the other. A 1 marks a resource the module already holds.
        flags.insert(flags.begin(), Exists(CExoString(name.c_str()), fileType) ? 1 : 0);
    }
    // An area travels with its instance and comments files from its folder: without them the
    // module would hold an area that lost every placed object.
    if (fileType == kTypeArea) {
        const CExoString folder(plat::rtl::ExtractFileDir(filePath).c_str());
        for (const uint16_t companion : {kTypeAreaInstances, kTypeAreaComments}) {
            bool present = false;
            for (int i = 0; i < found.Count() && !present; ++i)
                present = ObjectType(found.Objects(i)) == companion && plat::rtl::SameText(found.Get(i), wideName);
            CExoString companionFile;
            if (present || !ResourceFilePath(folder, CExoString(name.c_str()),
                                             CExoString(("." + ExtensionOf(companion)).c_str()), companionFile) ||
                !plat::sys::FileExists(TextOf(companionFile)))
                continue;
            // Position 1 exists because the list holds at least the area by now. Each companion
            // goes in there, so when both are added the comments file stands before the instances.
            found.InsertObject(1, wideName, TypeObject(companion));
            flags.insert(flags.begin() + 1, Exists(CExoString(name.c_str()), companion) ? 1 : 0);
        }
    }
    // Nothing has been written up to here, so a refusal leaves the module as it was.
    if (!ImportExportResources(&names, &found, &flags, nullptr, false, nullptr)) return false;
    return ImportFilesIntoModule(path, found);
}

bool ImportFilesIntoModule(const CExoString& path, const TStrings& importList) {
    // A bare file name without a directory gives no folder to import from and is refused.
    const std::string folder = plat::rtl::ExtractFileDir(TextOf(path));
    if (folder.empty()) return false;
    const CExoString workDirectory = AliasFolder("WORKTEMP");
    if (workDirectory.IsEmpty()) return false;
    TStringList failed;
    {
        // The IMPORT folder is in force only inside this block and is gone before the work
        // directory is rescanned.
        ScopedResourceFolder source("IMPORT", CExoString(folder.c_str()));
        for (int i = 0; i < importList.Count(); ++i) {
            const std::string name = WideToNarrow(importList.Get(i));
            const uint16_t type = ObjectType(importList.Objects(i));
            CExoString file;
            if (!ResourceFilePath(CExoString(folder.c_str()), CExoString(name.c_str()),
                                  CExoString(("." + ExtensionOf(type)).c_str()), file)) {
                PostMessage(FormatTlkString(kStrRefUnsafeName, name));
                continue;
            }
            // The list may name resources that lie elsewhere, such as in the work directory. They
            // are passed over and do not count as failures, nor do the unsafe names reported
            // above.
            if (!plat::sys::FileExists(TextOf(file))) continue;
            if (!WriteResourceToFile(CResRef(name.c_str()), type, workDirectory))
                failed.Add(plat::rtl::ToUString(name + "." + ExtensionOf(type)));
        }
    }
    RescanWorkDirectory();
    ReportNotWritten(failed);
    return failed.Count() == 0;
}

bool ImportErfPackage(const CExoString& path) {
    const CExoString workDirectory = AliasFolder("WORKTEMP");
    if (workDirectory.IsEmpty()) return false;
    const CExoString importFolder((TextOf(workDirectory) + "import").c_str());
    plat::sys::CreateDirectory(TextOf(importFolder));
    ImportFolderGuard folderGuard{importFolder};
    // Rescans on every return from here on, including refusals. Being declared after folderGuard,
    // it is destroyed first.
    struct RescanGuard {
        ~RescanGuard() { RescanWorkDirectory(); }
    } rescanGuard;

    TERFFile package;
    if (!ReadImportPackage(path, package)) return false;

    // Entries of the import list with the key each came from; names that make no file are
    // left out and reported.
    TStringList importList;
    TOverwriteFlags flags;
    // Maps list positions back to package keys, since skipped names shift them: if key 1 of keys
    // 0, 1 and 2 is left out, this holds 0 and 2, and entry 1 stands for key 2.
    std::vector<size_t> keyOfEntry;
    bool hasInfo = false;
    const std::string infoExtension = "." + ExtensionOf(kTypeExportInfo);
    for (size_t i = 0; i < package.Keys.size(); ++i) {
        const TERFKey& key = *package.Keys[i];
        const CExoString name = key.GetResRef();
        if (!IsSafeResourceName(name)) {
            PostMessage(FormatTlkString(kStrRefUnsafeName, name));
            continue;
        }
        importList.AddObject(NarrowToWide(name.Text()), TypeObject(key.ResType));
        keyOfEntry.push_back(i);
        // The module information is unpacked to the import folder so that it can be read as a
        // resource. It keeps its place in the list with flag 0, which holds the flags in step, but
        // is never written to the module.
        if (key.ResType == kTypeExportInfo && TextOf(name) == TModuleImportExportInfoFile::kResourceName) {
            CExoString infoFile;
            const TERFResource& data = *package.Resources[i];
            if (ResourceFilePath(importFolder, name, CExoString(infoExtension.c_str()), infoFile))
                hasInfo = WriteFileReplacing(infoFile, data.Data.get(), data.ResourceSize) || hasInfo;
            flags.push_back(0);
            continue;
        }
        // One refused area ends the whole import; only the import folder has been written to by
        // then.
        if (key.ResType == kTypeArea && !AreaMayBeImported(name)) return false;
        flags.push_back(Exists(name, key.ResType) ? 1 : 0);
    }

    TStringList missing;
    CExoString comments;
    bool refused = false;
    {
        ScopedResourceFolder source("IMPORT", importFolder);
        TModuleImportExportInfoFile info;
        // Without readable information the import goes on with no missing resources and no
        // comments to show.
        if (hasInfo && info.Read(CExoString(TModuleImportExportInfoFile::kResourceName))) {
            if (!info.IsGameVersionSufficient()) {
                AppBox(FormatTlkString(kStrRefTooNew, info.GetMinGameVersion(), kToolsetGameVersion),
                       kStrRefWarningCaption, MB_OK | MB_ICONWARNING);
                refused = true;
            } else if (!info.AreExpansionsInstalled()) {
                AppBox(FormatTlkString(kStrRefExpansionsMissing, MissingExpansionLines(info.GetExpansionPack())),
                       kStrRefErrorCaption, MB_OK | MB_ICONERROR);
                refused = true;
            } else {
                info.GetLists(nullptr, nullptr, &missing);
                comments = info.GetComments();
            }
        }
    }
    // The folder has served its purpose before the dialog opens: the lists and comments are in
    // memory, and the resources are written from the package itself. The guard still covers the
    // earlier returns.
    RemoveWorkFolder(importFolder);
    if (refused) return false;

    // The dialog takes unselected candidates out of the list but keeps the flags in the list's
    // first order, so each key's flag is found by the position its entry had.
    if (!ImportExportResources(&missing, &importList, &flags, nullptr, false, &comments)) return false;

    TStringList failed;
    for (size_t entry = 0; entry < keyOfEntry.size(); ++entry) {
        const TERFKey& key = *package.Keys[keyOfEntry[entry]];
        const CExoString name = key.GetResRef();
        if (key.ResType == kTypeExportInfo && TextOf(name) == TModuleImportExportInfoFile::kResourceName) continue;
        // A resource the module holds is replaced only where its flag is 1; an entry beyond the
        // end of the flags counts as not to be overwritten.
        if (Exists(name, key.ResType) && (entry >= flags.size() || flags[entry] != 1)) continue;
        const std::string extension = "." + ExtensionOf(key.ResType);
        CExoString file;
        const TERFResource& data = *package.Resources[keyOfEntry[entry]];
        // A failed write does not stop the loop. The rest is still imported, and the names that
        // failed are reported together at the end.
        if (!ResourceFilePath(workDirectory, name, CExoString(extension.c_str()), file) ||
            !WriteFileReplacing(file, data.Data.get(), data.ResourceSize))
            failed.Add(plat::rtl::ToUString(TextOf(name) + extension));
    }
    ReportNotWritten(failed);
    return failed.Count() == 0;
}
