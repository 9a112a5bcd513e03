// A placed placeable: the placed-object part and the placeable data with its
// inventory of placed items, kept in the area's instance file with its comment
// in the comment file, shown with its model in the state its animation state names.
#pragma once

#include "objects/placeable.h"
#include "objects/placedbase.h"

class TKRPlaceableTemplate;

class TKRPlaceableInstance : public TKRBase, public TKRPlaceable {
public:
    static constexpr intptr_t kUserTag = 9;

    // Defaults, the inventory in placed form, no scene, no scene object.
    TKRPlaceableInstance();
    // In the scene; with a placeable blueprint, its data, placed items made from its item
    // resrefs, its random list, and a model built at once.
    TKRPlaceableInstance(Scene* scene, TKRTemplate* blueprint);
    // The same at that position. The orientation is not used: it stays the identity.
    TKRPlaceableInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                         const Vector& position);
    ~TKRPlaceableInstance() override;

    TKRPlaceableInstance* AsPlaceable() override { return this; }
    void RebuildModel() override;
    // Null for an appearance without a model or a model that cannot be loaded. No name is
    // recorded.
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    // The blueprint's data without its inventory.
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    void SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    void LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    // The blueprint as a placeable blueprint, or null.
    virtual TKRPlaceableTemplate* CastTemplate(TKRTemplate* blueprint);
};

// Plays the animation a placeable's state names on its scene object; a destroyed placeable
// shows the end of "off" under "dead".
void PlayPlaceableState(CVeyObject* object, uint8_t animationState);
// The environment map a placeables row's reflection gives: "default" (exactly) means "chrome1".
CExoString PlaceableEnvironmentMap(const CExoString& reflection);
