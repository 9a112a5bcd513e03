// The rule-table cache: the game-rule tables the creature and placeable code reads
// again and again, loaded once, with one saving-throw table per name the classes
// table gives. Reads go through the typed helpers below, which treat a missing or
// unloaded table like any failed read.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"

class C2DA;

class TTwoDimArrays {
public:
    TTwoDimArrays() = default;
    ~TTwoDimArrays();
    TTwoDimArrays(const TTwoDimArrays&) = delete;
    TTwoDimArrays& operator=(const TTwoDimArrays&) = delete;

    // Creates and loads the tables in their fixed order; false at the first table that
    // fails, with the earlier ones loaded and the later fields null.
    bool LoadAll();
    // The saving-throw table of that name (any case); null when not listed or not loaded.
    C2DA* Find(const CExoString& name) const;
    // Unloads every table that exists; the table objects stay.
    bool Clear();

    C2DA* AppearanceTable = nullptr;
    C2DA* RacialTypesTable = nullptr;
    C2DA* CAPartTable = nullptr;
    C2DA* GenderTable = nullptr;
    C2DA* SurfaceMatTable = nullptr;
    C2DA* StateScriptsTable = nullptr;
    C2DA* VisualEffectsTable = nullptr;
    C2DA* ClassesTable = nullptr;
    C2DA* CreatureSizeTable = nullptr;
    C2DA* CreatureSpeedTable = nullptr;
    C2DA* FeatTable = nullptr;
    C2DA* SpellsTable = nullptr;
    C2DA* MetaMagicTable = nullptr;
    std::vector<CExoString> SavingThrowNames;  // distinct, in order of first appearance
    std::vector<C2DA*> SavingThrowTables;      // owned; one per name, null until created
    C2DA* FractionalCRTable = nullptr;
    C2DA* SkillsTable = nullptr;
    C2DA* PlaceablesTable = nullptr;

private:
    // Creates the table into `field` and loads it.
    static bool LoadTable(C2DA*& field, const char* name);
    void LoadSavingThrowNames();
    void FreeAll();
};

// The program's cache, set by the main window when it is built (tests set it directly).
extern TTwoDimArrays* g_pTwoDimArrays;
// Skill ranks a creature keeps: the row count of "skills" once game resources are loaded.
extern int SkillCount;

using TwoDimArrayField = C2DA* TTwoDimArrays::*;

// Typed cell reads. A null cache, a null or unloaded table, an unknown column, a row out
// of range and an empty cell all give false, with the table's default value or "" / 0.
bool ReadTableString(const C2DA* table, int row, const CExoString& column, CExoString& value);
bool ReadTableString(const C2DA* table, int row, int column, CExoString& value);
bool ReadTableInteger(const C2DA* table, int row, const CExoString& column, int32_t& value);
bool ReadTableInteger(const C2DA* table, int row, int column, int32_t& value);
bool ReadTableFloat(const C2DA* table, int row, const CExoString& column, float& value);
bool ReadTableFloat(const C2DA* table, int row, int column, float& value);

// The same on a table of the cache.
bool ReadTableString(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                     CExoString& value);
bool ReadTableInteger(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                      int32_t& value);
bool ReadTableFloat(const TTwoDimArrays* cache, TwoDimArrayField table, int row, const CExoString& column,
                    float& value);

// Rows of a loaded table; 0 for a null or unloaded one.
int TableRowCount(const C2DA* table);
int TableRowCount(const TTwoDimArrays* cache, TwoDimArrayField table);
