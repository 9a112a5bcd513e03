// A placed waypoint: position, facing about the vertical and the model its
// appearance names.
#pragma once

#include "objects/placedbase.h"
#include "objects/waypoint.h"

class TKRWaypointTemplate;

// The user tag of a waypoint's scene object.
inline constexpr int kWaypointUserTag = 6;

class TKRWaypointInstance : public TKRBase, public TKRWaypoint {
public:
    // Position (0, 0, 0) and orientation (0, 0, 0, 0), no scene.
    TKRWaypointInstance();
    // As above in the scene, with a waypoint blueprint's data; no model is built.
    TKRWaypointInstance(Scene* scene, TKRTemplate* blueprint);
    // That placement, the blueprint's data or a new waypoint's, and the model built.
    TKRWaypointInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z, float positionX,
                        float positionY, float positionZ);
    ~TKRWaypointInstance() override;

    TKRWaypointInstance* AsWaypoint() override { return this; }
    void RebuildModel() override;
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    // The facing is stored as the unit vector "XOrientation", "YOrientation".
    void SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    void LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    virtual TKRWaypointTemplate* CastTemplate(TKRTemplate* blueprint);
};
