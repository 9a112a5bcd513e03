/*
 * Owns the cache of rule tables and provides cell readers that accept a missing cache or table.
 * Loading runs in stages: fixed tables including the classes table, then the saving-throw tables
 * named in it, then the remaining fixed ones. The first failure ends the load, and whatever was
 * created until then stays owned by the cache until FreeAll. The read overloads turn cache and
 * field into a table and a column name into an index, and all end in ReadCell, which checks that
 * the table is loaded.
 */
#include "objects/ruletables.h"

#include <cstddef>

#include "exobase/c2da.h"

// Starts as null, which the overloads taking a cache accept: reads fail and row counts are 0.
TTwoDimArrays* g_pTwoDimArrays = nullptr;
int SkillCount = 23;

namespace {

// Every table field in declaration order, for unloading and freeing.
constexpr TwoDimArrayField kTableFields[] = {
    &TTwoDimArrays::AppearanceTable,    &TTwoDimArrays::RacialTypesTable,  &TTwoDimArrays::CAPartTable,
    &TTwoDimArrays::GenderTable,        &TTwoDimArrays::SurfaceMatTable,   &TTwoDimArrays::StateScriptsTable,
    &TTwoDimArrays::VisualEffectsTable, &TTwoDimArrays::ClassesTable,      &TTwoDimArrays::CreatureSizeTable,
    &TTwoDimArrays::CreatureSpeedTable, &TTwoDimArrays::FeatTable,         &TTwoDimArrays::SpellsTable,
    &TTwoDimArrays::MetaMagicTable,     &TTwoDimArrays::FractionalCRTable, &TTwoDimArrays::SkillsTable,
    &TTwoDimArrays::PlaceablesTable,
};

// Pairs a pointer to member with a resource name, so that one loop can fill different fields.
struct NamedTable {
    TwoDimArrayField field;
    const char* name;
};

// Loaded before the saving-throw tables.
constexpr NamedTable kFirstTables[] = {
    {&TTwoDimArrays::AppearanceTable, "Appearance"},     {&TTwoDimArrays::GenderTable, "GENDER"},
    {&TTwoDimArrays::SurfaceMatTable, "SURFACEMAT"},     {&TTwoDimArrays::VisualEffectsTable, "visualeffects"},
    {&TTwoDimArrays::CAPartTable, "CAPart"},             {&TTwoDimArrays::RacialTypesTable, "racialtypes"},
    {&TTwoDimArrays::StateScriptsTable, "StateScripts"}, {&TTwoDimArrays::ClassesTable, "classes"},
    {&TTwoDimArrays::CreatureSizeTable, "CreatureSize"}, {&TTwoDimArrays::CreatureSpeedTable, "creaturespeed"},
    {&TTwoDimArrays::SpellsTable, "spells"},             {&TTwoDimArrays::MetaMagicTable, "METAMAGIC"},
};

// Loaded after them; the cache is complete when the last one loaded.
constexpr NamedTable kLastTables[] = {
    {&TTwoDimArrays::FractionalCRTable, "FractionalCR"},
    {&TTwoDimArrays::FeatTable, "Feat"},
    {&TTwoDimArrays::SkillsTable, "skills"},
    {&TTwoDimArrays::PlaceablesTable, "placeables"},
};

// A table object can exist without being loaded, since LoadTable keeps it even when its load
// fails.
bool Usable(const C2DA* table) { return table && table->m_bLoaded; }

}  // namespace

TTwoDimArrays::~TTwoDimArrays() { FreeAll(); }

void TTwoDimArrays::FreeAll() {
    // A field absent from kTableFields would be neither freed here nor unloaded by Clear. The
    // pointers are reset so that a second call deletes nothing twice.
    for (TwoDimArrayField field : kTableFields) {
        delete (this->*field);
        this->*field = nullptr;
    }
    for (C2DA* table : SavingThrowTables) delete table;
    SavingThrowTables.clear();
    SavingThrowNames.clear();
}

// Stores the new table before loading it, so a table that fails to load still has an owner that
// frees it. The old pointer is overwritten without being deleted, so the field must be empty on
// entry.
bool TTwoDimArrays::LoadTable(C2DA*& field, const char* name) {
    // The resource manager finds table names in any case.
    field = new C2DA(CResRef(name));
    return field->Load();
}

// Collects the distinct table names in order of first appearance. ClassesTable is used without a
// check and must be loaded already.
void TTwoDimArrays::LoadSavingThrowNames() {
    const int column = ClassesTable->GetColumnIndex(CExoString("SavingThrowTable"));
    for (int row = 0; row < ClassesTable->m_nNumRows; ++row) {
        CExoString name;
        // Empty and "****" cells read as failed.
        if (!ClassesTable->GetString(row, column, name) || name.IsEmpty()) continue;
        bool listed = false;
        // Several classes may name the same table, and names differing only in case count as one,
        // so each table is loaded once.
        for (const CExoString& known : SavingThrowNames)
            if (known.CompareNoCase(name)) listed = true;
        if (!listed) SavingThrowNames.push_back(name);
    }
}

