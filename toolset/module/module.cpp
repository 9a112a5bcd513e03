/*
 * Runs a module through its life: creates, unpacks or adopts a work directory, loads the module
 * information from it, packs it into the module file and cleans up at the end. New and Open begin
 * with Close, which needs the old WorkDirectory and ModuleInfo to undo what they set up. The
 * opening paths meet in LoadModuleInfo, which registers the directory as "WORKTEMP" before it
 * reads. SaveAs works the other way, writing the information into the work directory before the
 * pack is made. OwnsWorkDirectory decides whether Close may delete the folder.
 */
#include "module/module.h"

#include <cstdio>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/tlktable.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "module/module_internal.h"
#include "module/factionsystem.h"
#include "services/tlkstrings.h"

namespace {

constexpr const char* kWorkAlias = "WORKTEMP";
// The alias name with a colon, as the resource manager takes it; it must change together with
// kWorkAlias.
constexpr const char* kWorkSource = "WORKTEMP:";
constexpr uint16_t kAreaType = 2012;
// A folder inside the work directory, so ListWorkDirFiles, which skips folders, does not report
// what it holds.
constexpr const char* kBackupFolder = "autosave";
// The folder of the work directory that records the module file; as a folder it is never packed.
constexpr const char* kOriginFolder = "origin";
constexpr const char* kOriginFile = "modulefile";

std::string AliasDirectory(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    return path.Text() ? path.Text() : "";
}

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Stops at one character, so a path that is only a separator is not reduced to nothing.
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// The program's folder: the executable's path without its file name.
std::string ProgramFolder() {
    const std::string program = plat::sys::ProgramFile();
    const size_t separator = program.find_last_of("\\/");
    return separator == std::string::npos ? program : program.substr(0, separator);
}

// The temporary file beside the module file: "name.~mod", whose extension names no type.
std::string TemporaryPathFor(const std::string& target) {
    // A dot counts as the start of an extension only after the last separator. "mods\a.mod" gives
    // "mods\a.~mod", while "my.mods\a" gives "my.mods\a.~". The folder stays the same, so the
    // later rename does not cross volumes.
    const size_t separator = target.find_last_of("\\/");
    const size_t dot = target.find_last_of('.');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return target + ".~";
    return target.substr(0, dot) + ".~" + target.substr(dot + 1);
}

// Moves by renaming, so the content is not copied. `to` may already exist for both callers, and a
// host that refuses to rename over it makes this return false.
bool ReplaceFile(const std::string& from, const std::string& to) {
    const std::string hostFrom = plat::sys::ToHost(from);
    const std::string hostTo = plat::sys::ToHost(to);
    if (hostFrom.empty() || hostTo.empty()) return false;
    return std::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}

}  // namespace

TModule::TModule() = default;

TModule::~TModule() { Close(); }

// WorkDirectory must be set before the call. The alias comes first because the resource manager is
// given "WORKTEMP:" and not the path; the refresh then rescans the files already there.
void TModule::RegisterWorkDir() {
    if (g_pExoBase && g_pExoBase->Aliases) {
        // The alias list keeps the oldest definition of a name in effect; the work
        // directory registered last must be the one "WORKTEMP" names.
        CExoAliasList& aliases = *g_pExoBase->Aliases;
        while (!aliases.GetAliasPath(CExoString(kWorkAlias)).IsEmpty()) aliases.RemoveAlias(CExoString(kWorkAlias));
        aliases.AddAlias(CExoString(kWorkAlias), WorkDirectory);
    }
    if (g_pExoResMan) {
        g_pExoResMan->AddResourceDirectory(CExoString(kWorkSource));
        g_pExoResMan->RefreshResourceDirectory(CExoString(kWorkSource));
    }
}

