/*
 * Creates and destroys the program's base services, translates between 16-bit resource type ids
 * and file extensions, and lists the contents of aliased folders. One constant list fills two
 * kinds of table: a shared one behind the free functions, which needs no CExoBase, and one owned
 * by each instance. A directory listing draws on both services and table: the aliases turn the
 * name into a folder, the type table supplies the search filter, and the host's file search
 * delivers the names.
 */
#include "exobase/exobase.h"

#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase_internal.h"
#include "exobase/exodebug.h"
#include "exobase/exoini.h"
#include "exobase/exorand.h"
#include "exobase/exotimers.h"
#include "plat/sys/file.h"

CExoBase* g_pExoBase = nullptr;

namespace {

struct ResourceType {
    uint16_t id;
    const char* extension;
};

// The last entry is the sentinel.
constexpr ResourceType kResourceTypes[CExoBaseInternal::kEntryCount] = {
    {0, "res"},    {1, "bmp"},    {2, "mve"},    {3, "tga"},    {4, "wav"},    {6, "plt"},
    {7, "ini"},    {8, "smu"},    {9, "mpg"},    {10, "txt"},   {2000, "plh"}, {2001, "tex"},
    {2002, "mdl"}, {2003, "thg"}, {2005, "fnt"}, {2007, "lua"}, {2008, "slt"}, {2009, "kss"},
    {2010, "kcs"}, {2011, "mod"}, {2012, "are"}, {2013, "set"}, {2014, "ifo"}, {2015, "bic"},
    {2016, "wok"}, {2017, "2da"}, {2018, "tlk"}, {2022, "txi"}, {2023, "git"}, {2024, "bti"},
    {2025, "uti"}, {2026, "btc"}, {2027, "utc"}, {2029, "dlg"}, {2030, "itp"}, {2031, "btt"},
    {2032, "utt"}, {2033, "dds"}, {2034, "bts"}, {2035, "uts"}, {2036, "ltr"}, {2037, "gff"},
    {2038, "fac"}, {2039, "bte"}, {2040, "ute"}, {2041, "btd"}, {2042, "utd"}, {2043, "btp"},
    {2044, "utp"}, {2045, "dft"}, {2046, "gic"}, {2047, "gui"}, {2048, "css"}, {2049, "ccs"},
    {2050, "btm"}, {2051, "utm"}, {2052, "dwk"}, {2053, "pwk"}, {2054, "btg"}, {2055, "utg"},
    {2056, "jrl"}, {2057, "sav"}, {2058, "utw"}, {2059, "4pc"}, {2060, "ssf"}, {2061, "hak"},
    {2062, "krm"}, {2063, "bik"}, {2064, "kdb"}, {2065, "ptm"}, {2066, "ptt"}, {2067, "bak"},
    {2068, "dat"}, {2069, "shd"}, {2070, "xbc"}, {2071, "wbm"}, {2072, "mtr"}, {2073, "ktx"},
    {2074, "ttf"}, {2075, "sql"}, {9997, "erf"}, {9998, "vlt"}, {9999, "key"}, {0xFFFF, ""},
};

// Built by the first call rather than at program start, so other files' static initialisers can
// look types up without depending on initialisation order. Nothing changes it afterwards.
const CExoBaseInternal& FixedTypeTable() {
    static const CExoBaseInternal table;
    return table;
}

}  // namespace

CExoBaseInternal::CExoBaseInternal() {
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        pTypeIds[i] = kResourceTypes[i].id;
        pExtensions[i] = kResourceTypes[i].extension;
    }
}

// Scans the table in order and falls back to the last entry: 2017 gives "2da", while an unlisted
// id such as 3000 gives the sentinel's "". The reference stays valid until the static table is
// destroyed at program exit.
const CExoString& ExoExtensionOfType(uint16_t type) {
    const CExoBaseInternal& table = FixedTypeTable();
    for (uint32_t i = 0; i < table.nEntryCount; ++i) {
        if (table.pTypeIds[i] == type) return table.pExtensions[i];
    }
    return table.pExtensions[table.nEntryCount - 1];
}

