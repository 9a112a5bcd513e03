// The marker that shows the module's start location in an area view. It has
// no data of its own and no blueprint, and is never written to an instance file.
#pragma once

#include "objects/placedbase.h"

// The user tag of the marker's engine object.
inline constexpr int kStartMarkerUserTag = 14;
// The marker's model.
inline constexpr const char* kStartMarkerModel = "sol_start";

class TKRStartPositionInstance : public TKRBase {
public:
    // Stores position (-1, -1, -1) and orientation (0, 0, 0, 0); the marker
    // object keeps the engine's initial placement.
    explicit TKRStartPositionInstance(Scene* scene);
    // With a scene the marker object is placed there too.
    TKRStartPositionInstance(Scene* scene, float w, float x, float y, float z, float positionX, float positionY,
                             float positionZ);
    ~TKRStartPositionInstance() override;

    void RebuildModel() override {}
    // A new marker object, neither placed nor in a scene.
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate*) override {}
    virtual TKRTemplate* CastTemplate() { return nullptr; }

    // Puts the marker object into the marker's scene; the constructors never do.
    void AddToScene();
    // The marker object and the stored placement move together.
    void SetPosition(float x, float y, float z);
    void SetOrientation(float w, float x, float y, float z);
    // The marker object's placement; the stored one when the marker model is missing.
    Vector GetPosition();
    Quaternion GetOrientation();
};
