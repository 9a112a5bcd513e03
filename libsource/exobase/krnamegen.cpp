/*
 * Makes a random name by drawing text from a letter table and drawing again while the "NameFilter"
 * table lists the result. The table chosen for a race and kind stays demanded between calls, so
 * repeated requests for the same pair skip the table lookup, including its random choice between
 * two variants. A different pair releases the old table before the new one is bound.
 */
#include "exobase/krnamegen.h"

#include <iterator>

#include "exobase/c2da.h"
#include "plat/sys/random.h"

namespace {

// Indexed by race, 0 to 6; used only when "racialtypes" names no table.
const char* const kRaceTableNames[] = {"dwarf", "elf", "gnome", "halfling", "halfelf", "halforc", "human"};
const char* const kKindSuffixes[] = {"m", "f", "l"};

// True when the name matches a non-empty "Name" cell of "NameFilter", ignoring ASCII case.
// A table that does not load filters nothing.
bool IsFilteredName(const CExoString& name) {
    C2DA filter(CResRef("NameFilter"));
    if (!filter.Load()) return false;
    bool filtered = false;
    const int column = filter.GetColumnIndex(CExoString("Name"));
    // A negative column, meaning no "Name" column, ends the loop at once, so such a table filters
    // nothing.
    for (int row = 0; column >= 0 && row < filter.m_nNumRows && !filtered; ++row) {
        CExoString cell;
        if (filter.GetString(row, column, cell) && !cell.IsEmpty() && cell.CompareNoCase(name)) filtered = true;
    }
    filter.Unload();
    return filtered;
}

}  // namespace

CKRNameGen::CKRNameGen() = default;

CKRNameGen::~CKRNameGen() { ReleaseTable(); }

bool CKRNameGen::LoadTable(const CResRef& name) {
    SetResRef(name);
    CResLTR* table = GetRes();
    if (table == nullptr || table->Demand() == nullptr) return false;
    // Set only after a successful demand, so ReleaseTable gives back exactly what was taken. An
    // earlier demand is not released here; the caller does that first.
    m_bLoaded = 1;
    return true;
}

void CKRNameGen::ReleaseTable() {
    if (m_bLoaded == 0) return;
    if (m_pRes != nullptr) m_pRes->Release();
    m_bLoaded = 0;
}

CExoString CKRNameGen::TableName(int race, int kind) {
    CExoString a;
    CExoString b;
    if (race == kRaceFamiliar) {
        a = "familiar";
    } else if (race == kRaceAnimal) {
        a = "animal";
    } else {
        C2DA races(CResRef("racialtypes"));
        if (races.Load()) {
            races.GetString(race, CExoString("NameGenTableA"), a);
            races.GetString(race, CExoString("NameGenTableB"), b);
            races.Unload();
        }
    }
    // With only B filled it becomes A, so the coin toss below is drawn only when both are present.
    if (!b.IsEmpty() && a.IsEmpty()) {
        a = b;
        b = CExoString();
    }
    if (!b.IsEmpty() && (plat::sys::CrtRand() & 1) == 0) a = b;  // odd keeps A, even takes B
    if (a.IsEmpty()) {
        if (race < 0 || race >= static_cast<int>(std::size(kRaceTableNames))) return CExoString();
        a = kRaceTableNames[race];
    }
    // The kind suffix completes the name: race 1 with kind 2 and no table cells gives "elf" + "l"
    // = "elfl".
    if (race != kRaceAnimal && race != kRaceFamiliar) {
        if (kind < 0 || kind >= static_cast<int>(std::size(kKindSuffixes))) return CExoString();
        a = a + CExoString(kKindSuffixes[kind]);
    }
    return a;
}

CExoString CKRNameGen::GetRandomName(int race, int kind) {
    // m_bLoaded has to be part of the test: the initial race 6 and kind 0 would otherwise match a
    // first request with no table held.
    const bool sameTable = m_bLoaded != 0 && m_nRace == race && m_nKind == kind;
    if (!sameTable) {
        ReleaseTable();
        const CExoString name = TableName(race, kind);
        if (name.IsEmpty() || !LoadTable(CResRef(name))) return CExoString();
        m_nRace = static_cast<int16_t>(race);
        m_nKind = static_cast<uint8_t>(kind);
    }
    // Malformed tables or a filter that rejects every name must not hang the editor: the
    // request gives up after a fixed number of attempts.
    int attemptsLeft = exobase_media::kNameAttempts;
    // Nothing in this loop lowers attemptsLeft directly, so the bound depends on
    // GenerateLetterName counting it down.
    while (attemptsLeft > 0) {
        const std::string text =
            exobase_media::GenerateLetterName(m_pRes->m_cTables, attemptsLeft, &plat::sys::CrtRand);
        if (text.empty()) break;
        const CExoString name(text.c_str());
        if (!IsFilteredName(name)) return name;
    }
    return CExoString();
}