uint16_t ExoTypeOfExtension(const CExoString& extension) {
    const CExoBaseInternal& table = FixedTypeTable();
    // The sentinel's "" matches no non-empty extension and gives 0xFFFF for "".
    for (uint32_t i = 0; i < table.nEntryCount; ++i) {
        // CompareNoCase serves as an equality test here: true means the texts match, unlike a
        // strcmp-style result of 0.
        if (table.pExtensions[i].CompareNoCase(extension)) return table.pTypeIds[i];
    }
    return kResTypeInvalid;
}

CExoBase::CExoBase(const CExoString& userFolder) {
    Log = std::make_unique<CExoDebug>();
    Timers = std::make_unique<CExoTimers>();
    Aliases = std::make_unique<CExoAliasList>();
    Ini = std::make_unique<CExoIni>(userFolder);
    Random = std::make_unique<CExoRand>();
    InstalledExpansions = 3;
    UserFolder = userFolder;
    TypeTable = std::make_unique<CExoBaseInternal>();
}

// The explicit resets fix the teardown order. Left to the members, it would run in reverse order
// of declaration and destroy Ini last.
CExoBase::~CExoBase() {
    TypeTable.reset();
    Ini.reset();
    Aliases.reset();
    Timers.reset();
    Log.reset();
    Random.reset();
}

// The reference points into this instance's table and dies with it, unlike the one from
// ExoExtensionOfType.
const CExoString& CExoBase::ExtensionOfType(uint16_t type) const {
    for (uint32_t i = 0; i < TypeTable->nEntryCount; ++i) {
        if (TypeTable->pTypeIds[i] == type) return TypeTable->pExtensions[i];
    }
    return TypeTable->pExtensions[TypeTable->nEntryCount - 1];
}

uint16_t CExoBase::TypeOfExtension(const CExoString& extension) const {
    for (uint32_t i = 0; i < TypeTable->nEntryCount; ++i) {
        if (TypeTable->pExtensions[i].CompareNoCase(extension)) return TypeTable->pTypeIds[i];
    }
    return kResTypeInvalid;
}

bool CExoBase::GetDirectoryContents(CExoArrayList<CExoString>& list, const CExoString& directory,
                                    uint16_t type, bool folders, bool sorted) const {
    CExoString folder = Aliases->ResolveFileName(directory, kResTypeInvalid);
    // An unknown alias names no folder; "\*.*" alone would list the drive root.
    if (folder.IsEmpty()) return false;
    const CExoString& typeExtension = ExtensionOfType(type);
    // A type without an extension, or a search for folders, matches any name; type 2017 searches
    // for "*.2da".
    CExoString filter = (typeExtension.IsEmpty() || folders) ? CExoString("*") : typeExtension;
    CExoString pattern;
    pattern.Format("%s\\*.%s", folder.Text(), filter.Text());

    auto matches = plat::sys::FindFiles(pattern.Text());
    // This tests the raw matches. If the loop below then skips them all, the result is still true
    // and the list gains nothing.
    if (!matches || matches->empty()) return false;
    for (const plat::sys::FindEntry& match : *matches) {
        if (folders) {
            if (!match.IsDirectory() || match.name == "." || match.name == "..") continue;
        } else if (match.IsDirectory()) {
            continue;
        }
        CExoString name(match.name.c_str());
        if (!sorted) {
            list.Add(name);
            continue;
        }
        // The name goes before the first element that is not less than it: "b" enters {"a", "c"}
        // at place 1. Elements the caller already had in the list take part, so they must be
        // sorted beforehand.
        int32_t place = 0;
        while (place < list.GetCount() && !(list[place] >= name)) ++place;
        list.InsertAt(name, place);
    }
    return true;
}
