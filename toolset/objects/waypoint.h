// The data of a waypoint: a marked point of an area with a facing, a link and
// an optional note on the player's map; shared by the waypoint blueprint and
// the placed waypoint.
#pragma once
#include <cstdint>

#include "exobase/exolocstring.h"
#include "objects/objectdata.h"

class CResGFF;
struct CResStruct;
class C2DA;
namespace plat::rtl {
class TStrings;
}

class TKRWaypoint : public TKRObject {
public:
    TKRWaypoint() = default;

    TKRWaypoint& Assign(const TKRWaypoint& source);
    bool Equals(const TKRWaypoint& other) const;
    // A missing "TemplateResRef" keeps the current one; a missing "MapNoteEnabled" reads 1.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;

    CExoString LinkedTo;
    CExoLocString MapNote;
    int32_t HasMapNote = 0;      // holds a byte
    int32_t MapNoteEnabled = 0;  // holds a byte
    uint8_t Appearance = 1;      // row of the "waypoint" table
};

// The model of a waypoint appearance: the "waypoint" table's "RESREF" of that row (the table
// loaded for the call), "gi_waypoint" when no such model exists.
CResRef WaypointModelName(uint8_t appearance);

// Empties the list, then adds the talk-table name of every "waypoint" row whose "STRREF" reads,
// with the row number (an integer, not a pointer) in the entry's object slot; the list must not
// own its objects.
void FillWaypointAppearances(plat::rtl::TStrings& list);
