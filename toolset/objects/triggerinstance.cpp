/*
 * Joins a polygon outline with trigger data and moves both to and from an area's instance structs.
 * A new instance takes its data from a blueprint through StartFromTemplate or from another
 * instance through AssignFromInstance. LoadGIT and SaveGIT mirror one another: trigger fields,
 * position, orientation and points go in the git struct, and the comment goes in the optional gic
 * struct.
 */
#include "objects/triggerinstance.h"

#include "exobase/resgff.h"
#include "objects/triggertemplate.h"

TKRTriggerInstance::TKRTriggerInstance() = default;

// The blueprint is applied in this body because virtual calls made while the TKRPolygon
// constructor runs would not reach the overrides of this class.
TKRTriggerInstance::TKRTriggerInstance(Scene* scene, TKRTemplate* blueprint) : TKRPolygon(scene) {
    StartFromTemplate(blueprint);
}

TKRTriggerInstance::TKRTriggerInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z,
                                       float positionX, float positionY, float positionZ)
    : TKRPolygon(scene, w, x, y, z, positionX, positionY, positionZ) {
    StartFromTemplate(blueprint);
}

TKRTriggerInstance::TKRTriggerInstance(const TKRTriggerInstance* other) : TKRPolygon(other) {
    // Although the method is virtual, a call from a constructor runs this class's version, not one
    // from a derived class.
    if (other != nullptr) AssignFromInstance(*other);
    UpdateBoundingBox();
}

TKRTriggerInstance::~TKRTriggerInstance() = default;

// Null covers both no blueprint and one of another kind, since AsTrigger gives null unless the
// kind overrides it, so callers need just one test.
TKRTriggerTemplate* TKRTriggerInstance::CastTemplate(TKRTemplate* blueprint) {
    return blueprint != nullptr ? blueprint->AsTrigger() : nullptr;
}

void TKRTriggerInstance::AssignFromInstance(const TKRTriggerInstance& other) { TKRTrigger::Assign(other); }

void TKRTriggerInstance::CopyFromTemplate(TKRTemplate* blueprint) {
    if (TKRTriggerTemplate* trigger = CastTemplate(blueprint)) TKRTrigger::Assign(*trigger);
}

void TKRTriggerInstance::LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRTrigger::ReadGFF(*git, *gitStruct);
    bool found = false;
    Position.x = git->GetFloat(gitStruct, "XPosition", found);
    Position.y = git->GetFloat(gitStruct, "YPosition", found);
    Position.z = git->GetFloat(gitStruct, "ZPosition", found);
    Orientation.x = git->GetFloat(gitStruct, "XOrientation", found);
    Orientation.y = git->GetFloat(gitStruct, "YOrientation", found);
    Orientation.z = git->GetFloat(gitStruct, "ZOrientation", found);
    if (gic != nullptr && gicStruct != nullptr) {
        const CExoString comment = gic->GetString(gicStruct, "Comment", found);
        if (found) Comment = comment;
    }
    CResList geometry;
    // Without a point list the trigger keeps the fields, position and comment read above, and no
    // points are added.
    if (!git->GetList(&geometry, gitStruct, "Geometry")) return;
    const uint32_t count = git->GetListCount(&geometry);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that cannot be read is skipped without leaving a gap, so the points keep
        // their order but can be fewer than the count.
        if (!git->GetListElement(&element, &geometry, i)) continue;
        const float x = git->GetFloat(&element, "PointX", found);
        const float y = git->GetFloat(&element, "PointY", found);
        const float z = git->GetFloat(&element, "PointZ", found);
        Vertices.Add(new Vector{x, y, z});
    }
}

void TKRTriggerInstance::SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) {
    if (git == nullptr || gitStruct == nullptr) return;
    TKRTrigger::WriteGFF(*git, *gitStruct);
    git->SetFloat(gitStruct, Position.x, "XPosition");
    git->SetFloat(gitStruct, Position.y, "YPosition");
    git->SetFloat(gitStruct, Position.z, "ZPosition");
    git->SetFloat(gitStruct, Orientation.x, "XOrientation");
    git->SetFloat(gitStruct, Orientation.y, "YOrientation");
    git->SetFloat(gitStruct, Orientation.z, "ZOrientation");
    CResList geometry;
    // The list is added before any point is looked at, so a trigger without points stores an empty
    // list.
    if (git->AddList(&geometry, gitStruct, "Geometry")) {
        for (const Vector* point : Vertices) {
            CResStruct element;
            if (!git->AddListElement(&element, &geometry, kPointStructId)) continue;
            git->SetFloat(&element, point->x, "PointX");
            git->SetFloat(&element, point->y, "PointY");
            git->SetFloat(&element, point->z, "PointZ");
        }
    }
    if (gic != nullptr && gicStruct != nullptr) gic->SetString(gicStruct, Comment, "Comment");
}
