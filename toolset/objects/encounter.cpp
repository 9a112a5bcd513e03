/*
 * Keeps an encounter's spawn rules and its list of creature entries, and moves both to and from
 * GFF structures. Reading makes each entry afresh from its creature blueprint, falls back on the
 * file's values when that is missing, and records the outcome in AllCreaturesValid and
 * CreaturesRefreshed. The list has two possible orders: reading keeps the file's order, while
 * Assign sorts and drops duplicates. Since Equals compares position by position, a copy of an
 * unsorted encounter can differ from its source.
 */
#include "objects/encounter.h"

#include "exobase/c2da.h"
#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/creaturetemplate.h"
#include "plat/sys/codepage.h"

namespace {

// <0, 0, >0: CR ascending, then name and resref text, both compared as ASCII without case.
int CompareEntries(const TKREncounterCreature& a, const TKREncounterCreature& b) {
    // Rating outweighs name: CR 1 "wolf" comes before CR 3 "bat", which comes before CR 3 "wolf".
    // Appearance, Tag and SingleSpawn play no part, so entries that differ only in those count as
    // the same one.
    if (a.CR < b.CR) return -1;
    if (a.CR > b.CR) return 1;
    const int byName = plat::sys::CompareText(a.Name.Text(), b.Name.Text());
    if (byName != 0) return byName;
    return plat::sys::CompareText(CExoString(a.ResRef).Text(), CExoString(b.ResRef).Text());
}

}  // namespace

TKREncounterCreature::TKREncounterCreature(const CResRef& resRef, bool recomputeChallengeRating) : ResRef(resRef) {
    auto blueprint = std::make_unique<TKRCreatureTemplate>();
    // The entry then keeps its resref, with Valid 0, CR 0 and empty texts; ReadCreatureList fills
    // in the rest from the file.
    if (!blueprint->Load(CExoString(resRef).Text(), -1)) return;
    // Must run before ChallengeRating is copied below, or the entry would get the rating stored in
    // the blueprint.
    if (recomputeChallengeRating) blueprint->ComputeChallengeRating(nullptr, nullptr, nullptr);
    Name = blueprint->DisplayName;
    Tag = blueprint->Tag;
    Appearance = blueprint->Appearance;
    CR = blueprint->ChallengeRating;
    SingleSpawn = 0;
    Valid = 1;
}

TKREncounterCreature& TKREncounterCreature::Assign(const TKREncounterCreature& source) {
    Appearance = source.Appearance;
    CR = source.CR;
    ResRef = source.ResRef;
    Name = source.Name;
    Tag = source.Tag;
    SingleSpawn = source.SingleSpawn;
    Valid = source.Valid;
    return *this;
}

// CR is compared exactly, with no tolerance.
bool TKREncounterCreature::Equals(const TKREncounterCreature& other) const {
    return Appearance == other.Appearance && CR == other.CR && ResRef == other.ResRef && Name == other.Name &&
           SingleSpawn == other.SingleSpawn && Valid == other.Valid;
}

void DeleteEncounterCreatures(TKREncounterCreatureList& list) { list.clear(); }

void AssignEncounterCreatureList(TKREncounterCreatureList& destination, const TKREncounterCreatureList& source) {
    // Needed because emptying the destination would otherwise destroy the source as well.
    if (&destination == &source) return;
    DeleteEncounterCreatures(destination);
    for (const auto& entry : source) {
        // Empty slots are not carried over, so the copy can be shorter than the source even
        // without duplicates.
        if (!entry) continue;
        auto copy = std::make_unique<TKREncounterCreature>();
        copy->Assign(*entry);
        // An entry equal to one already copied is dropped with its copy.
        InsertEncounterCreatureSorted(copy, destination);
    }
}