int TModule::New() {
    // Has to come before WorkDirectory gets its new value, or the previous folder could no longer
    // be found and removed.
    Close();
    Reset();
    const std::string modules = AliasDirectory("MODULES");
    if (!plat::sys::DirectoryExists(modules)) plat::sys::CreateDirectory(modules);
    const std::string work = FirstFreeWorkDirectory(modules);
    WorkDirectory = CExoString(work.c_str());
    if (!plat::sys::CreateDirectory(work)) return kModuleNoWorkDirectory;

    ModuleInfo = std::make_unique<TIFO>();
    ModuleInfo->CreatorID = 2;
    ModuleInfo->ModuleVersion = 3;
    // The folder is new, so WriteGFF finds no file and makes a new module id. A failure is only
    // reported after the directory is registered and the resref bound.
    const bool written = ModuleInfo->WriteGFF(CExoString((work + "\\module.ifo").c_str())) != 0;
    RegisterWorkDir();
    if (ModuleInfo->GetResRef().IsEmpty()) ModuleInfo->SetResRef(CResRef("module"), false);
    if (!written) return kModuleInfoNotWritten;

    // Saved last because the faction file goes to "WORKTEMP:Repute.fac", which needs the alias
    // from RegisterWorkDir.
    FactionSystem factions;
    factions.Save();
    return kModuleOk;
}

int TModule::Open(const CExoString& fileName, plat::rtl::TStream* stream) {
    Close();
    FileName = fileName;
    Stream = stream;
    const int result = ReadModFile();
    if (result != kModuleOk) return result;
    // After unpacking, since the record goes into the work directory, and before loading, so
    // leftover work can be named even when the information proves unreadable.
    RecordFileName();
    return LoadModuleInfo();
}

int TModule::OpenDirectory(const CExoString& path) {
    WorkDirectory = CExoString(WithoutTrailingSeparator(TextOf(path)).c_str());
    // The folder belongs to the caller: Close then detaches haks and the custom talk table but
    // deletes nothing.
    OwnsWorkDirectory = 0;
    const int result = LoadModuleInfo();
    if (result == kModuleOk) StringsFromDescription();
    return result;
}

// Takes up work left in "temp0" of the modules folder, and only there. Backups are moved back
// before loading, so a restored Module.IFO is the one read. False also covers a missing hak or
// talk table, although the information is loaded by then.
bool TModule::RecoverWorkDir(bool restoreBackups) {
    std::string modules = AliasDirectory("MODULES");
    if (modules.empty() || modules.back() != '\\') modules += '\\';
    WorkDirectory = CExoString((modules + "temp0").c_str());
    if (restoreBackups) RestoreBackups();
    const int result = LoadModuleInfo();
    StringsFromDescription();
    return result == kModuleOk;
}

void TModule::StringsFromDescription() {
    if (!ModuleInfo) return;
    const CExoLocString& description = ModuleInfo->Description;
    for (int32_t i = 0; i < description.GetStringCount(); ++i) {
        int32_t language = 0;
        uint8_t gender = 0;
        CExoString text;
        if (!description.GetStringByIndex(i, language, text, gender)) continue;
        auto* record = new TModuleString();
        record->SetText(text);
        // Packs language and gender into one number: language 3 with gender 1 gives 7.
        // SetStringsFromLocString uses the same formula, and the two must agree.
        record->LanguageID = static_cast<uint32_t>(language * 2 + gender);
        SetString(static_cast<uint32_t>(i), record);
    }
}

