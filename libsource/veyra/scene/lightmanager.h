#pragma once

// The light manager of a scene: knows every light part of the scene's
// objects, ranks the lights near the view, and loads at most seven of them
// into render lights 1 to 7 with fades; render light 0 is the head light.

#include "veylist/list.h"
#include "veymath/vector.h"

struct PartLight;

class LightManager {
public:
    static constexpr int kMaxPassLights = 7;
    static constexpr int kMaxShadowLights = 1;

    LightManager() = default;
    virtual ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    virtual void Update(const Vector* viewPoint);
    virtual void SetupLights();
    virtual void SetupDynamicLights();
    virtual void AddLight(PartLight* light);
    virtual void RemoveLight(PartLight* light, int full);
    virtual void AddVisibleLight(PartLight* light);
    virtual void ClearVisibleLights();
    virtual void UpdateLightPositions();
    virtual void DisableShadowLights();
    virtual void EnableShadowLights();
    virtual void CollectNearbyLights(const Vector* viewPoint, float range);
    virtual void Reserved1() {}
    virtual void BuildCandidates();
    virtual void BuildShadowList();
    virtual void BuildDynamicShadowList();
    virtual void Reserved2() {}
    virtual void SelectPassLights(List<PartLight*>* selected, List<PartLight*>* previous,
                                  List<PartLight*>* candidates, int pass);
    virtual void SetupHeadLight();

    // Mode 0 or 1: the shadow lights of the frame; 2: the sun-like caster.
    List<PartLight*>* SelectShadowLights(int mode);
    Vector GetLightingAt(float x, float y, float z, List<PartLight*>* skip);
    int SetupLightsNear(float x, float y, float z, float extraRange, int dynamicOnly);
    List<PartLight*>* GetFlareLights();

    int passFlag = 0;
    List<PartLight*> allLights;
    List<PartLight*> objectLights;
    List<PartLight*> staticLights;
    List<PartLight*> visibleLights;
    List<PartLight*> candidates;
    List<PartLight*> shadowLights;
    List<PartLight*> dynamicShadowLights;
    List<PartLight*> selectedLights;
    List<PartLight*> selectedDynamicLights;
    List<PartLight*> previousCandidates;
    List<PartLight*> previousDynamicCandidates;
    List<PartLight*> result;
    PartLight* shadowLight = nullptr;
    List<PartLight*> previousShadowSelections[2];
};

// Stores the head light's diffuse and ambient colours.
void VeySetHeadLightColors(float diffuseR, float diffuseG, float diffuseB, float ambientR, float ambientG,
                           float ambientB);
