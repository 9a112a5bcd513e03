// The data of an encounter: the spawn rules, difficulty, faction, event scripts
// and the creature blueprints it may spawn; shared by the encounter blueprint
// and the placed encounter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "objects/objectdata.h"

class CResGFF;
struct CResStruct;

// One creature blueprint an encounter may spawn.
class TKREncounterCreature {
public:
    // Struct id of each "CreatureList" element.
    static constexpr uint32_t kStructId = 0;

    // An empty entry, to be filled by Assign.
    TKREncounterCreature() = default;
    // Made from the creature blueprint of that resref (either form), its challenge rating
    // recomputed first when asked. A missing blueprint gives an entry with Valid 0.
    TKREncounterCreature(const CResRef& resRef, bool recomputeChallengeRating);

    TKREncounterCreature& Assign(const TKREncounterCreature& source);
    // Every field but Tag; the resref ignores case.
    bool Equals(const TKREncounterCreature& other) const;

    int32_t Appearance = 0;  // appearance row of the creature
    float CR = 0.0f;         // challenge rating
    CResRef ResRef;          // creature blueprint
    CExoString Name;         // the blueprint's name in the editing language
    CExoString Tag;
    uint8_t SingleSpawn = 0;
    uint8_t Valid = 0;  // the blueprint was found when the entry was made
};

using TKREncounterCreatureList = std::vector<std::unique_ptr<TKREncounterCreature>>;

void DeleteEncounterCreatures(TKREncounterCreatureList& list);
// Replaces the destination's entries with copies of the source's, inserted in sorted order.
void AssignEncounterCreatureList(TKREncounterCreatureList& destination, const TKREncounterCreatureList& source);
// The place of the entry in a list sorted by CR, then name and then resref (both without
// regard to case); true when an equal entry is already there.
bool FindEncounterCreatureSlot(const TKREncounterCreature& entry, const TKREncounterCreatureList& list,
                               size_t& index);
// Moves the entry into the list at its sorted place and returns true; when an equal entry is
// present nothing is inserted, false is returned and `entry` still holds the caller's entry.
bool InsertEncounterCreatureSorted(std::unique_ptr<TKREncounterCreature>& entry, TKREncounterCreatureList& list);

class TKREncounter : public TKRObject {
public:
    TKREncounter();
    ~TKREncounter();

    // Every field to its default; the creature list emptied.
    void SetDefaults();
    // The copied creature list comes out sorted.
    TKREncounter& Assign(const TKREncounter& source);
    // Every stored field, the creature lists entry by entry, and the variables.
    bool Equals(const TKREncounter& other) const;
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    // Missing fields keep their current values.
    void ReadFields(CResGFF& gff, const CResStruct& structure);
    // Rebuilds the list in file order from the creature blueprints; entries whose blueprint is
    // missing keep the appearance and rating of the file. False when any was missing.
    bool ReadCreatureList(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;
    // Every entry, a missing blueprint's too, with the values it was read with: a save while a
    // blueprint is missing keeps the creature. Removing such entries is PurgeInvalidCreatures'.
    void WriteCreatureList(CResGFF& gff, const CResStruct& structure) const;
    // Deletes the entries whose blueprint was missing; returns how many.
    int PurgeInvalidCreatures();

    uint32_t Faction = 1;
    int32_t Active = 1;
    int32_t Reset = 0;
    int32_t ResetTime = 60;
    int32_t Difficulty = 0;  // "VALUE" of the "EncDifficulty" row DifficultyIndex when made
    int32_t DifficultyIndex = 1;
    int32_t MaxCreatures = 4;
    int32_t RecCreatures = 2;
    int32_t Respawns = 0;
    int32_t SpawnOption = 1;
    CResRef OnEntered;
    CResRef OnExhausted;
    CResRef OnExit;
    CResRef OnHeartbeat;
    CResRef OnUserDefined;
    TKREncounterCreatureList CreatureList;
    uint8_t AllCreaturesValid = 1;  // not stored: false when the last read met a missing blueprint
    // Not stored: true when the last read took a rating or appearance from a creature blueprint
    // that differs from the one the file held, so that writing the list back changes it.
    uint8_t CreaturesRefreshed = 0;
    int32_t PlayerOnly = 0;
};

// The "VALUE" of the "EncDifficulty" row, the table loaded for the call; 0 when unreadable.
int32_t DefaultEncounterDifficulty(int32_t row);
