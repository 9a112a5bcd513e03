/*
 * Holds the factions of a module with their parents and their reputations toward each other, and
 * moves them between memory and a GFF file. A reputation is stored with the faction that holds the
 * opinion and is keyed by the target's ID. The constructor loads five defaults, and Load then adds
 * to whatever is present. In the file a faction's list position is its ID, so removing and saving
 * both close gaps in the numbering through Compact.
 */
#include "module/factionsystem.h"

#include <cstring>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "services/tlkstrings.h"

namespace {

// GetNextUsedId passes over IDs from here up, so Compact does not move them either.
constexpr int32_t kUsedIdLimit = 1000000;

struct DefaultFaction {
    uint32_t nameStrRef;
    const char* column;  // null: no reputations
};

// The position is the faction ID and also the row of that faction as a target in the "repute"
// table. The loops in LoadDefaults run to 5 and must change with this list.
constexpr DefaultFaction kDefaultFactions[] = {
    {67140, nullptr}, {67141, "HOSTILE"}, {2291, "COMMONER"}, {25217, "MERCHANT"}, {67144, "DEFENDER"},
};

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

}  // namespace

// Returns -1 when there is no entry; callers test for a negative value to tell that apart from a
// reputation of 0.
int32_t Faction::GetReputation(int32_t target) const {
    const int index = IndexOfReputation(target);
    return index < 0 ? -1 : Reputations[static_cast<size_t>(index)].Value;
}

void Faction::SetReputation(int32_t target, int32_t value) {
    int index = IndexOfReputation(target);
    if (index < 0) {
        // The 100 is only a placeholder, replaced by the assignment below.
        Reputations.push_back({target, 100});
        index = static_cast<int>(Reputations.size()) - 1;
    }
    Reputations[static_cast<size_t>(index)].Value = value;
}

void Faction::RemoveReputation(int32_t target) {
    const int index = IndexOfReputation(target);
    if (index >= 0) Reputations.erase(Reputations.begin() + index);
}

// SetReputation adds an entry only when this finds none, which keeps one entry for each target. An
// index is good only until an entry is removed.
int Faction::IndexOfReputation(int32_t target) const {
    for (size_t i = 0; i < Reputations.size(); ++i)
        if (Reputations[i].TargetId == target) return static_cast<int>(i);
    return -1;
}

FactionSystem::FactionSystem() { LoadDefaults(); }

FactionSystem::~FactionSystem() = default;

void FactionSystem::LoadDefaults() {
    factions_.clear();
    for (int32_t id = 0; id < 5; ++id) {
        auto faction = std::make_unique<Faction>();
        faction->Id = id;
        faction->Name = TextOf(GetTlkString(kDefaultFactions[id].nameStrRef));
        factions_.push_back(std::move(faction));
    }
    C2DA table(CResRef("repute"));
    table.Load();
    // Starts at 1 because faction 0 has no column; its null pointer must not reach CExoString.
    // Faction 0 therefore begins without reputations.
    for (int32_t id = 1; id < 5; ++id) {
        const CExoString column(kDefaultFactions[id].column);
        for (int32_t target = 0; target < 5; ++target) {
            // An empty cell reads 0; a missing row or column the table's default as a number.
            int32_t value = 0;
            table.GetInteger(target, column, value);
            // The column belongs to the faction that holds the opinion, the row to its target.
            factions_[static_cast<size_t>(id)]->SetReputation(target, value);
        }
    }
}

// Does not clear first. An ID that is already there, such as a default, keeps its name and parent,
// and only its global flag and reputations are taken from the file.
bool FactionSystem::Load() {
    CResGFF gff(kFactionFileType, "FAC ", CResRef(kFactionFileName));
    if (!gff.IsLoaded()) return false;
    // The size is tested before the compare, so fewer than four bytes are never read as a
    // signature.
    if (gff.GetSize() < 4 || std::memcmp(gff.CRes::GetData(), "FAC ", 4) != 0) return false;
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    // One flag, overwritten by the reads of the fields that must be there; a list goes on
    // only while it is set.
    bool ok = true;
    CResList list;
    if (gff.GetList(&list, &top, "FactionList")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count && ok; ++i) {
            CResStruct element;
            if (!gff.GetListElement(&element, &list, i)) continue;
            const CExoString name = gff.GetString(&element, "FactionName", ok);
            const uint32_t parent = gff.GetDword(&element, "FactionParentID", ok);
            // The global flag has a result variable of its own, so a file without that field does
            // not stop the load.
            bool globalFound = false;
            const uint16_t global = gff.GetWord(&element, "FactionGlobal", globalFound);
            const int32_t id = static_cast<int32_t>(i);
            // Gives a new faction reputations copied from its parent; the list read afterwards
            // overwrites them where it has a value.
            AddFaction(id, TextOf(name), static_cast<int32_t>(parent));
            SetGlobal(id, global != 0);
        }
    }
    // A file may lack the faction list, but not the reputation list.
    if (!ok || !gff.GetList(&list, &top, "RepList")) return false;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count && ok; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        const uint32_t target = gff.GetDword(&element, "FactionID1", ok);
        const uint32_t holder = gff.GetDword(&element, "FactionID2", ok);
        const uint32_t value = gff.GetDword(&element, "FactionRep", ok);
        // The result is ignored, so a pair that names an unknown faction is dropped without
        // failing the load.
        SetReputation(static_cast<int32_t>(target), static_cast<int32_t>(holder), static_cast<int32_t>(value));
    }
    return ok;
}

