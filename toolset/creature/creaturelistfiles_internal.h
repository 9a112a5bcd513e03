// Shared by the steps of the creature rules: cell reads by column name, tables named by cells,
// the ini resources the rules read and the limits of the creature's lists.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class C2DA;
class CResINI;
class CResHelperINI;

namespace creaturerules {

// Every ini-driven loop stops here: feat, special-ability and template lists hold 16-bit
// counts, and no table the rules read names more entries.
inline constexpr int kMaxIniCount = 65535;
// The spell levels levelling touches.
inline constexpr int kLevelledSpellLevels = 10;

// Typed reads of a cell; false for a null or unloaded table, an unknown column, a row out of
// range and an empty or "****" cell.
bool ReadString(const C2DA* table, int row, const char* column, CExoString& value);
bool ReadInteger(const C2DA* table, int row, const char* column, int32_t& value);
bool ReadFloat(const C2DA* table, int row, const char* column, float& value);
bool ReadInteger(const C2DA* table, int row, const CExoString& column, int32_t& value);
int RowCount(const C2DA* table);

// A table loaded by name (cut to a resref); null when the name is empty or the table does not
// load. The table is unloaded when the holder goes.
std::unique_ptr<C2DA> LoadTable(const CExoString& name);
// The table named by the cell; null when the cell cannot be read or the table does not load.
std::unique_ptr<C2DA> LoadTableNamedBy(const C2DA* table, int row, const char* column);

// The ini resource of that name (cut to a resref) held while the holder lives, and its parsed
// text; null when it does not exist or does not parse.
std::unique_ptr<CResHelperINI> OpenIni(const CExoString& name);
const CResINI* IniOf(const CResHelperINI* holder);
// Reads that fall back to the default without a resource.
CExoString IniString(const CResINI* ini, const CExoString& section, const char* key, const char* def = "");
int IniInt(const CResINI* ini, const CExoString& section, const char* key, int def);
int IniInt(const CResINI* ini, const CExoString& section, const CExoString& key, int def);
CExoString IniString(const CResINI* ini, const CExoString& section, const CExoString& key);
// A count key bounded to 0 .. kMaxIniCount.
int IniCount(const CResINI* ini, const CExoString& section, const char* key);

// "<prefix><number>".
CExoString NumberedKey(const char* prefix, int number);
// Whole-text equality ignoring case, locale-free.
bool SameTextNoCase(const CExoString& a, const CExoString& b);

}  // namespace creaturerules
