/*
 * Builds placed encounters and their spawn points, copies them, and carries them to and from an
 * area's GFF structs. An encounter joins two bases, TKRPolygon for place and outline and
 * TKREncounter for the encounter data, and owns its spawn points, each of which holds a plain
 * pointer back to it. LoadGIT and SaveGIT mirror each other label by label, with a spawn point's
 * facing kept as radians on disk and as a quaternion in memory. Spawn point visibility is handled
 * apart from the polygon's, so the order of the two visibility calls matters.
 */
#include "objects/encounterinstance.h"

#include "exobase/resgff.h"
#include "objects/encountertemplate.h"
#include "veymath/angles.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

TKREncounterSpawnPoint::TKREncounterSpawnPoint(TKREncounterInstance* owner, float positionX, float positionY,
                                               float positionZ, float w, float x, float y, float z, Scene* scene)
    : Owner(owner) {
    // Position and Orientation have to be set before RebuildModel, because CreateModel copies both
    // onto the marker. The bounds come last, since RebuildModel does not refresh them.
    Position = Vector{positionX, positionY, positionZ};
    Orientation = Quaternion{w, x, y, z};
    OwnerScene = scene;
    RebuildModel();
    UpdateBoundingBox();
}

TKREncounterSpawnPoint::~TKREncounterSpawnPoint() = default;

void TKREncounterSpawnPoint::RebuildModel() {
    // If CreateModel fails, SceneObject becomes null rather than keeping the address of the
    // deleted marker. During construction these virtual calls reach this class's versions, not
    // those of a class derived from it.
    delete SceneObject;
    SceneObject = CreateModel(ModelNames.get(), ExtraNames.get());
}

// Both name lists are ignored, so every spawn point gets the same kind of marker whatever the
// lists hold.
CVeyObject* TKREncounterSpawnPoint::CreateModel(CExoStringList*, CExoStringList*) {
    Gob* marker = VeyObjectCreate("SpawnPoint", "", nullptr);
    if (marker == nullptr) return nullptr;
    marker->SetPosition(Position);
    marker->SetOrientation(Orientation);
    marker->SetUserTag(kSpawnPointUserTag);
    // The marker leads back to its spawn point through this raw pointer, so the spawn point has to
    // stay at one address while the marker is in use. Holding spawn points by unique_ptr gives
    // that even when the vector grows.
    marker->SetUserData(this);
    marker->SetEnvironmentTexture("Chrome1");
    return marker;
}

TKREncounterInstance::TKREncounterInstance() = default;

TKREncounterInstance::TKREncounterInstance(Scene* scene, TKRTemplate* blueprint) : TKRPolygon(scene) {
    // Called from this body because virtual calls made inside the TKRPolygon constructor would not
    // yet reach this class's overrides.
    StartFromTemplate(blueprint);
}

// The rotation comes first here and the position last, while the spawn point constructor takes the
// position first. All seven are floats, so a swapped call compiles without complaint.
TKREncounterInstance::TKREncounterInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z,
                                           float positionX, float positionY, float positionZ)
    : TKRPolygon(scene, w, x, y, z, positionX, positionY, positionZ) {
    StartFromTemplate(blueprint);
}

// Spawn points go first, while the encounter their Owner pointers name is still whole.
TKREncounterInstance::~TKREncounterInstance() { DeleteSpawnPoints(); }

TKREncounterTemplate* TKREncounterInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint != nullptr ? blueprint->AsEncounter() : nullptr;
}

void TKREncounterInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    // Only the TKREncounter part is taken over; position, corners and spawn points stay. A
    // blueprint that does not cast to an encounter changes nothing.
    if (TKREncounterTemplate* encounter = CastTemplate(blueprint)) TKREncounter::Assign(*encounter);
}

TKREncounterInstance& TKREncounterInstance::Assign(const TKREncounterInstance& other) {
    if (&other == this) return *this;
    // The qualifier is required: a plain Assign(other) would pick this class's own overload and
    // call itself without end.
    TKREncounter::Assign(other);
    AssignGeometry(other);
    return *this;
}

void TKREncounterInstance::AssignWithSpawnPoints(const TKREncounterInstance& other) {
    // More than a shortcut: with itself as the source, the loop would append to the very vector it
    // is walking, and a reallocation would invalidate the iteration.
    if (&other == this) return;
    TKREncounter::Assign(other);
    for (const auto& point : other.SpawnPoints) {
        const Quaternion& q = point->Orientation;
        // Each point is built anew rather than copied, so its Owner and scene are this encounter's
        // and it starts hidden. With 2 points here and 3 in the other, 5 result, the copies last.
        AddSpawnPoint(q.w, q.x, q.y, q.z, point->Position.x, point->Position.y, point->Position.z);
    }
}