bool FactionSystem::Save() {
    // Must come first: the loops below write vector positions as IDs, and Load numbers factions by
    // list position. A gap left in the IDs would attach reputations to the wrong faction.
    Compact();
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateFile(&top, "FAC ", "V3.2")) return false;
    CResList list;
    CResStruct element;
    gff.AddList(&list, &top, "FactionList");
    for (const auto& faction : factions_) {
        gff.AddListElement(&element, &list, static_cast<uint32_t>(faction->Id));
        gff.SetDword(&element, static_cast<uint32_t>(faction->ParentId), "FactionParentID");
        gff.SetString(&element, CExoString(faction->Name.c_str()), "FactionName");
        gff.SetWord(&element, faction->Global ? 1 : 0, "FactionGlobal");
    }
    gff.AddList(&list, &top, "RepList");
    uint32_t running = 0;
    const int32_t n = Count();
    // Goes by target, then by holder. Pairs without an entry are left out, so elements are
    // numbered by their own counter: the fresh defaults give 5 targets times 4 holders, 20
    // elements, as faction 0 holds none.
    for (int32_t target = 0; target < n; ++target) {
        for (int32_t holder = 0; holder < n; ++holder) {
            const Faction& faction = *factions_[static_cast<size_t>(holder)];
            const int index = faction.IndexOfReputation(target);
            if (index < 0) continue;
            gff.AddListElement(&element, &list, running++);
            gff.SetDword(&element, static_cast<uint32_t>(target), "FactionID1");
            gff.SetDword(&element, static_cast<uint32_t>(holder), "FactionID2");
            gff.SetDword(&element, static_cast<uint32_t>(faction.Reputations[static_cast<size_t>(index)].Value),
                         "FactionRep");
        }
    }
    CExoString name;
    name.Format("WORKTEMP:%s", kFactionFileName);
    const bool written = gff.WriteFile(name, kFactionFileType);
    // Runs whether or not the write succeeded, so that the resource manager looks at the folder
    // again.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return written;
}

// The vector holds pointers, so the returned faction stays in place while others are added. It
// becomes invalid when the faction is removed or the defaults are reloaded.
Faction* FactionSystem::Find(int32_t id) const {
    const int index = IndexOf(id);
    return index < 0 ? nullptr : factions_[static_cast<size_t>(index)].get();
}

// Takes a position in the list, not an ID.
Faction* FactionSystem::GetFaction(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return factions_[static_cast<size_t>(index)].get();
}

int FactionSystem::IndexOf(int32_t id) const {
    for (size_t i = 0; i < factions_.size(); ++i)
        if (factions_[i]->Id == id) return static_cast<int>(i);
    return -1;
}

void FactionSystem::GetFactionIds(std::vector<int32_t>* ids) const {
    if (!ids) return;
    // Appends to the list; IDs the caller already had in it stay.
    for (const auto& faction : factions_) ids->push_back(faction->Id);
}

std::string FactionSystem::GetFactionName(int32_t id) const {
    const Faction* faction = Find(id);
    return faction ? faction->Name : std::string();
}

void FactionSystem::SetFactionName(int32_t id, const std::string& name) {
    if (Faction* faction = Find(id)) faction->Name = name;
}

// Compares the exact text, case included. The first match wins when names repeat, and -1 means
// none.
int32_t FactionSystem::FindFactionByName(const std::string& name) const {
    for (const auto& faction : factions_)
        if (faction->Name == name) return faction->Id;
    return -1;
}

