/*
 * Gives the creature rules forgiving access to tables and ini resources. Loaders and openers
 * return an owning pointer, or null when the name is empty or the resource does not load. The ini
 * readers accept that null and answer with an empty string or the caller's default, so a caller
 * can open, take the ini and read without checking between the steps. The pointer from IniOf
 * belongs to its holder, so callers keep the holder alive while they read.
 */
#include <algorithm>

#include "services/reshelperini.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"

namespace creaturerules {

bool ReadString(const C2DA* table, int row, const char* column, CExoString& value) {
    return ReadTableString(table, row, CExoString(column), value);
}

bool ReadInteger(const C2DA* table, int row, const char* column, int32_t& value) {
    return ReadTableInteger(table, row, CExoString(column), value);
}

bool ReadInteger(const C2DA* table, int row, const CExoString& column, int32_t& value) {
    return ReadTableInteger(table, row, column, value);
}

bool ReadFloat(const C2DA* table, int row, const char* column, float& value) {
    return ReadTableFloat(table, row, CExoString(column), value);
}

int RowCount(const C2DA* table) { return TableRowCount(table); }

std::unique_ptr<C2DA> LoadTable(const CExoString& name) {
    if (name.IsEmpty()) return nullptr;
    auto table = std::make_unique<C2DA>(CResRef(name));
    if (!table->Load()) return nullptr;
    return table;
}

// Follows a cell that holds the name of another table. An unreadable cell, an empty name and a
// failed load all end in null.
std::unique_ptr<C2DA> LoadTableNamedBy(const C2DA* table, int row, const char* column) {
    CExoString name;
    if (!ReadString(table, row, column, name)) return nullptr;
    return LoadTable(name);
}

std::unique_ptr<CResHelperINI> OpenIni(const CExoString& name) {
    if (name.IsEmpty()) return nullptr;
    auto holder = std::make_unique<CResHelperINI>(name);
    if (!holder->m_bDemanded || holder->GetRes() == nullptr) return nullptr;
    return holder;
}

const CResINI* IniOf(const CResHelperINI* holder) {
    if (holder == nullptr) return nullptr;
    // The cast is needed because GetRes is called through a const holder; the result goes out as
    // const again.
    CResINI* ini = const_cast<CResHelperINI*>(holder)->GetRes();
    // An ini that is present but not parsed counts as absent, so the readers fall back to their
    // defaults.
    return ini != nullptr && ini->IsParsed() ? ini : nullptr;
}

CExoString IniString(const CResINI* ini, const CExoString& section, const CExoString& key) {
    if (ini == nullptr) return CExoString();
    return ini->GetStringValue(section, key, CExoString());
}

CExoString IniString(const CResINI* ini, const CExoString& section, const char* key, const char* def) {
    if (ini == nullptr) return CExoString(def);
    return ini->GetStringValue(section, CExoString(key), CExoString(def));
}

int IniInt(const CResINI* ini, const CExoString& section, const CExoString& key, int def) {
    if (ini == nullptr) return def;
    return ini->GetIntValue(section, key, def);
}

int IniInt(const CResINI* ini, const CExoString& section, const char* key, int def) {
    return IniInt(ini, section, CExoString(key), def);
}

int IniCount(const CResINI* ini, const CExoString& section, const char* key) {
    // Counts come from the file and drive loops from 1 to the count. A negative one becomes 0 and
    // runs no pass, and a huge one stops at kMaxIniCount.
    return std::clamp(IniInt(ini, section, key, 0), 0, kMaxIniCount);
}

// Prefix "FEATLABEL" with number 3 gives "FEATLABEL3".
CExoString NumberedKey(const char* prefix, int number) { return CExoString(prefix) + CExoString(number); }

bool SameTextNoCase(const CExoString& a, const CExoString& b) {
    // Texts of different length are unequal at once, without converting either of them.
    if (a.GetLength() != b.GetLength()) return false;
    return plat::rtl::AnsiCompareText(plat::rtl::ToUString(a.Text()), plat::rtl::ToUString(b.Text())) == 0;
}

}  // namespace creaturerules