// Steps run from fatal to tolerable. A missing, unreadable or too new Module.IFO returns before
// any hak is attached; a missing talk table or hak is reported only after the information has been
// taken over.
int TModule::LoadModuleInfo() {
    RegisterWorkDir();
    // Made before the first check, so ModuleInfo is not null after any result, and holds defaults
    // when nothing could be read.
    ModuleInfo = std::make_unique<TIFO>();
    if (!plat::sys::FileExists(TextOf(WorkDirectory) + "\\Module.IFO")) return kModuleNoInfo;
    ModuleInfo->SetResRef(CResRef("module"), false);
    if (ModuleInfo->ReadGFF() != 1) return kModuleInfoUnreadable;
    if (!ModuleInfo->CheckMinGameVersion()) return kModuleTooNew;
    // An older module is lifted to the toolset's version here, so the next save states that
    // version.
    ModuleInfo->RaiseMinGameVersion();
    // Adds the installed expansions without losing those the module asked for: 1 and 2 together
    // give 3.
    ModuleInfo->RequiredExpansions = static_cast<uint16_t>(ModuleInfo->RequiredExpansions | InstalledExpansions);

    int result = kModuleOk;
    CustomTlkMissing = false;
    if (ModuleInfo->CustomTlk.IsEmpty()) {
        // Drops a custom table that an earlier module may have left open.
        if (g_pTlkTable) g_pTlkTable->CloseCustomFile();
    } else if (!IsPlainFileName(ModuleInfo->CustomTlk) || !g_pTlkTable ||
               !g_pTlkTable->OpenCustomFile(CExoString("TLK:") + ModuleInfo->CustomTlk)) {
        // Loading goes on so that the haks are still registered. If a hak is missing too, its code
        // is the one returned, and CustomTlkMissing alone keeps this fact.
        result = kModuleCustomTlkMissing;
        CustomTlkMissing = true;
    }
    if (!ModuleInfo->RegisterHaks()) return kModuleHakMissing;
    return result;
}

int TModule::SaveAs(const CExoString& fileName, plat::rtl::TStream* stream) {
    Stream = stream;
    if (fileName.IsEmpty()) return kModuleNoFileName;
    // The area search below asks the resource manager, which must first know the files added to or
    // removed from the work directory since its last scan.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString(kWorkSource));
    if (!ModuleInfo) return kModuleInfoNotWritten;

    // Every area any source holds belongs in the area list.
    if (g_pExoResMan) {
        // The returned list belongs to this function, hence the unique_ptr; it may be null.
        std::unique_ptr<CExoStringList> areas(g_pExoResMan->GetResOfType(kAreaType, false));
        for (int32_t i = 0; areas && i < areas->GetCount(); ++i) {
            const CExoString& name = *areas->GetString(i);
            bool present = false;
            // Resource names are compared without regard to case, so "Area1" and "area1" are not
            // both listed. Areas are only added here; one whose file is gone stays in the list.
            for (const auto& area : ModuleInfo->Areas) present = present || CExoString(*area).CompareNoCase(name);
            if (!present) ModuleInfo->Areas.push_back(std::make_unique<CResRef>(name));
        }
    }
    // Written before packing, so the pack holds the current information. The file normally exists
    // already, and then the module keeps its id.
    if (!ModuleInfo->WriteGFF(CExoString((TextOf(WorkDirectory) + "\\Module.IFO").c_str())))
        return kModuleInfoNotWritten;
    // Rebuilt from the description just written, before WriteModFile runs, so that Strings does
    // not lag behind an edited description.
    SetStringsFromLocString(ModuleInfo->Description);
    FileName = fileName;

    // The pack goes to a file beside the module file, which it replaces only when complete.
    const std::string target = TextOf(fileName);
    // A missing target is fine, so the invalid value is ruled out before its bits are tested. A
    // read-only target is refused here because on some hosts a rename would replace it all the
    // same.
    const uint32_t attributes = plat::sys::GetFileAttributes(target);
    if (attributes != plat::sys::kInvalidAttributes &&
        (attributes & (plat::sys::kAttrReadOnly | plat::sys::kAttrDirectory)))
        return kModuleHeaderNotWritten;
    const std::string temporary = TemporaryPathFor(target);
    int result = kModuleOk;
    try {
        // The stream lives only inside the try block, so the file is closed before it is renamed
        // or deleted below.
        plat::rtl::TFileStream file(temporary, plat::rtl::fmCreate | plat::rtl::fmShareExclusive);
        result = WriteModFile(file);
    } catch (const std::exception&) {
        result = kModuleHeaderNotWritten;  // the temporary file could not be created
    }
    if (result == kModuleOk && !ReplaceFile(temporary, target)) result = kModuleHeaderNotWritten;
    // Any failure removes the temporary file and leaves the previous module file as it was.
    if (result != kModuleOk) plat::sys::DeleteFile(temporary);
    // Only after the rename, so the record never names a save that did not complete.
    if (result == kModuleOk) RecordFileName();
    return result;
}