bool FindEncounterCreatureSlot(const TKREncounterCreature& entry, const TKREncounterCreatureList& list,
                               size_t& index) {
    // Walks the list up to the first entry that sorts after the new one. With ratings 1, 3, 3, 8
    // and a new 5, the first three compare lower and the 8 stops the walk, giving index 3. This
    // relies on a sorted list; in one kept in file order the walk may stop before it reaches an
    // equal entry.
    for (size_t i = 0; i < list.size(); ++i) {
        // An empty slot has nothing to compare, but it still counts as a position.
        if (!list[i]) continue;
        const int order = CompareEntries(entry, *list[i]);
        if (order == 0) {
            index = i;
            return true;
        }
        if (order < 0) {
            index = i;
            return false;
        }
    }
    // Nothing sorts after the entry, or the list is empty, so it belongs at the end.
    index = list.size();
    return false;
}

bool InsertEncounterCreatureSorted(std::unique_ptr<TKREncounterCreature>& entry, TKREncounterCreatureList& list) {
    if (!entry) return false;
    size_t index = 0;
    if (FindEncounterCreatureSlot(*entry, list, index)) return false;
    // The move leaves the caller's pointer null, so after a true result the entry may be reached
    // only through the list.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    return true;
}

int32_t DefaultEncounterDifficulty(int32_t row) {
    C2DA table(CResRef("EncDifficulty"));
    int32_t value = 0;
    // The table is queried only once it has loaded. The literal 0 makes the result independent of
    // what a failed read leaves in `value`.
    if (!table.Load() || !table.GetInteger(row, CExoString("VALUE"), value)) return 0;
    return value;
}

TKREncounter::TKREncounter() { SetDefaults(); }

TKREncounter::~TKREncounter() { DeleteEncounterCreatures(CreatureList); }

// Touches only the fields this class declares; Tag, LocName, TemplateResRef and VarTable keep what
// they hold.
void TKREncounter::SetDefaults() {
    Faction = 1;
    Active = 1;
    Reset = 0;
    ResetTime = 60;
    DifficultyIndex = 1;
    // DifficultyIndex has to be set first, as it is the row looked up. This loads the table each
    // time an encounter is made.
    Difficulty = DefaultEncounterDifficulty(DifficultyIndex);
    MaxCreatures = 4;
    RecCreatures = 2;
    Respawns = 0;
    SpawnOption = 1;
    OnEntered = OnExhausted = OnExit = OnHeartbeat = OnUserDefined = CResRef();
    DeleteEncounterCreatures(CreatureList);
    AllCreaturesValid = 1;
    CreaturesRefreshed = 0;
    PlayerOnly = 0;
}

TKREncounter& TKREncounter::Assign(const TKREncounter& source) {
    if (&source == this) return *this;
    TKRObject::Assign(source);
    Active = source.Active;
    AllCreaturesValid = source.AllCreaturesValid;
    CreaturesRefreshed = source.CreaturesRefreshed;
    PlayerOnly = source.PlayerOnly;
    Reset = source.Reset;
    Difficulty = source.Difficulty;
    DifficultyIndex = source.DifficultyIndex;
    Faction = source.Faction;
    MaxCreatures = source.MaxCreatures;
    RecCreatures = source.RecCreatures;
    ResetTime = source.ResetTime;
    Respawns = source.Respawns;
    SpawnOption = source.SpawnOption;
    OnEntered = source.OnEntered;
    OnExhausted = source.OnExhausted;
    OnExit = source.OnExit;
    OnHeartbeat = source.OnHeartbeat;
    OnUserDefined = source.OnUserDefined;
    // Goes through the sorted insert, so the copy may differ from the source in order and length.
    AssignEncounterCreatureList(CreatureList, source.CreatureList);
    // Copies into this object's own table, so both encounters must already have one.
    VarTable->Assign(*source.VarTable);
    return *this;
}

