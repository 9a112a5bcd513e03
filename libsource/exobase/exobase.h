// CExoBase: the program-wide base services (ini access, timers, log, aliases,
// random generator, user folder) and the resource type table.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exoarraylist.h"
#include "exobase/exostring.h"

class CExoIni;
class CExoTimers;
class CExoDebug;
class CExoAliasList;
class CExoRand;
class CExoBaseInternal;

// Resource type ids used by the base library itself.
inline constexpr uint16_t kResTypeInvalid = 0xFFFF;
inline constexpr uint16_t kResTypeTxt = 10;
inline constexpr uint16_t kResTypeTlk = 2018;

class CExoBase {
public:
    explicit CExoBase(const CExoString& userFolder);
    ~CExoBase();
    CExoBase(const CExoBase&) = delete;
    CExoBase& operator=(const CExoBase&) = delete;

    // Lower-case extension without dot; "" for 0xFFFF and unknown ids.
    const CExoString& ExtensionOfType(uint16_t type) const;
    // Ignores ASCII case; 0xFFFF when no type has it.
    uint16_t TypeOfExtension(const CExoString& extension) const;

    // Defines the user-folder aliases from ini `slot`, the language and the
    // install aliases below the current directory.
    void LoadAliases(int32_t slot);

    // Names of the files (or, with `folders`, the subfolders) of the folder
    // named by `directory` ("OVERRIDE:"), filtered by the type's extension.
    // False, list unchanged, when the pattern has no first match.
    bool GetDirectoryContents(CExoArrayList<CExoString>& list, const CExoString& directory,
                              uint16_t type, bool folders, bool sorted) const;

    std::unique_ptr<CExoIni> Ini;
    std::unique_ptr<CExoTimers> Timers;
    std::unique_ptr<CExoDebug> Log;
    std::unique_ptr<CExoAliasList> Aliases;
    std::unique_ptr<CExoRand> Random;
    // Installed expansions: bit 0 the first, bit 1 the second; always 3.
    uint32_t InstalledExpansions = 3;
    std::unique_ptr<CExoBaseInternal> TypeTable;
    CExoString UserFolder;
};

// The one instance of the run, or null. Set by whoever creates it.
extern CExoBase* g_pExoBase;

// The fixed table, usable without an instance.
const CExoString& ExoExtensionOfType(uint16_t type);
uint16_t ExoTypeOfExtension(const CExoString& extension);
