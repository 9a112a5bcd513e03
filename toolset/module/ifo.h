// The module information "Module.IFO" (GFF "IFO ", type 2014): identity, entry point,
// calendar, event scripts, areas, haks, cut scenes, global variables and local variables.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "exobase/resgff.h"
#include "exobase/reshelper.h"
#include "module/expansions.h"
#include "module/scriptvariables.h"

// The newest minimum game version a module may ask for.
inline constexpr const char* kToolsetGameVersion = "1.77";
inline constexpr int kModuleEventCount = 18;

struct TGlobalVar {
    enum : int32_t { kInteger = 2, kString = 3, kDword = 4, kFloat = 5 };
    CExoString Name;
    int32_t IntValue = 0;
    float FloatValue = 0.0f;
    uint32_t DwordValue = 0;
    CExoString StringValue;
    int32_t Type = 0;  // which value is meaningful; 0 for none
};

class TIFO : public CResHelper<CResGFF, 2014> {
public:
    TIFO();
    ~TIFO() override;

    void Reset();
    // 1 when the bound resource was loaded and read, else 0 (defaults kept).
    int ReadGFF();
    // Nonzero when the file was written.
    int WriteGFF(const CExoString& path);

    bool CheckMinGameVersion() const;
    void RaiseMinGameVersion();
    static void GenerateModuleID(uint8_t (&id)[16]);

    // True when every non-empty hak was registered; the others go to MissingHaks, the
    // registered ones to RegisteredHaks.
    bool RegisterHaks();
    // Removes the haks RegisteredHaks names, and only those.
    bool UnregisterHaks();
    CExoString GetMissingHaksText() const;

    CExoLocString ModuleName;
    CExoLocString Description;
    CExoString Tag;
    CResRef EntryArea;
    float EntryX = 0, EntryY = 0, EntryZ = 0;
    float EntryDirX = 0, EntryDirY = 0;
    uint8_t IsSaveGame = 0;
    uint8_t StartMonth = 6, StartDay = 1, StartHour = 13;
    uint8_t XPScale = 10;
    CResRef EventScripts[kModuleEventCount];
    uint8_t ModuleID[16] = {};
    CExoString MinGameVersion;
    int32_t CreatorID = 0;
    uint32_t ModuleVersion = 0;
    std::vector<std::unique_ptr<CResRef>> Areas;
    std::vector<std::unique_ptr<TCutScene>> CutScenes;
    std::vector<std::unique_ptr<TExpansion>> Expansions;
    std::vector<std::unique_ptr<TGlobalVar>> GlobalVars;
    std::vector<CExoString> MissingHaks;
    std::vector<CExoString> RegisteredHaks;  // what RegisterHaks attached, not stored
    CExoString CustomTlk;
    uint16_t RequiredExpansions = 0;
    uint8_t DawnHour = 6, DuskHour = 18, MinutesPerHour = 2;
    uint32_t StartYear = 1372;
    CResRef StartMovie;
    std::vector<CExoString> Haks;  // highest priority first
    std::vector<CExoString> CachedScripts;
    TKRScriptVariableTable VarTable;
};

// The GFF labels and default scripts of the module events, in their fixed order.
struct ModuleEventScript {
    const char* label;
    const char* defaultScript;
};
extern const ModuleEventScript kModuleEventScripts[kModuleEventCount];

// Byte-wise textual comparison with the toolset's game version: true when not newer.
bool IsVersionSupported(const CExoString& version);
void RaiseToGameVersion(CExoString& version);

// Registers "HAK:" + name for each entry, last to first, with "HD0" as the current directory.
// `missing` (emptied first) receives the names not registered, `registered` (emptied first)
// those that were. Names that would build a path elsewhere (separators, ":" or "..") count as
// missing.
bool RegisterHakFiles(const std::vector<CExoString>& haks, std::vector<CExoString>* missing = nullptr,
                      std::vector<CExoString>* registered = nullptr);
// Removes each hak of a list of registered ones; a failure does not stop the others. True when
// every one was removed.
bool UnregisterHakFiles(const std::vector<CExoString>& haks);
// Whether the hak folder holds the file of a hak name, and whether it reads as a hak.
bool HakFilePresent(const CExoString& name);
bool IsReadableHakFile(const CExoString& name);
// False for a name that holds a path separator, ":" or "..".
bool IsPlainFileName(const CExoString& name);
