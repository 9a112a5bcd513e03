// The export information every erf package of the editor carries: the resource "ExportInfo"
// (GFF "GFF ", type 2037) with the oldest game version and the expansions needed to import the
// package, a comment, and the resources chosen for export ("Top"), every resource packed
// ("Dependencies") and those the packed ones name but nobody has ("Missing"). Resource lists
// hold names with their resource type ids as objects.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"

class TModuleImportExportInfoFile {
public:
    static constexpr uint16_t kResourceType = 2037;
    static constexpr const char* kResourceName = "ExportInfo";
    // What a file without "Mod_MinGameVer" asks for.
    static constexpr const char* kDefaultReadVersion = "1.22";

    // The editor's game version, the installed expansions, empty lists and comments.
    TModuleImportExportInfoFile();
    ~TModuleImportExportInfoFile();
    TModuleImportExportInfoFile(const TModuleImportExportInfoFile&) = delete;
    TModuleImportExportInfoFile& operator=(const TModuleImportExportInfoFile&) = delete;

    // Through the resource manager; false, object unchanged, when the resource is missing or
    // is no GFF. A list the file lacks keeps the entries held.
    bool Read(const CExoString& name);
    // Raises the version and adds the installed expansions first. False when the file was not
    // written (the target keeps what it held).
    bool Write(const CExoString& path);

    CExoString GetMinGameVersion() const { return MinGameVersion; }
    uint16_t GetExpansionPack() const { return ExpansionPack; }
    const CExoString& GetComments() const { return Comments; }
    void SetComments(const CExoString& comments) { Comments = comments; }

    // Byte-wise, as module information versions are compared: "1.100" passes, "1.8" fails.
    bool IsGameVersionSufficient() const;
    void RaiseMinGameVersion();
    bool AreExpansionsInstalled() const;
    void AddInstalledExpansions();

    // Without `merge` the lists are appended as given; with it (the lists hold an older
    // package's information) chosen resources join Top once, missing ones join Missing unless
    // packed or listed, and exported ones leave Missing and join Dependencies once.
    void SetLists(const plat::rtl::TStrings& chosen, const plat::rtl::TStrings& exported, bool merge,
                  const plat::rtl::TStrings& missing);
    // Each list given is emptied and receives a copy of the member list.
    void GetLists(plat::rtl::TStrings* top, plat::rtl::TStrings* dependencies, plat::rtl::TStrings* missing) const;
    // The first entry of that type whose name equals exactly (letter case counts); -1 when none.
    static int FindEntry(const plat::rtl::TStrings& list, const plat::rtl::UString& name, uint16_t type);

    CExoString MinGameVersion;
    uint16_t ExpansionPack = 0;  // bit n: expansion n + 1
    plat::rtl::TStringList Top;
    plat::rtl::TStringList Dependencies;
    plat::rtl::TStringList Missing;
    CExoString Comments;
};
