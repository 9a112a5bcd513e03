// A placed trigger: a polygon on the ground carrying the trigger's data. It has
// no model; the area view draws its outline.
#pragma once

#include "objects/polygon.h"
#include "objects/trigger.h"

class TKRTriggerTemplate;

class TKRTriggerInstance : public TKRPolygon, public TKRTrigger {
public:
    // Struct id of each "Geometry" element.
    static constexpr uint32_t kPointStructId = 3;

    TKRTriggerInstance();
    // In the scene; with a trigger blueprint its data is copied and the outline reset.
    TKRTriggerInstance(Scene* scene, TKRTemplate* blueprint);
    TKRTriggerInstance(Scene* scene, TKRTemplate* blueprint, float w, float x, float y, float z, float positionX,
                       float positionY, float positionZ);
    // A working copy: the other's polygon and trigger data (or defaults without one).
    explicit TKRTriggerInstance(const TKRTriggerInstance* other);
    ~TKRTriggerInstance() override;

    TKRTriggerInstance* AsTrigger() override { return this; }
    // Blueprints of other kinds leave the data unchanged.
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    // Orientation x, y and z are stored; w is not, and reading leaves it as it was.
    // Points read are appended after those already held.
    void SaveGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    void LoadGIT(CResGFF* git, CResStruct* gitStruct, CResStruct* gicStruct, CResGFF* gic) override;
    virtual TKRTriggerTemplate* CastTemplate(TKRTemplate* blueprint);
    virtual void AssignFromInstance(const TKRTriggerInstance& other);
};