bool TTwoDimArrays::LoadAll() {
    FreeAll();  // a second load starts afresh instead of leaking the first
    for (const NamedTable& entry : kFirstTables)
        if (!LoadTable(this->*entry.field, entry.name)) return false;

    LoadSavingThrowNames();
    // Sized in advance with nulls, so that a table and its name share an index even when loading
    // stops halfway.
    SavingThrowTables.assign(SavingThrowNames.size(), nullptr);
    for (std::size_t i = 0; i < SavingThrowNames.size(); ++i) {
        C2DA* table = nullptr;
        const bool loaded = LoadTable(table, SavingThrowNames[i].Text());
        // Stored before the result is tested, so that FreeAll also finds a table whose load
        // failed.
        SavingThrowTables[i] = table;
        if (!loaded) return false;
    }

    for (const NamedTable& entry : kLastTables)
        if (!LoadTable(this->*entry.field, entry.name)) return false;
    return Usable(PlaceablesTable);
}

// Searches the saving-throw tables only; the name of a fixed table such as "Feat" gives null
// unless a class lists it too. The result belongs to the cache and is invalid after FreeAll or
// another LoadAll.
C2DA* TTwoDimArrays::Find(const CExoString& name) const {
    for (std::size_t i = 0; i < SavingThrowNames.size() && i < SavingThrowTables.size(); ++i)
        if (SavingThrowNames[i].CompareNoCase(name)) return Usable(SavingThrowTables[i]) ? SavingThrowTables[i] : nullptr;
    return nullptr;
}

// Unloads the tables but keeps the objects and the saving-throw names, so pointers obtained from
// Find still point to existing objects, unlike after FreeAll.
bool TTwoDimArrays::Clear() {
    for (TwoDimArrayField field : kTableFields)
        if (this->*field) (this->*field)->Unload();
    for (C2DA* table : SavingThrowTables)
        if (table) table->Unload();
    return true;
}

namespace {

// The common end of all the readers; the member pointer selects the getter for the type. An
// unusable table sets the value to its default, 0 for numbers, so the caller does not keep an old
// value.
template <class T> bool ReadCell(const C2DA* table, int row, int column, T& value,
                                 bool (C2DA::*read)(int, int, T&) const) {
    if (!Usable(table)) {
        value = T();
        return false;
    }
    return (table->*read)(row, column, value);
}

// The -1 for an unusable table never reaches a getter, because ReadCell refuses that table first.
int ColumnOf(const C2DA* table, const CExoString& column) { return Usable(table) ? table->GetColumnIndex(column) : -1; }

const C2DA* TableOf(const TTwoDimArrays* cache, TwoDimArrayField table) { return cache ? cache->*table : nullptr; }

}  // namespace

bool ReadTableString(const C2DA* table, int row, int column, CExoString& value) {
    return ReadCell<CExoString>(table, row, column, value, &C2DA::GetString);
}
// Looks the column up by name on every call; a loop over rows can find the index once and use the
// overload above, as GetPortraitIndex does.
bool ReadTableString(const C2DA* table, int row, const CExoString& column, CExoString& value) {
    return ReadTableString(table, row, ColumnOf(table, column), value);
}
bool ReadTableInteger(const C2DA* table, int row, int column, int32_t& value) {
    return ReadCell<int32_t>(table, row, column, value, &C2DA::GetInteger);
}
bool ReadTableInteger(const C2DA* table, int row, const CExoString& column, int32_t& value) {
    return ReadTableInteger(table, row, ColumnOf(table, column), value);
}
bool ReadTableFloat(const C2DA* table, int row, int column, float& value) {
    return ReadCell<float>(table, row, column, value, &C2DA::GetFloat);
}
bool ReadTableFloat(const C2DA* table, int row, const CExoString& column, float& value) {
    return ReadTableFloat(table, row, ColumnOf(table, column), value);
}

// With a null cache, TableOf gives a null table, ColumnOf gives -1, and ReadCell resets the value
// and returns false.
bool ReadTableString(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                     CExoString& value) {
    return ReadTableString(TableOf(cache, table), row, column, value);
}
bool ReadTableInteger(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                      int32_t& value) {
    return ReadTableInteger(TableOf(cache, table), row, column, value);
}
bool ReadTableFloat(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                    float& value) {
    return ReadTableFloat(TableOf(cache, table), row, column, value);
}

// An unusable table counts as having no rows, so a loop bounded by this count does not run at all.
int TableRowCount(const C2DA* table) { return Usable(table) ? table->m_nNumRows : 0; }
int TableRowCount(const TTwoDimArrays* cache, TwoDimArrayField table) { return TableRowCount(TableOf(cache, table)); }
