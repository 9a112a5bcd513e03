/*
 * Builds an erf package from chosen resources and what they depend on. ExportToErf settles the
 * target file, makes a fresh export folder under the work directory, collects the dependencies,
 * has the designer review them, writes the files and the export information into the folder and
 * packs it. When an existing package is extended, its content is first extracted into the same
 * folder, so that packing yields old and new resources together. ExportSingleResource and
 * ExportChosenResources only prepare the list and the default name. Local guard objects clean up
 * the folder, the progress dialog and the missing entries on early returns too.
 */
#include <memory>
#include <type_traits>

#include "verify/importexport.h"
#include "exchange_internal.h"
#include "exobase/exoresman.h"
#include "module/erffile.h"
#include "exchange/moduleexchange.h"
#include "module/ifo.h"
#include "module/moduleimportexportinfofile.h"
#include "module/resourcefilename.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/triggertemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "module/factionsystem.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"

using namespace exchange;
using namespace plat::ui;
using plat::rtl::TStringList;
using plat::rtl::TStrings;

std::function<void(TdlgProgress&)> OnExportProgressShown;

namespace {

constexpr uint32_t kStrRefProgressTitle = 67290;
constexpr uint32_t kStrRefNothingToExport = 67287;
constexpr uint32_t kStrRefExported = 67288;
constexpr uint32_t kStrRefExportedCaption = 67289;

std::string LowerText(const std::string& text) {
    return plat::rtl::ToAnsi(plat::rtl::LowerCase(plat::rtl::ToUString(text)));
}
std::string UpperText(const std::string& text) {
    return plat::rtl::ToAnsi(plat::rtl::UpperCase(plat::rtl::ToUString(text)));
}

// The work directory followed by "export" and the smallest number that names neither a
// folder nor a file there.
std::string NextExportFolder(const std::string& workDirectory) {
    // With "export0" and "export1" taken, the result is "export2". The name is only chosen here;
    // the caller creates the folder.
    for (int number = 0;; ++number) {
        const std::string folder = workDirectory + "export" + std::to_string(number);
        if (!plat::sys::DirectoryExists(folder) && !plat::sys::FileExists(folder)) return folder;
    }
}

// Removes the export folder with everything in it when the export ends, however it ends.
struct ExportFolderGuard {
    CExoString folder;
    ~ExportFolderGuard() { RemoveWorkFolder(folder); }
};

// The progress dialog of the collection, freed on every path.
struct ProgressGuard {
    TdlgProgress* dialog;
    ~ProgressGuard() {
        dialog->Close();
        dialog->Free();
    }
};

void ShowNothingToExport(TWinControl* owner) {
    Box(owner, GetTlkString(kStrRefNothingToExport), kStrRefErrorCaption, MB_OK | MB_ICONINFORMATION);
}

// Reads the export information of the package extracted into the folder and refuses a package
// this editor may not extend. The extracted information file is not packed again.
bool ReadExtendedPackage(const CExoString& folder, TModuleImportExportInfoFile& info) {
    {
        // Registered just for the read; the block ends the registration before the information
        // file is deleted.
        ScopedResourceFolder source("EXPORT", folder);
        info.Read(CExoString(TModuleImportExportInfoFile::kResourceName));
    }
    CExoString infoFile;
    if (ResourceFilePath(folder, CExoString(TModuleImportExportInfoFile::kResourceName),
                         CExoString(("." + ExtensionOf(kTypeExportInfo)).c_str()), infoFile))
        plat::sys::DeleteFile(TextOf(infoFile));
    // Both refusals come before anything is collected, and the caller then stops, so the package
    // on disk stays as it was.
    if (!info.IsGameVersionSufficient()) {
        AppBox(FormatTlkString(kStrRefTooNew, info.GetMinGameVersion(), kToolsetGameVersion), kStrRefErrorCaption,
               MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!info.AreExpansionsInstalled()) {
        AppBox(FormatTlkString(kStrRefExpansionsMissing, MissingExpansionLines(info.GetExpansionPack())),
               kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Collects every chosen resource with what it depends on, under the progress dialog.
void CollectExport(const TStrings& chosen, const CExoString& folder, TWinControl* owner, TStringList& exportList,
                   TOverwriteFlags& flags, TMissingList& missing) {
    auto* progress = new TdlgProgress(owner, false);
    ProgressGuard guard{progress};
    progress->SetTitle(GetTlkString(kStrRefProgressTitle));
    progress->SetTaskRange(0, chosen.Count());
    progress->Show();
    if (OnExportProgressShown) OnExportProgressShown(*progress);
    for (int i = 0; i < chosen.Count(); ++i) {
        // Set before the work on entry i, so with three resources the bar stands at 0, 1 and 2 as
        // each one starts.
        progress->SetTaskPosition(i);
        const std::string name = plat::rtl::ToAnsi(chosen.Get(i));
        // count starts again for each resource, whereas flags, missing and exportList are shared
        // by the calls and gather the result of the whole run.
        int32_t count = 0;
        CheckExportDependencies(CResRef(name.c_str()), ObjectType(chosen.Objects(i)), folder, nullptr, nullptr, count,
                                flags, missing, exportList);
    }
}

// The closing note: the success text, with what the package lacks.
void ShowExported(TWinControl* owner, bool infoWritten, const TStrings& left) {
    std::string text = TextOf(GetTlkString(kStrRefExported));
    if (!infoWritten) text += "\n\n" + TextOf(GetTlkString(kStrRefNoExportInfo));
    if (left.Count() > 0) text += "\n\n" + TextOf(FormatTlkString(kStrRefLeftOut, JoinLines(left)));
    // The package has already been packed when this note appears; the warning icon marks that
    // something is absent from it.
    const bool whole = infoWritten && left.Count() == 0;
    Box(owner, CExoString(text.c_str()), kStrRefExportedCaption,
        MB_OK | (whole ? MB_ICONINFORMATION : MB_ICONWARNING));
}

// `faction` gives the blueprint's faction field: 16 bits for creatures, 32 for the others.
template <class Blueprint, class Faction>
void ResetFaction(const std::string& path, const FactionSystem& factions, Faction faction) {
    // The resource name is the file name less its four-character extension, "guard.utc" giving
    // "guard"; a name of four characters or fewer would leave nothing to load.
    std::string name = plat::rtl::ExtractFileName(path);
    if (name.size() <= 4) return;
    name.resize(name.size() - 4);
    Blueprint blueprint;
    // Loads by resource name, not by path, so the folder has to be registered with the resource
    // manager, as ResetExportedFactions does, for the exported copy to be the one found.
    if (!blueprint.Load(name.c_str(), Blueprint::kTypeUt)) return;
    auto& field = faction(blueprint);
    const int32_t current = static_cast<int32_t>(field);
    const int32_t parent = factions.GetParentId(current);
    // With no parent, or with a faction that is its own parent, the file needs no rewrite. A
    // faction 7 whose parent is 2 goes on, and the field becomes 2.
    if (parent < 0 || parent == current) return;
    field = static_cast<std::remove_reference_t<decltype(field)>>(parent);
    if (!blueprint.SaveToFile(path.c_str()))
        PostMessage(FormatTlkString(kStrRefCannotWrite, ShownPath(CExoString(path.c_str()))));
}

}  // namespace

bool ResetExportedFactions(const CExoString& folder, bool reset) {
    if (!reset) return false;
    ScopedResourceFolder source("EXPORTTEMP", folder);
    source.Rescan();
    const std::string directory = plat::rtl::ExcludeTrailingPathDelimiter(TextOf(folder));
    // The order of the masks sets the index into files: 0 creatures, 1 doors, 2 placeables, 3
    // triggers. The loops below rely on it to pick the template class.
    const char* const masks[] = {"*.UTC", "*.UTD", "*.UTP", "*.UTT"};
    TStringList files[4];
    bool any = false;
    for (int kind = 0; kind < 4; ++kind) {
        FindFilesRecursive(CExoString(directory.c_str()), CExoString(masks[kind]), files[kind], false,
                           kAllFileAttributes);
        any = any || files[kind].Count() > 0;
    }
    // Without blueprints the faction table need not be loaded; that still counts as done.
    if (!any) return true;
    FactionSystem factions;
    factions.Load();
    for (int i = 0; i < files[0].Count(); ++i)
        ResetFaction<TKRCreatureTemplate>(plat::rtl::ToAnsi(files[0].Get(i)), factions,
                                          [](TKRCreatureTemplate& b) -> uint16_t& { return b.FactionID; });
    for (int i = 0; i < files[1].Count(); ++i)
        ResetFaction<TKRDoorTemplate>(plat::rtl::ToAnsi(files[1].Get(i)), factions,
                                      [](TKRDoorTemplate& b) -> uint32_t& { return b.Faction; });
    for (int i = 0; i < files[2].Count(); ++i)
        ResetFaction<TKRPlaceableTemplate>(plat::rtl::ToAnsi(files[2].Get(i)), factions,
                                           [](TKRPlaceableTemplate& b) -> uint32_t& { return b.Faction; });
    for (int i = 0; i < files[3].Count(); ++i)
        ResetFaction<TKRTriggerTemplate>(plat::rtl::ToAnsi(files[3].Get(i)), factions,
                                         [](TKRTriggerTemplate& b) -> uint32_t& { return b.Faction; });
    return true;
}

bool ExportToErf(const CExoString& defaultName, const TStrings& chosen, TSaveDialog* dialog, TWinControl* owner) {
    if (!dialog) return false;
    EnsureErfFolder();
    const std::string erf = ExtensionOf(kTypeErf);
    dialog->SetFileName(plat::rtl::ToAnsi(plat::rtl::Trim(plat::rtl::ToUString(TextOf(defaultName)))));
    dialog->SetFilter(plat::rtl::ToUString(LowerText(FormatTlkText("(*.%hs)|*.%hs", {erf, erf}))));
    bool merge = false;
    if (ChooseResourceFile(dialog, &merge, owner).IsEmpty()) return false;

    std::string extension = plat::rtl::ExtractFileExt(dialog->FileName());
    // The extension comes with its dot, which is cut off so that the rest compares with erf.
    if (!extension.empty()) extension.erase(0, 1);
    // "pack" becomes "pack.erf"; a different extension is kept if the designer agrees to it.
    if (extension.empty()) {
        dialog->SetFileName(dialog->FileName() + "." + erf);
    } else if (!plat::rtl::SameText(plat::rtl::ToUString(extension), plat::rtl::ToUString(erf))) {
        if (Box(owner, FormatTlkString(kStrRefWrongExtension, UpperText(extension), erf), kStrRefConfirmCaption,
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    // Read only now, as the step above may have appended the extension.
    const CExoString target(dialog->FileName().c_str());

    const CExoString workDirectory = AliasFolder("WORKTEMP");
    if (workDirectory.IsEmpty()) return false;
    const std::string folderPath = NextExportFolder(TextOf(workDirectory));
    if (!plat::sys::CreateDirectory(folderPath)) {
        Box(owner, FormatTlkString(kStrRefCannotWrite, ShownPath(CExoString(folderPath.c_str()))),
            kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // Created as soon as the folder exists, so each return from here on removes it. Being declared
    // before the lists, it is destroyed after them.
    ExportFolderGuard folderGuard{CExoString(folderPath.c_str())};
    const CExoString folder(plat::rtl::IncludeTrailingPathDelimiter(folderPath).c_str());

    TStringList exportList;
    TOverwriteFlags flags;
    TMissingList missing;
    TModuleImportExportInfoFile info;
    // The entries of missing have to be freed through DeleteListItems, and this guard does so on
    // the early returns too.
    struct MissingGuard {
        TMissingList& list;
        ~MissingGuard() { DeleteListItems(&list); }
    } missingGuard{missing};

    bool failed = false;
    {
        TMousePtr cursor;
        if (merge) {
            bool extracted = false;
            // An exception from the extraction counts as an unreadable package, just like a false
            // result.
            try {
                extracted = TERFFile::ExtractToDirectory(target, folder);
            } catch (const std::exception&) {
                extracted = false;
            }
            if (!extracted) {
                // Packing now would replace the package by one that lost resources.
                Box(owner, FormatTlkString(kStrRefCannotOpen, ShownPath(target)), kStrRefErrorCaption,
                    MB_OK | MB_ICONERROR);
                failed = true;
            } else {
                failed = !ReadExtendedPackage(folder, info);
            }
        }
        // In a merge the folder already holds the extracted files, so the dependency check, which
        // is given the folder, can meet files of the same name there.
        if (!failed) CollectExport(chosen, folder, owner, exportList, flags, missing);
    }
    if (failed) return false;

    if (exportList.Count() == 0) {
        ShowNothingToExport(owner);
        return false;
    }
    const std::unique_ptr<TStringList> missingNames(MakeResourceStringList(&missing));
    CExoString comments = info.GetComments();
    bool resetFactions = true;
    // The dialog can shorten exportList and change resetFactions and comments through the
    // pointers; the steps below use them as it left them. Comments read from an extended package
    // serve as the starting text.
    const bool confirmed =
        ImportExportResources(missingNames.get(), &exportList, &flags, &resetFactions, true, &comments);
    if (!confirmed) return false;
    // Every resource left was an existing file the designer chose to keep: nothing is written.
    if (exportList.Count() == 0) {
        ShowNothingToExport(owner);
        return false;
    }

    // Recorded after the review, so the information is built from the list that is really left to
    // export.
    info.SetLists(chosen, exportList, merge, *missingNames);
    // The memo ends its text with a line break; kept, every extension of a package would add one.
    std::string commentText = TextOf(comments);
    while (!commentText.empty() && (commentText.back() == '\n' || commentText.back() == '\r')) commentText.pop_back();
    info.SetComments(CExoString(commentText.c_str()));
    CExoString infoPath;
    // Written before packing so that it becomes part of the package. A failure does not stop the
    // export; ShowExported mentions it instead.
    const bool infoWritten =
        ResourceFilePath(folder, CExoString(TModuleImportExportInfoFile::kResourceName),
                         CExoString(("." + ExtensionOf(kTypeExportInfo)).c_str()), infoPath) &&
        info.Write(infoPath);
    TStringList left;
    CopyResourcesToFolder(folder, exportList, &left);
    // The order matters: the reset edits blueprint files on disk, so it follows the copy and
    // precedes the packing. In a merge it also reaches blueprints that came from the old package,
    // as it searches the whole folder.
    ResetExportedFactions(folder, resetFactions);
    // This is the step that writes the target; the earlier returns of this function come before
    // it.
    if (!TERFFile::PackDirectory(target, folder)) {
        Box(owner, FormatTlkString(kStrRefCannotWrite, ShownPath(target)), kStrRefErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    ShowExported(owner, infoWritten, left);
    return true;
}

// Packs a list of one entry, with the type in the object slot, where CollectExport reads it back
// with ObjectType.
bool ExportSingleResource(const CResRef& name, uint16_t type, TSaveDialog* dialog, TWinControl* owner) {
    TStringList chosen;
    chosen.AddObject(plat::rtl::ToUString(TextOf(ResRefToString(name))), TypeObject(type));
    return ExportToErf(ResRefToString(name), chosen, dialog, owner);
}

bool ExportChosenResources(TSaveDialog* dialog, TWinControl* owner) {
    TStringList picked;
    if (!ExportResources(owner, &picked)) return false;
    // A single pick names the package after itself; several leave the name empty for the designer
    // to fill in.
    const CExoString defaultName =
        picked.Count() == 1 ? CExoString(plat::rtl::ToAnsi(picked.Get(0)).c_str()) : CExoString();
    return ExportToErf(defaultName, picked, dialog, owner);
}