// Empty without a work directory; callers must test for that before using the path.
std::string TModule::BackupDirectory() const {
    return WorkDirectory.IsEmpty() ? std::string() : TextOf(WorkDirectory) + "\\" + kBackupFolder;
}

namespace {

// The plain files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    // Names are gathered in full before returning, so callers can move or delete the files while
    // they go through the list. A failed search gives an empty list.
    std::vector<std::string> names;
    const auto entries = plat::sys::FindFiles(folder + "\\*.*", ~plat::sys::kAttrDirectory);
    if (!entries) return names;
    for (const plat::sys::FindEntry& entry : *entries)
        if (!entry.IsDirectory() && entry.name != "." && entry.name != "..") names.push_back(entry.name);
    return names;
}

}  // namespace

void TModule::RecordFileName() {
    if (WorkDirectory.IsEmpty() || FileName.IsEmpty()) return;
    const std::string origin = TextOf(WorkDirectory) + "\\" + kOriginFolder;
    if (!plat::sys::DirectoryExists(origin) && !plat::sys::CreateDirectory(origin)) return;
    // Only a help for naming leftover work: a record that cannot be written is left out.
    try {
        plat::rtl::TFileStream file(origin + "\\" + kOriginFile, plat::rtl::fmCreate);
        const std::string name = TextOf(FileName);
        // The bare name without a terminator, so the file's size is the length of the name, which
        // RecordedFileName relies on.
        file.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
    } catch (const std::exception&) {
    }
}

