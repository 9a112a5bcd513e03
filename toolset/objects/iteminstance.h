// A placed item: an item lying in an area or carried inside an inventory, made
// from an item blueprint, with the 3-D model built from its base item, parts and
// colours.
#pragma once
#include <cstdint>

#include "objects/placedbase.h"
#include "objects/item.h"

class CExoStringList;
class TKRTemplate;

class TKRItemInstance : public TKRBase, public TKRItem {
public:
    // An empty placed item at (-1, -1, -1) with the zero orientation, holding placed items.
    explicit TKRItemInstance(Scene* scene);
    // The same, filled from an item blueprint with its properties, cost and inventory.
    TKRItemInstance(Scene* scene, TKRTemplate* blueprint);
    // Placed at that position and orientation, filled, priced and shown.
    TKRItemInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation, const Vector& position);
    // A deep copy: the items inside are copied with their positions and no flags. The copy
    // has no scene object and a neutral visual transform.
    TKRItemInstance(const TKRItemInstance& other);
    ~TKRItemInstance();
    TKRItemInstance& operator=(const TKRItemInstance&) = delete;

    TKRItemInstance* AsItem() override { return this; }
    void RebuildModel() override;
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    void SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    void LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;

    // Appends copies of the blueprint's properties and prices the item.
    void CopyPropertiesFromBlueprint(TKRTemplate* blueprint);
    // The item's scene object; attached parts are models (mode 0) or objects of their own that
    // die with it (mode 1, for items a creature carries). Names are appended to the list.
    Gob* BuildModel(CExoStringList* modelNames, int attachMode);
    // Drops the scene object and forgets the scene, for an item going into an inventory.
    void LeaveScene();
};

// The rotation a base item's RotateOnGround gives a placed item lying on the ground.
Quaternion GroundRotation(int32_t baseItem);
// The heading of a placed item's orientation with its base item's ground rotation taken off, so
// that an item lying turned about X does not always read heading 0. An orientation that does not
// hold the ground rotation gives its own heading.
float GroundHeading(const Quaternion& orientation, int32_t baseItem);