// AllCreaturesValid and CreaturesRefreshed are left out, since they describe the last read and not
// the encounter itself.
bool TKREncounter::Equals(const TKREncounter& other) const {
    if (!TKRObject::Equals(other)) return false;
    if (Faction != other.Faction || Active != other.Active || Reset != other.Reset || ResetTime != other.ResetTime ||
        Difficulty != other.Difficulty || DifficultyIndex != other.DifficultyIndex ||
        MaxCreatures != other.MaxCreatures || RecCreatures != other.RecCreatures || Respawns != other.Respawns ||
        SpawnOption != other.SpawnOption || OnEntered != other.OnEntered || OnExhausted != other.OnExhausted ||
        OnExit != other.OnExit || OnHeartbeat != other.OnHeartbeat || OnUserDefined != other.OnUserDefined ||
        PlayerOnly != other.PlayerOnly)
        return false;
    // Equal sizes also make every index below valid in the other list.
    if (CreatureList.size() != other.CreatureList.size()) return false;
    for (size_t i = 0; i < CreatureList.size(); ++i) {
        const TKREncounterCreature* a = CreatureList[i].get();
        const TKREncounterCreature* b = other.CreatureList[i].get();
        // If either slot is empty, the pair matches only when both are; Equals is called only with
        // two real entries.
        if (a == nullptr || b == nullptr ? a != b : !a->Equals(*b)) return false;
    }
    return VarTable->Equals(*other.VarTable);
}

void TKREncounter::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    ReadFields(gff, structure);
    // The fields and the list are read independently; only the list decides this flag.
    AllCreaturesValid = ReadCreatureList(gff, structure) ? 1 : 0;
}

void TKREncounter::ReadFields(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&structure, "TemplateResRef", found, TemplateResRef);
    Tag = gff.GetString(&structure, "Tag", found, Tag);
    const CExoLocString name = gff.GetLocString(&structure, "LocalizedName", found);
    // The call above is given no current value to fall back on, so the present name is replaced
    // only when the field exists.
    if (found) LocName = name;
    Active = gff.GetByte(&structure, "Active", found, static_cast<uint8_t>(Active));
    Difficulty = gff.GetInt(&structure, "Difficulty", found, Difficulty);
    DifficultyIndex = gff.GetInt(&structure, "DifficultyIndex", found, DifficultyIndex);
    Faction = gff.GetDword(&structure, "Faction", found, Faction);
    MaxCreatures = gff.GetInt(&structure, "MaxCreatures", found, MaxCreatures);
    PlayerOnly = gff.GetByte(&structure, "PlayerOnly", found, static_cast<uint8_t>(PlayerOnly));
    RecCreatures = gff.GetInt(&structure, "RecCreatures", found, RecCreatures);
    Reset = gff.GetByte(&structure, "Reset", found, static_cast<uint8_t>(Reset));
    ResetTime = gff.GetInt(&structure, "ResetTime", found, ResetTime);
    Respawns = gff.GetInt(&structure, "Respawns", found, Respawns);
    SpawnOption = gff.GetInt(&structure, "SpawnOption", found, SpawnOption);
    OnEntered = gff.GetResRef(&structure, "OnEntered", found, OnEntered);
    OnExit = gff.GetResRef(&structure, "OnExit", found, OnExit);
    OnExhausted = gff.GetResRef(&structure, "OnExhausted", found, OnExhausted);
    OnHeartbeat = gff.GetResRef(&structure, "OnHeartbeat", found, OnHeartbeat);
    OnUserDefined = gff.GetResRef(&structure, "OnUserDefined", found, OnUserDefined);
    VarTable->ReadGFF(&gff, &structure);
}

