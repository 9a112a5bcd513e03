// The open module: a work directory of loose resource files registered as "WORKTEMP",
// packed into and unpacked from its .mod file, with its module information.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "module/ifo.h"
#include "module/modulefile.h"

namespace plat::rtl { class TStream; }
class TArea;

// Result codes of Open, OpenDirectory, LoadModuleInfo, SaveAs and New.
enum ModuleResult : int {
    kModuleOk = 0,
    kModuleNotAModule = 2,
    kModuleNoWorkDirectory = 3,
    kModuleNoInfo = 4,
    kModuleInfoUnreadable = 5,
    kModuleNoFileName = 7,
    kModuleInfoNotWritten = 8,
    kModuleEntriesFailed = 9,
    kModuleHeaderNotWritten = 10,
    kModuleExtractFailed = 11,
    kModuleTooNew = 13,
    // A hak is missing or cannot be read: everything else is loaded, the other haks are
    // registered and the hak list is kept as stored, so the module opens and the list can be
    // mended. It wins over 16; CustomTlkMissing says whether the talk table failed too.
    kModuleHakMissing = 14,
    kModuleCustomTlkMissing = 16,
};

class TModule : public TModuleFile {
public:
    TModule();
    ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    // 0, 3 when the work directory cannot be created, 8 when "module.ifo" cannot be written.
    int New();
    // `stream` (not owned) is positioned at 0.
    int Open(const CExoString& fileName, plat::rtl::TStream* stream);
    int OpenDirectory(const CExoString& path);
    // Takes the work directory "temp0" a run left behind; with `restoreBackups` the open areas'
    // timed backups found in it first replace the files they were taken of.
    bool RecoverWorkDir(bool restoreBackups = true);
    int LoadModuleInfo();
    void RegisterWorkDir();
    // The module file is replaced only by a completely packed file written beside it; the
    // stream (the caller's lock on the file) is kept but not written.
    int SaveAs(const CExoString& fileName, plat::rtl::TStream* stream);
    void Close();
    int GetEntryState() const;
    void ListWorkDirFiles(std::vector<CExoString>* list) const;
    // The resources of the work directory that the next save leaves out of the module file: of
    // a type it knows but does not pack, or too long a name, or information other than
    // "module". Files of no such type (a conversation's timed backup) are not listed.
    std::vector<CExoString> ResourcesLeftOut() const;
    // The folder inside the work directory for the timed backups of the open areas: their files
    // as at the last tick of the backup timer, never packed; empty without a work directory.
    std::string BackupDirectory() const;
    // Moves every backup over the work directory's file of its name and removes the folder.
    void RestoreBackups();
    // The module file the work directory was opened from or last saved as, as the work
    // directory records it (so that a run's leftover work can be named after its file); empty
    // when it records none.
    std::string RecordedFileName() const;

    TModuleString* GetString(uint32_t index) const;
    // Takes the record.
    void SetString(uint32_t index, TModuleString* record);
    void SetStringsFromLocString(const CExoLocString& text);

    // Areas. AddArea lays out the area's first terrain and tiles from the tileset, writes its
    // area, instance and comment files into the work directory and appends it to the area list;
    // false, with the list unchanged, when the tileset does not load or a file cannot be written.
    // The new area never becomes the entry area. Its body is in the object model's library
    // (toolset_objects, objects/moduleaddarea.cpp), which writes the instance file; this library
    // never links it.
    bool AddArea(TArea* area, const CResRef& tileSet);
    // Takes every list entry equal to the name (16 characters, any case) out of the area list and
    // deletes its three files; clears the entry area when it is that name.
    void DeleteArea(const CResRef& name);

    // Packs the work directory into `stream`: 0, 9 or 10.
    int WriteModFile(plat::rtl::TStream& stream);
    bool WriteHeader(plat::rtl::TStream& stream);
    bool WriteEntries(plat::rtl::TStream& stream, const std::vector<CExoString>& files);
    // Reads the header and strings from the module's stream and extracts its resources.
    int ReadModFile();
    int ExtractResources();

    CExoString FileName;
    CExoString WorkDirectory;  // full path without a trailing "\"; empty when none
    uint8_t OwnsWorkDirectory = 1;
    bool CustomTlkMissing = false;  // the last LoadModuleInfo could not open the custom talk table
    std::vector<std::unique_ptr<TModuleString>> Strings;
    plat::rtl::TStream* Stream = nullptr;  // the caller's, not owned
    std::unique_ptr<TIFO> ModuleInfo;

private:
    void StringsFromDescription();
    void RecordFileName();
};

// Whether the stream (positioned at 0 again afterwards) holds a module that Open could unpack:
// its header's type and version, its entry lists, the place of every resource and the module
// information among them; nothing is unpacked. kModuleOk, kModuleNotAModule, kModuleTooNew or
// kModuleNoInfo.
int CheckModuleFile(plat::rtl::TStream& stream);

// The 41 resource types the extractor knows, and whether the module writer packs them.
struct ModuleResourceType {
    uint16_t type;
    const char* extension;  // with its dot
    bool packed;
};
const ModuleResourceType* FindModuleResourceType(uint16_t type);
