// A placed door: the placed-object part and the door data, kept in the area's
// instance file with its comment in the comment file, shown in the state its
// animation state names.
#pragma once

#include "objects/door.h"
#include "objects/placedbase.h"

class TKRDoorTemplate;

class TKRDoorInstance : public TKRBase, public TKRDoor {
public:
    static constexpr intptr_t kUserTag = 8;

    // Defaults, no scene, no scene object.
    TKRDoorInstance();
    // In the scene; with a door blueprint, its door data and a model built at once.
    TKRDoorInstance(Scene* scene, TKRTemplate* blueprint);
    TKRDoorInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation, const Vector& position);
    ~TKRDoorInstance() override;

    TKRDoorInstance* AsDoor() override { return this; }
    void RebuildModel() override;
    // Null for an empty model name or a model that cannot be loaded; the name is added to the
    // list either way once there is one.
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    void SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    void LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    // The blueprint as a door blueprint, or null.
    virtual TKRDoorTemplate* CastTemplate(TKRTemplate* blueprint);

    // Whether the door data equals that of its blueprint (UTD, else BTD), or of a default door
    // when none loads.
    bool EqualsBlueprint();
};

// Plays on the door's scene object the animation of its state ("opened1", "opened2", else
// "closed"), looks up the visible model again and, for a door without one, plays "trans".
void PlayDoorState(CVeyObject* object, TKRDoor& door);