bool TKREncounter::ReadCreatureList(CResGFF& gff, const CResStruct& structure) {
    // Reset before the list is looked up, so a structure without one leaves no entries or flag
    // from an earlier read.
    CreaturesRefreshed = 0;
    DeleteEncounterCreatures(CreatureList);
    CResList list;
    // An absent list counts as valid, because no blueprint is missing from it.
    if (!gff.GetList(&list, &structure, "CreatureList")) return true;
    bool allValid = true;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that cannot be opened is passed over without making the result false.
        if (!gff.GetListElement(&element, &list, i)) continue;
        bool found = false;
        const CResRef resRef = gff.GetResRef(&element, "ResRef", found);
        // Loads the creature blueprint and recomputes its rating for each element, so an entry
        // reflects the blueprint as it is now.
        auto entry = std::make_unique<TKREncounterCreature>(resRef, true);
        entry->SingleSpawn = gff.GetByte(&element, "SingleSpawn", found, 0) != 0 ? 1 : 0;
        // The file's appearance and rating are the only ones available here, and WriteCreatureList
        // will write them back. A missing CR field reads as 1.
        if (entry->Valid == 0) {
            allValid = false;
            entry->Appearance = gff.GetInt(&element, "Appearance", found, 0);
            entry->CR = gff.GetFloat(&element, "CR", found, 1.0f);
            entry->Name = CExoString();
            entry->Tag = CExoString();
        } else if (entry->Appearance != gff.GetInt(&element, "Appearance", found, 0) ||
                   entry->CR != gff.GetFloat(&element, "CR", found, 1.0f)) {
            // If the file holds CR 4 and the blueprint now gives 5, the entry keeps 5 and the flag
            // is set. One such entry is enough, as nothing in the loop clears it.
            CreaturesRefreshed = 1;
        }
        // Appended rather than inserted in sorted order, which keeps the file's order and any
        // duplicates.
        CreatureList.push_back(std::move(entry));
    }
    return allValid;
}

void TKREncounter::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    gff.SetString(&structure, Tag, "Tag");
    gff.SetLocString(&structure, LocName, "LocalizedName");
    gff.SetResRef(&structure, TemplateResRef, "TemplateResRef");
    gff.SetByte(&structure, static_cast<uint8_t>(Active), "Active");
    gff.SetInt(&structure, Difficulty, "Difficulty");
    gff.SetInt(&structure, DifficultyIndex, "DifficultyIndex");
    gff.SetDword(&structure, Faction, "Faction");
    gff.SetInt(&structure, MaxCreatures, "MaxCreatures");
    gff.SetByte(&structure, static_cast<uint8_t>(PlayerOnly), "PlayerOnly");
    gff.SetInt(&structure, RecCreatures, "RecCreatures");
    gff.SetByte(&structure, static_cast<uint8_t>(Reset), "Reset");
    gff.SetInt(&structure, ResetTime, "ResetTime");
    gff.SetInt(&structure, Respawns, "Respawns");
    gff.SetInt(&structure, SpawnOption, "SpawnOption");
    gff.SetResRef(&structure, OnEntered, "OnEntered");
    gff.SetResRef(&structure, OnExit, "OnExit");
    gff.SetResRef(&structure, OnExhausted, "OnExhausted");
    gff.SetResRef(&structure, OnHeartbeat, "OnHeartbeat");
    gff.SetResRef(&structure, OnUserDefined, "OnUserDefined");
    VarTable->WriteGFF(&gff, &structure);
    WriteCreatureList(gff, structure);
}

void TKREncounter::WriteCreatureList(CResGFF& gff, const CResStruct& structure) const {
    CResList list;
    // The list is added even when there are no entries, so an empty one is written as such.
    if (!gff.AddList(&list, &structure, "CreatureList")) return;
    for (const auto& entry : CreatureList) {
        if (!entry) continue;
        CResStruct element;
        if (!gff.AddListElement(&element, &list, TKREncounterCreature::kStructId)) continue;
        // Name and Tag are not written; on reading they come from the creature blueprint again.
        gff.SetInt(&element, entry->Appearance, "Appearance");
        gff.SetFloat(&element, entry->CR, "CR");
        gff.SetResRef(&element, entry->ResRef, "ResRef");
        gff.SetByte(&element, entry->SingleSpawn, "SingleSpawn");
    }
}

int TKREncounter::PurgeInvalidCreatures() {
    const size_t before = CreatureList.size();
    // Empty slots go too and are counted in the result. The remaining entries keep their order,
    // and AllCreaturesValid keeps its value until it is next assigned.
    std::erase_if(CreatureList, [](const auto& entry) { return !entry || entry->Valid == 0; });
    // With five entries of which two are invalid, this gives 5 - 3 = 2.
    return static_cast<int>(before - CreatureList.size());
}