TKREncounterSpawnPoint* TKREncounterInstance::AddSpawnPoint(float w, float x, float y, float z, float positionX,
                                                            float positionY, float positionZ) {
    // The arguments change order on the way: rotation first in this method, position first in the
    // constructor.
    auto point =
        std::make_unique<TKREncounterSpawnPoint>(this, positionX, positionY, positionZ, w, x, y, z, OwnerScene);
    point->SetVisible(false);
    SpawnPoints.push_back(std::move(point));
    // The returned pointer survives later additions, because growing the vector moves the
    // unique_ptrs and not the objects. It ends when the point is removed or DeleteSpawnPoints
    // runs.
    return SpawnPoints.back().get();
}

void TKREncounterInstance::DeleteSpawnPoints() { SpawnPoints.clear(); }

void TKREncounterInstance::SetSpawnPointsVisible(bool visible) {
    for (const auto& point : SpawnPoints) point->SetVisible(visible);
}

void TKREncounterInstance::SetVisible(bool visible) {
    TKRPolygon::SetVisible(visible);
    // Showing the polygon hides the points too. To have both visible, call SetVisible(true) first
    // and SetSpawnPointsVisible(true) after it; the other order leaves the points hidden.
    SetSpawnPointsVisible(false);
}

void TKREncounterInstance::LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKREncounter::ReadGFF(*git, *gitStruct);
    // The getters require this flag, but it is tested only for the comment; a missing number
    // simply takes whatever the getter returns.
    bool found = false;
    Position.x = git->GetFloat(gitStruct, "XPosition", found);
    Position.y = git->GetFloat(gitStruct, "YPosition", found);
    Position.z = git->GetFloat(gitStruct, "ZPosition", found);
    CResList list;
    if (git->GetList(&list, gitStruct, "Geometry")) {
        const uint32_t count = git->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            // An unreadable entry is skipped, and the following corners close up in their stored
            // order.
            if (!git->GetListElement(&element, &list, i)) continue;
            const float x = git->GetFloat(&element, "X", found);
            const float y = git->GetFloat(&element, "Y", found);
            const float z = git->GetFloat(&element, "Z", found);
            Vertices.Add(new Vector{x, y, z});
        }
    }
    if (git->GetList(&list, gitStruct, "SpawnPointList")) {
        const uint32_t count = git->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!git->GetListElement(&element, &list, i)) continue;
            const float x = git->GetFloat(&element, "X", found);
            const float y = git->GetFloat(&element, "Y", found);
            const float z = git->GetFloat(&element, "Z", found);
            const float heading = git->GetFloat(&element, "Orientation", found);
            // The file holds radians and the conversion takes degrees: a stored 1.5708 becomes
            // about 90. The other two angles are 0, so a loaded point has a heading and no tilt.
            const Quaternion q = EulerDegreesToQuaternion(heading * kRadiansToDegrees, 0.0f, 0.0f);
            // Built directly, not through AddSpawnPoint, with the position first. No
            // SetVisible(false) is needed, as a new marker is not in the scene until its point is
            // shown.
            SpawnPoints.push_back(std::make_unique<TKREncounterSpawnPoint>(this, x, y, z, q.w, q.x, q.y, q.z,
                                                                           OwnerScene));
        }
    }
    if (gic != nullptr && gicStruct != nullptr) {
        const CExoString comment = gic->GetString(gicStruct, "Comment", found);
        // A comment file without the field leaves the present Comment alone instead of blanking
        // it.
        if (found) Comment = comment;
    }
}

void TKREncounterInstance::SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKREncounter::WriteGFF(*git, *gitStruct);
    git->SetFloat(gitStruct, Position.x, "XPosition");
    git->SetFloat(gitStruct, Position.y, "YPosition");
    git->SetFloat(gitStruct, Position.z, "ZPosition");
    CResList geometry;
    // The list is added even when there are no corners, so an empty outline is written as an empty
    // list.
    if (git->AddList(&geometry, gitStruct, "Geometry")) {
        for (const Vector* point : Vertices) {
            CResStruct element;
            if (!git->AddListElement(&element, &geometry, kVertexStructId)) continue;
            git->SetFloat(&element, point->x, "X");
            git->SetFloat(&element, point->y, "Y");
            git->SetFloat(&element, point->z, "Z");
        }
    }
    CResList spawnPoints;
    if (git->AddList(&spawnPoints, gitStruct, "SpawnPointList")) {
        for (const auto& point : SpawnPoints) {
            CResStruct element;
            if (!git->AddListElement(&element, &spawnPoints, kSpawnPointStructId)) continue;
            git->SetFloat(&element, point->Position.x, "X");
            git->SetFloat(&element, point->Position.y, "Y");
            git->SetFloat(&element, point->Position.z, "Z");
            // Only the yaw is stored, back in radians: a point facing 180 degrees is written as
            // about 3.1416. Tilt held in the quaternion is not part of the file.
            git->SetFloat(&element, QuaternionYawDegrees(point->Orientation) * kDegreesToRadians, "Orientation");
        }
    }
    // The comment goes to the comment document alone, so without one it is not written here.
    if (gic != nullptr && gicStruct != nullptr) gic->SetString(gicStruct, Comment, "Comment");
}