// Returns an empty text for every kind of failure: no work directory, no record, an empty or
// oversized one, or a read error.
std::string TModule::RecordedFileName() const {
    if (WorkDirectory.IsEmpty()) return std::string();
    try {
        plat::rtl::TFileStream file(TextOf(WorkDirectory) + "\\" + kOriginFolder + "\\" + kOriginFile,
                                    plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
        // A path, never long: anything beyond is not a record of this program's.
        constexpr int64_t kLongestPath = 4096;
        const int64_t size = file.Size();
        // Tested before the buffer is allocated, so an unexpectedly large file costs no memory;
        // 4096 bytes are still accepted, 4097 are not.
        if (size <= 0 || size > kLongestPath) return std::string();
        std::string name(static_cast<size_t>(size), '\0');
        file.ReadBuffer(name.data(), size);
        return name;
    } catch (const std::exception&) {
        return std::string();
    }
}

// Each backup takes the place of the work file of the same name, so changes made after the backup
// are lost.
void TModule::RestoreBackups() {
    const std::string backups = BackupDirectory();
    if (backups.empty() || !plat::sys::DirectoryExists(backups)) return;
    // A backup that cannot be moved stays, and so does its folder, for a later try.
    for (const std::string& name : FilesIn(backups))
        ReplaceFile(backups + "\\" + name, TextOf(WorkDirectory) + "\\" + name);
    plat::sys::RemoveDirectory(backups);
}

void TModule::Close() {
    Strings.clear();
    LanguageCount = 0;
    // Detached before the files go, and even when the folder is not owned. ModuleInfo itself
    // stays, but its list of registered haks is then empty, so closing twice removes nothing
    // twice.
    if (ModuleInfo) ModuleInfo->UnregisterHaks();
    if (g_pTlkTable) g_pTlkTable->CloseCustomFile();
    if (!OwnsWorkDirectory) return;
    std::vector<CExoString> files;
    ListWorkDirFiles(&files);
    for (const CExoString& file : files) plat::sys::DeleteFile(TextOf(file));
    // The resource manager would otherwise still list the files just deleted.
    if (!files.empty() && g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString(kWorkSource));
    const std::string backups = BackupDirectory();
    if (!backups.empty() && plat::sys::DirectoryExists(backups)) {
        // Folders have to be emptied by hand, because RemoveDirectory takes only an empty one; the
        // same holds for the origin folder below.
        for (const std::string& name : FilesIn(backups)) plat::sys::DeleteFile(backups + "\\" + name);
        plat::sys::RemoveDirectory(backups);
    }
    const std::string origin = TextOf(WorkDirectory) + "\\" + kOriginFolder;
    // Without a work directory `origin` would be "\origin", a path outside any module, so it must
    // not be touched.
    if (!WorkDirectory.IsEmpty() && plat::sys::DirectoryExists(origin)) {
        plat::sys::DeleteFile(origin + "\\" + kOriginFile);
        plat::sys::RemoveDirectory(origin);
    }
    if (!WorkDirectory.IsEmpty()) {
        // Leave the folder before removing it; it goes only when empty.
        plat::sys::ScopedCurrentDirectory current(ProgramFolder());
        plat::sys::RemoveDirectory(TextOf(WorkDirectory));
        // Cleared even if the folder could not be removed, so another Close, such as the
        // destructor's, finds nothing to delete.
        WorkDirectory = CExoString();
    }
}

// 0 means the module can be entered, 1 that it has no area, 2 that areas exist but none is chosen
// for entry. Having no area is tested first, so it wins when both apply.
int TModule::GetEntryState() const {
    if (!ModuleInfo || ModuleInfo->Areas.empty()) return 1;
    if (ModuleInfo->EntryArea.IsEmpty()) return 2;
    return 0;
}

// Appends full paths and does not clear the list. Subfolders are skipped, which keeps backups and
// the origin record out of it.
void TModule::ListWorkDirFiles(std::vector<CExoString>* list) const {
    if (!list || WorkDirectory.IsEmpty()) return;
    const std::string folder = TextOf(WorkDirectory);
    const auto entries = plat::sys::FindFiles(folder + "\\*.*", ~plat::sys::kAttrDirectory);
    if (!entries) return;
    for (const plat::sys::FindEntry& entry : *entries) {
        if (entry.IsDirectory() || entry.name == "." || entry.name == "..") continue;
        list->push_back(CExoString((folder + "\\" + entry.name).c_str()));
    }
}

// Null for an index out of range. The record stays owned by Strings, so the pointer is valid only
// until Strings changes.
TModuleString* TModule::GetString(uint32_t index) const {
    if (index >= LanguageCount || index >= Strings.size()) return nullptr;
    return Strings[index].get();
}

// Takes ownership of the record, which must come from new; a null record just removes the one at
// the index. LanguageCount is set again each time to match Strings.
void TModule::SetString(uint32_t index, TModuleString* record) {
    if (index < Strings.size() && Strings[index]) Strings.erase(Strings.begin() + index);
    if (record) Strings.emplace_back(record);
    LanguageCount = static_cast<uint32_t>(Strings.size());
}

void TModule::SetStringsFromLocString(const CExoLocString& text) {
    Strings.clear();
    for (int32_t i = 0; i < text.GetStringCount(); ++i) {
        int32_t language = 0;
        uint8_t gender = 0;
        CExoString value;
        // Strings that cannot be fetched are left out, so positions here can be lower than those
        // in the source text.
        if (!text.GetStringByIndex(i, language, value, gender)) continue;
        auto record = std::make_unique<TModuleString>();
        record->SetText(value);
        record->LanguageID = static_cast<uint32_t>(language * 2 + gender);
        Strings.push_back(std::move(record));
    }
    LanguageCount = static_cast<uint32_t>(Strings.size());
}