int32_t FactionSystem::GetParentId(int32_t id) const {
    const Faction* faction = Find(id);
    return faction ? faction->ParentId : -1;
}

bool FactionSystem::GetGlobal(int32_t id) const {
    const Faction* faction = Find(id);
    return faction && faction->Global;
}

void FactionSystem::SetGlobal(int32_t id, bool global) {
    if (Faction* faction = Find(id)) faction->Global = global;
}

// How holder regards target. Returns -1 when either faction is unknown. With add set, a missing
// entry is created at 100, so a read can change the holder.
int32_t FactionSystem::GetReputation(int32_t target, int32_t holder, bool add) {
    Faction* holding = Find(holder);
    if (!holding || !Exists(target)) return -1;
    const int index = holding->IndexOfReputation(target);
    if (index >= 0) return holding->Reputations[static_cast<size_t>(index)].Value;
    if (!add) return -1;
    holding->SetReputation(target, 100);
    return 100;
}

bool FactionSystem::SetReputation(int32_t target, int32_t holder, int32_t value) {
    Faction* holding = Find(holder);
    // Refusing unknown targets keeps entries from naming factions that do not exist.
    if (!holding || !Exists(target)) return false;
    holding->SetReputation(target, value);
    return true;
}

int32_t FactionSystem::AddFaction(int32_t id, const std::string& name, int32_t parent) {
    // An ID in use is returned as it is, and the given name and parent are ignored. A negative ID
    // asks for the first free one.
    if (Exists(id)) return id;
    if (id < 0) id = GetFirstFreeId();
    auto added = std::make_unique<Faction>();
    added->Id = id;
    added->ParentId = parent;
    added->Name = name;
    Faction* fresh = added.get();
    factions_.push_back(std::move(added));
    // The new faction takes over the parent's relations both ways: others regard it as they regard
    // the parent, and it regards them as the parent does. It is already in the list, so it also
    // meets itself: if the parent regards itself at 90, the new faction ends up regarding itself
    // at 90. An unknown parent yields -1 and copies nothing.
    for (size_t i = 0; i < factions_.size(); ++i) {
        Faction* other = factions_[i].get();
        const int32_t toward = GetReputation(parent, other->Id, true);
        if (toward >= 0) other->SetReputation(id, toward);
        const int32_t from = GetReputation(other->Id, parent, true);
        if (from >= 0) fresh->SetReputation(other->Id, from);
    }
    return id;
}

void FactionSystem::RemoveFaction(int32_t id) {
    const int index = IndexOf(id);
    if (index < 0) return;
    // Read before the erase below destroys the faction.
    const int32_t removedParent = factions_[static_cast<size_t>(index)]->ParentId;
    for (const auto& faction : factions_) faction->RemoveReputation(id);
    factions_.erase(factions_.begin() + index);
    // Children of the removed faction take its parent, so no parent id names a faction that is gone.
    for (const auto& faction : factions_)
        if (faction->ParentId == id) faction->ParentId = removedParent == id ? -1 : removedParent;
    // Later IDs may move down: with 0 to 6 present, removing 5 turns 6 into 5. IDs and positions
    // kept by a caller have to be looked up again.
    Compact();
}

int32_t FactionSystem::GetFirstFreeId() const {
    int32_t id = 0;
    while (Exists(id)) ++id;
    return id;
}

// Finds the smallest ID at or above from, wherever it stands in the list, or -1 when there is none
// below the limit.
int32_t FactionSystem::GetNextUsedId(int32_t from) const {
    int32_t best = -1;
    for (const auto& faction : factions_)
        if (faction->Id >= from && faction->Id < kUsedIdLimit && (best < 0 || faction->Id < best)) best = faction->Id;
    return best;
}

// Fills each gap with the next higher ID: 0, 1, 2, 5, 7 becomes 0, 1, 2, 3, 4, with 5 moving to 3
// and then 7 to 4. Only IDs change; the order of the list stays.
void FactionSystem::Compact() {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Exists(i)) continue;
        const int32_t moved = GetNextUsedId(i + 1);
        if (moved < 0) continue;
        // References move together with the ID; otherwise reputations and parents would still name
        // the old number. The target number is free, so no two factions are merged.
        for (const auto& faction : factions_) {
            const int index = faction->IndexOfReputation(moved);
            if (index >= 0) faction->Reputations[static_cast<size_t>(index)].TargetId = i;
            if (faction->ParentId == moved) faction->ParentId = i;
        }
        // Changed last; Find still needs the old ID, and GetNextUsedId has just shown that it
        // exists.
        Find(moved)->Id = i;
    }
}
