// A placed store: the placed-object part and the store data with placed items on
// its pages, kept in the area's instance file with its comment in the comment
// file, shown by a marker.
#pragma once

#include "objects/placedbase.h"
#include "objects/store.h"

class TKRStoreInstance : public TKRBase, public TKRStore {
public:
    static constexpr intptr_t kUserTag = 12;
    static constexpr const char* kMarkerModel = "gi_waypoint";
    static constexpr const char* kMarkerEnvironmentMap = "Chrome1";

    // Placed-form pages at (-1, -1, -1) with the zero orientation, no scene object.
    explicit TKRStoreInstance(Scene* scene);
    // The same filled from a store blueprint; the marker is built on first use.
    TKRStoreInstance(Scene* scene, TKRTemplate* blueprint);
    // Placed there and, with a store blueprint, filled and shown at once.
    TKRStoreInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation, const Vector& position);
    ~TKRStoreInstance() override;

    TKRStoreInstance* AsStore() override { return this; }
    void RebuildModel() override;
    // The marker, or null when it cannot be loaded. No name is recorded.
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    // The blueprint's store data, with placed items made from each page's item resrefs.
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    void SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    void LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
};
