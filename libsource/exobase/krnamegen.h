#pragma once

// CKRNameGen: random character names from the letter tables of a race and name kind. The
// race's tables are named in "racialtypes"; names listed in "NameFilter" are made again.

#include <cstdint>

#include "exobase/exostring.h"
#include "exobase/reshelper.h"
#include "exobase/resltr.h"

class CKRNameGen : public CResHelper<CResLTR, 2036> {
public:
    static constexpr int16_t kRaceAnimal = -1;
    static constexpr int16_t kRaceFamiliar = -2;

    CKRNameGen();
    ~CKRNameGen() override;

    // race: a row of "racialtypes", -1 animal, -2 familiar; kind: 0 masculine first name,
    // 1 feminine first name, 2 last name (ignored for animals and familiars). The empty
    // string for an unknown race or kind, a table that does not load, or when no name
    // could be made.
    CExoString GetRandomName(int race, int kind);

    // Binds the holder to (name, 2036) and demands the table.
    bool LoadTable(const CResRef& name);
    void ReleaseTable();

    int32_t m_bLoaded = 0;  // the generator holds a demand on its table
    int16_t m_nRace = 6;
    uint8_t m_nKind = 0;

private:
    // The letter-table name of a race and kind, or "" when there is none.
    static CExoString TableName(int race, int kind);
};
