// A placed encounter: a polygon on the ground carrying the encounter's data and
// owning its spawn points, each a placed object with a marker of its own.
#pragma once
#include <memory>
#include <vector>

#include "objects/encounter.h"
#include "objects/polygon.h"

class TKREncounterInstance;
class TKREncounterTemplate;

// The user tag of a spawn point's marker.
inline constexpr int kSpawnPointUserTag = 7;

class TKREncounterSpawnPoint : public TKRBase {
public:
    // The marker is built but not put into the scene; showing the spawn point does that.
    TKREncounterSpawnPoint(TKREncounterInstance* owner, float positionX, float positionY, float positionZ, float w,
                           float x, float y, float z, Scene* scene);
    ~TKREncounterSpawnPoint() override;

    TKREncounterSpawnPoint* AsSpawnPoint() override { return this; }
    // A new marker; the bounds are not updated.
    void RebuildModel() override;
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate*) override {}
    virtual TKRTemplate* CastTemplate(TKRTemplate*) { return nullptr; }

    TKREncounterInstance* Owner;  // not owned
};

class TKREncounterInstance : public TKRPolygon, public TKREncounter {
public:
    static constexpr uint32_t kVertexStructId = 1;
    static constexpr uint32_t kSpawnPointStructId = 2;

    TKREncounterInstance();
    // In the scene; with an encounter blueprint its data is copied and the outline reset.
    TKREncounterInstance(Scene* scene, TKRTemplate* blueprint);
    TKREncounterInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z, float positionX,
                         float positionY, float positionZ);
    ~TKREncounterInstance() override;

    TKREncounterInstance* AsEncounter() override { return this; }
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    // Corners and spawn points read are appended after those already held.
    void SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    void LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    // Shows or hides the polygon; the spawn points are hidden either way.
    void SetVisible(bool visible) override;
    virtual TKREncounterTemplate* CastTemplate(TKRTemplate* blueprint);

    // The other's encounter data and geometry; spawn points are not copied.
    TKREncounterInstance& Assign(const TKREncounterInstance& other);
    // The other's encounter data, and its spawn points appended to these; no geometry.
    void AssignWithSpawnPoints(const TKREncounterInstance& other);
    // A new hidden spawn point in the encounter's scene, appended.
    TKREncounterSpawnPoint* AddSpawnPoint(float w, float x, float y, float z, float positionX, float positionY,
                                          float positionZ);
    void DeleteSpawnPoints();
    void SetSpawnPointsVisible(bool visible);

    std::vector<std::unique_ptr<TKREncounterSpawnPoint>> SpawnPoints;
};
