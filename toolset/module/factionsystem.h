// The module's factions with their parents, global flags and reputations, the five
// default factions, and the faction file "Repute" (GFF "FAC ", type 2038).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FactionReputation {
    int32_t TargetId;
    int32_t Value;
};

struct Faction {
    int32_t Id = 0;
    int32_t ParentId = -1;  // -1: none
    std::string Name;
    bool Global = true;
    std::vector<FactionReputation> Reputations;  // one per target, in creation order

    // The value toward `target`, -1 when there is no entry.
    int32_t GetReputation(int32_t target) const;
    // A missing entry is created with 100 first.
    void SetReputation(int32_t target, int32_t value);
    void RemoveReputation(int32_t target);
    int IndexOfReputation(int32_t target) const;
};

class FactionSystem {
public:
    inline static constexpr uint16_t kFactionFileType = 2038;
    inline static constexpr const char* kFactionFileName = "Repute";

    FactionSystem();
    ~FactionSystem();
    FactionSystem(const FactionSystem&) = delete;
    FactionSystem& operator=(const FactionSystem&) = delete;

    void LoadDefaults();
    // Overlays the module's faction file on the factions held; false when it is missing.
    bool Load();
    // Compacts, then writes "WORKTEMP:Repute.fac" and rescans the work directory.
    bool Save();

    int IndexOf(int32_t id) const;
    bool Exists(int32_t id) const { return IndexOf(id) >= 0; }
    void GetFactionIds(std::vector<int32_t>* ids) const;
    std::string GetFactionName(int32_t id) const;
    void SetFactionName(int32_t id, const std::string& name);
    int32_t FindFactionByName(const std::string& name) const;
    int32_t GetParentId(int32_t id) const;
    bool GetGlobal(int32_t id) const;
    void SetGlobal(int32_t id, bool global);
    // -1 for an unknown faction or a missing entry (created with 100 when `add`).
    int32_t GetReputation(int32_t target, int32_t holder, bool add);
    bool SetReputation(int32_t target, int32_t holder, int32_t value);
    // The new faction regards every faction as its parent does, and is regarded so.
    int32_t AddFaction(int32_t id, const std::string& name, int32_t parent);
    void RemoveFaction(int32_t id);
    int32_t GetFirstFreeId() const;
    int32_t GetNextUsedId(int32_t from) const;
    // Renumbers the ids to 0..n-1 in list order, moving reputations and parent ids along.
    void Compact();

    int Count() const { return static_cast<int>(factions_.size()); }
    Faction* GetFaction(int index) const;

private:
    Faction* Find(int32_t id) const;
    std::vector<std::unique_ptr<Faction>> factions_;
};
