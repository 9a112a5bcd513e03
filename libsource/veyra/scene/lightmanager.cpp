// The light manager: ranking, pass selection with fades, render-light
// loading, shadow-light selection and the head light.

#include "veyra/scene/lightmanager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/enginetext.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// veyLightfv parameters.
constexpr int kLightAmbient = 0;
constexpr int kLightDiffuse = 1;
constexpr int kLightPosition = 2;
constexpr int kLightQuadraticAttenuation = 3;

// The values of VeyGetDefaultLightState.
constexpr int kHeadLightOff = 0;
constexpr int kHeadLightOn = 1;

// Lower bound of the weight change per setup in SelectPassLights; with very short frames a full
// fade takes about 50 setups.
constexpr float kMinimumFadeStep = 0.02f;
constexpr float kShadowFadeSeconds = 0.3f;
constexpr float kBlackLightDistance = 100000.0f;
// Dynamic lights this large are left out of dynamicShadowLights and may instead be picked by mode
// 2 of SelectShadowLights.
constexpr float kLargeLightRadius = 1000.0f;
constexpr int kSunPriorityLimit = 6;

// Shared by all light managers: SetupHeadLight loads these colours and GetLightingAt adds them to
// its sum.
float g_headDiffuse[3] = {0.8f, 0.8f, 0.8f};
float g_headAmbient[3] = {0.2f, 0.2f, 0.2f};

MdlNodeLight* LightNode(const PartLight* light) { return MdlNode::AsLight(light->node); }

bool IsBlack(const PartLight* light) {
    return light->color.x == 0.0f && light->color.y == 0.0f && light->color.z == 0.0f;
}

bool IsFocusLight(const PartLight* light) {
    return PreferredLightObject != nullptr && light->owner == PreferredLightObject;
}

int NodePriority(const PartLight* light) {
    const MdlNodeLight* node = LightNode(light);
    return node != nullptr ? node->lightPriority : 0;
}

// A part priority of 0 means unset and falls back to the model node's priority, or to 0 without a
// light node.
int EffectivePriority(const PartLight* light) {
    return light->priority != 0 ? light->priority : NodePriority(light);
}

bool IsFadingLight(const PartLight* light) {
    const MdlNodeLight* node = LightNode(light);
    return node != nullptr && node->fadingLight != 0;
}

bool CountsForDynamicObjects(const PartLight* light) { return light->isDynamic != 0 || light->affectDynamic != 0; }

// The light order: focus-object lights first, black lights last, then lower
// priority, dynamic before static, nearer, and lower address.
bool LightBefore(const PartLight* a, const PartLight* b) {
    const bool focusA = IsFocusLight(a), focusB = IsFocusLight(b);
    if (focusA != focusB) return focusA;
    const bool blackA = IsBlack(a), blackB = IsBlack(b);
    if (blackA != blackB) return blackB;
    const int priorityA = EffectivePriority(a), priorityB = EffectivePriority(b);
    if (priorityA != priorityB) return priorityA < priorityB;
    if (a->isDynamic != b->isDynamic) return a->isDynamic > b->isDynamic;
    if (a->distance != b->distance) return a->distance < b->distance;
    // std::less orders unrelated pointers consistently, which a plain < does not promise. The
    // tie-break keeps equal lights in the same order from frame to frame, so they do not swap
    // places at the selection limit.
    return std::less<const PartLight*>()(a, b);
}

void SortLights(List<PartLight*>& lights) { std::sort(lights.begin(), lights.end(), LightBefore); }

// Each pass fades its own weight, so a light can be fully lit in one pass while it is still
// entering the other. The reference lets callers change the weight in place.
float& PassWeight(PartLight* light, int pass) { return pass == 0 ? light->weight : light->dynamicWeight; }

float Distance3(const Vector& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Loads one light into a render light with its colour scaled by factor.
void LoadRenderLight(int renderLight, const PartLight* light, float factor) {
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float colour[4] = {light->color.x * factor, light->color.y * factor, light->color.z * factor, 1.0f};
    const float position[4] = {light->worldPosition.x, light->worldPosition.y, light->worldPosition.z, 1.0f};
    // The floor keeps the division below finite for a zero radius.
    const float radius = std::max(light->radius, 0.1f);
    // Radius 3 gives 0.5. At a distance equal to the radius the quadratic term is 4.5 whatever the
    // radius is.
    const float attenuation = 9.0f / (2.0f * radius * radius);
    veyEnableLight(renderLight);
    // Both colours are set in either case, because the render light still holds whatever the
    // previous light left in it.
    if (light->ambientOnly != 0) {
        veyLightfv(renderLight, kLightAmbient, colour);
        veyLightfv(renderLight, kLightDiffuse, kBlack);
    } else {
        veyLightfv(renderLight, kLightAmbient, kBlack);
        veyLightfv(renderLight, kLightDiffuse, colour);
    }
    veyLightfv(renderLight, kLightPosition, position);
    veyLightfv(renderLight, kLightQuadraticAttenuation, &attenuation);
}

// Counts up to and including render light 7 and leaves 0 to the head light; a first of 8 does
// nothing.
void DisableRenderLightsFrom(int first) {
    for (int i = first; i <= LightManager::kMaxPassLights; ++i) veyDisableLight(i);
}

char* SetHeadLightProperties(char* arguments) {
    static char usage[] = "Usage: setheadlightproperties <diffuse rgb> <ambient rgb>";
    static char success[] = "Success";
    float v[6];
    const char* text = arguments != nullptr ? arguments : "";
    // All six numbers must parse before anything is stored, so a bad command leaves the colours as
    // they were.
    for (float& value : v)
        if (!VeyScanFloat(text, value)) return usage;
    VeySetHeadLightColors(v[0], v[1], v[2], v[3], v[4], v[5]);
    return success;
}

ConsoleFunc g_setHeadLightProperties("setheadlightproperties", &SetHeadLightProperties);

}  // namespace

LightManager::~LightManager() = default;

void LightManager::AddLight(PartLight* light) {
    // Null and repeated lights are ignored, so one RemoveLight undoes however many adds.
    if (light == nullptr || allLights.IndexOf(light) >= 0) return;
    Quaternion orientation;
    // The position is filled in at once, so the light can be used before the next
    // UpdateLightPositions.
    light->GetWorldTransform(&light->worldPosition, &orientation);
    allLights.Add(light);
    if (light->isDynamic == 0) staticLights.Add(light);
    if (light->owner != nullptr && CountsForDynamicObjects(light)) objectLights.Add(light);
}

// The per-frame lists drop the light as well, so that nothing reads a light
// part that is gone before the next frame rebuilds them; the selections drop
// it unread at the next setup.
void LightManager::RemoveLight(PartLight* light, int full) {
    if (light == nullptr) return;
    allLights.Remove(light);
    staticLights.Remove(light);
    objectLights.Remove(light);
    visibleLights.Remove(light);
    candidates.Remove(light);
    dynamicShadowLights.Remove(light);
    result.Remove(light);
    // A full removal also clears the histories and the shadow picks. selectedLights and
    // selectedDynamicLights are left alone: SelectPassLights finds the light missing from
    // allLights and drops it by address.
    if (full == 0) return;
    previousCandidates.Remove(light);
    previousDynamicCandidates.Remove(light);
    previousShadowSelections[0].Remove(light);
    previousShadowSelections[1].Remove(light);
    shadowLights.Remove(light);
    if (shadowLight == light) shadowLight = nullptr;
}

void LightManager::AddVisibleLight(PartLight* light) {
    if (light != nullptr && visibleLights.IndexOf(light) < 0) visibleLights.Add(light);
}

void LightManager::ClearVisibleLights() { visibleLights.count = 0; }

void LightManager::UpdateLightPositions() {
    for (PartLight* light : allLights) {
        Quaternion orientation;
        light->GetWorldTransform(&light->worldPosition, &orientation);
    }
}

void LightManager::CollectNearbyLights(const Vector* viewPoint, float range) {
    if (viewPoint == nullptr) return;
    for (PartLight* light : allLights) {
        if (!CountsForDynamicObjects(light)) continue;
        // Tests a square in x and y and ignores height. A light of radius 5 that is 12 away on one
        // axis counts as 7 away there, so it is inside a range of 10. Finds are added to
        // visibleLights, which is not cleared here.
        if (std::fabs(light->worldPosition.x - viewPoint->x) - light->radius < range &&
            std::fabs(light->worldPosition.y - viewPoint->y) - light->radius < range)
            AddVisibleLight(light);
    }
}

void LightManager::Update(const Vector* viewPoint) {
    Reserved2();
    // Distances must be set before the lists are built, since the sort compares them, and the
    // shadow list must be built before the dynamic one, which filters it.
    const Vector view = viewPoint != nullptr ? *viewPoint : Vector{};
    for (PartLight* light : visibleLights) {
        if (IsBlack(light)) {
            light->distance = kBlackLightDistance;
            continue;
        }
        // The ranking distance is horizontal; height plays no part in it.
        const float dx = light->worldPosition.x - view.x, dy = light->worldPosition.y - view.y;
        light->distance = std::sqrt(dx * dx + dy * dy);
    }
    BuildCandidates();
    BuildShadowList();
    BuildDynamicShadowList();
}

void LightManager::BuildCandidates() {
    candidates.count = 0;
    // Lights that cannot add anything are kept out, so they never take one of the few render
    // lights.
    for (PartLight* light : visibleLights)
        if (light->radius != 0.0f && !IsBlack(light)) candidates.Add(light);
    SortLights(candidates);
}

void LightManager::BuildShadowList() {
    shadowLights.count = 0;
    for (PartLight* light : visibleLights)
        if (light->shadow != 0 && light->ambientOnly == 0) shadowLights.Add(light);
    SortLights(shadowLights);
}

void LightManager::BuildDynamicShadowList() {
    dynamicShadowLights.count = 0;
    for (PartLight* light : shadowLights)
        if (light->isDynamic != 0 && light->radius < kLargeLightRadius) dynamicShadowLights.Add(light);
    SortLights(dynamicShadowLights);
}

void LightManager::SelectPassLights(List<PartLight*>* selected, List<PartLight*>* previous,
                                    List<PartLight*>* passCandidates, int pass) {
    // Works in four steps: fade the lights already selected, free places for those that must enter
    // at once, fill up from the ranking, then sort and load. The selection and the weights carry
    // over between calls, which is what makes the fades run across frames.
    List<PartLight*>& chosen = *selected;
    List<PartLight*>& ranked = *passCandidates;
    const float step = std::max(VeyFrameTime, kMinimumFadeStep);
    int limit = kMaxPassLights;
    if (PreferredLightObject != nullptr) {
        // The ranking puts the focus object's lights first, so counting the leading run finds all
        // of them. If it has none among the candidates the limit is 0 and the whole selection
        // fades out.
        int focusLights = 0;
        while (focusLights < ranked.count && IsFocusLight(ranked[focusLights])) ++focusLights;
        limit = std::min(limit, focusLights);
    }

    // Fade what is selected: up while among the first limit candidates, down
    // otherwise; a light no longer registered leaves without being read.
    for (int i = chosen.count - 1; i >= 0; --i) {
        PartLight* light = chosen[i];
        if (allLights.IndexOf(light) < 0) {
            chosen.RemoveAt(i);
            continue;
        }
        float& weight = PassWeight(light, pass);
        const int index = ranked.IndexOf(light);
        if (index >= 0 && index < limit)
            weight = std::min(weight + step, 1.0f);
        else
            weight -= step;
        if (weight < 0.0f) {
            weight = 0.0f;
            chosen.RemoveAt(i);
        }
    }

    // Make room for the non-fading lights that should enter at once. With
    // more selected than the limit allows there are no free places, and
    // nothing is dropped while nothing waits to enter: those lights fade out.
    const int head = std::min(limit, ranked.count);
    // Fading lights are not counted; they can wait for a place, as they enter at weight 0 anyway.
    int entering = 0;
    for (int i = 0; i < head; ++i)
        if (chosen.IndexOf(ranked[i]) < 0 && !IsFadingLight(ranked[i])) ++entering;
    // With limit 7, seven selected and one light entering there are 0 free places, so one light is
    // dropped; then 1 place covers 1 entry and the loop ends.
    while (entering > std::max(limit - chosen.count, 0)) {
        int drop = -1;
        for (int i = chosen.count - 1; i >= 0 && drop < 0; --i) {
            const int index = ranked.IndexOf(chosen[i]);
            if ((index < 0 ? limit + 1 : index) > limit) drop = i;
        }
        // Without this exit the loop would never end when no selected light may be dropped.
        if (drop < 0) break;
        chosen.RemoveAt(drop);
    }

    // Fill from the head of the candidates.
    for (int i = 0; i < head && chosen.count < limit; ++i) {
        PartLight* light = ranked[i];
        float& weight = PassWeight(light, pass);
        if (chosen.IndexOf(light) < 0) {
            chosen.Add(light);
            // A fading light starts from 0 and gets its first step just below; the others appear
            // at full weight.
            weight = IsFadingLight(light) ? 0.0f : 1.0f;
        }
        weight = std::min(weight + step, 1.0f);
    }

    SortLights(chosen);
    // Render light i + 1 belongs to entry i of the sorted selection. DisableShadowLights and
    // EnableShadowLights rely on that pairing, so the selection must not be reordered after
    // loading. The count stays within seven because lights are added only below the limit.
    for (int i = 0; i < chosen.count; ++i) {
        PartLight* light = chosen[i];
        LoadRenderLight(i + 1, light, PassWeight(light, pass) * light->multiplier);
    }
    DisableRenderLightsFrom(chosen.count + 1);
    *previous = ranked;
}

void LightManager::SetupLights() {
    // Uses the candidates of the last Update, so that has to run first in a frame.
    SelectPassLights(&selectedLights, &previousCandidates, &candidates, 0);
    if (VeyGetDefaultLightState() == kHeadLightOn)
        SetupHeadLight();
    else
        VeyDefaultLightOff();
    passFlag = 0;
}

void LightManager::SetupDynamicLights() {
    // Filtering keeps the order of candidates, so the focus lights are still in front as
    // SelectPassLights expects.
    List<PartLight*> dynamicCandidates;
    for (PartLight* light : candidates)
        if (light->isDynamic == 1) dynamicCandidates.Add(light);
    SelectPassLights(&selectedDynamicLights, &previousDynamicCandidates, &dynamicCandidates, 1);
    if (VeyGetDefaultLightState() != kHeadLightOff)
        SetupHeadLight();
    else
        VeyDefaultLightOff();
    // Tells the shadow light functions which selection now occupies the render lights.
    passFlag = 1;
}

void LightManager::SetupHeadLight() {
    const float ambient[4] = {g_headAmbient[0], g_headAmbient[1], g_headAmbient[2], 1.0f};
    const float diffuse[4] = {g_headDiffuse[0], g_headDiffuse[1], g_headDiffuse[2], 1.0f};
    // The head light sits at the camera, so it has to be loaded again whenever the camera moves.
    const Vector eye = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : Vector{};
    const float position[4] = {eye.x, eye.y, eye.z, 1.0f};
    veyLightfv(0, kLightAmbient, ambient);
    veyLightfv(0, kLightDiffuse, diffuse);
    veyLightfv(0, kLightPosition, position);
    VeyDefaultLightOn();
}

// The returned list is the member that GetFlareLights also fills; the next call to either
// overwrites it, so callers should not hold on to it.
List<PartLight*>* LightManager::SelectShadowLights(int mode) {
    result.count = 0;
    if (mode == 2) {
        PartLight* best = nullptr;
        for (PartLight* light : allLights) {
            if (light->shadow == 0 || light->ambientOnly != 0) continue;
            // Small dynamic lights are passed over; static lights qualify whatever their radius.
            if (light->isDynamic != 0 && light->radius < kLargeLightRadius) continue;
            const int priority = NodePriority(light);
            // Lower numbers win, and the strict comparison keeps the earlier registered light on a
            // tie.
            if (priority < kSunPriorityLimit && (best == nullptr || priority < NodePriority(best))) best = light;
        }
        if (best != nullptr) {
            result.Add(best);
            shadowLight = best;
        }
        return &result;
    }
    // Also guards the index into previousShadowSelections, which has two entries.
    if (mode != 0 && mode != 1) return &result;

    for (int i = 0; i < shadowLights.count && result.count < kMaxShadowLights; ++i) {
        PartLight* light = shadowLights[i];
        if (mode == 1 && light->isDynamic == 0) continue;
        // A positive shadowRadius overrides the light's radius as the reach of its shadow.
        const float reach = light->shadowRadius > 0.0f ? light->shadowRadius : light->radius;
        if (light->distance <= reach) result.Add(light);
    }

    List<PartLight*>& previous = previousShadowSelections[mode];
    const float fadeStep = VeyFrameTime / kShadowFadeSeconds;
    // A light that was not picked last time starts its shadow from nothing.
    for (PartLight* light : result)
        if (previous.IndexOf(light) < 0) light->fade = 0.0f;
    const int kept = std::min(previous.count, kMaxShadowLights);
    for (int i = 0; i < kept; ++i) {
        PartLight* light = previous[i];
        // Both tests compare addresses only, so an unregistered light is skipped before its fade
        // is touched.
        if (result.IndexOf(light) >= 0 || allLights.IndexOf(light) < 0) continue;
        // Twice the step is taken off because the loop below adds one back to each light in the
        // result. With a step of 0.1, a fade of 1 goes to 0.8 and ends the frame at 0.9.
        light->fade = std::max(light->fade - 2.0f * fadeStep, 0.0f);
        // Put in front so that the cut below keeps the outgoing light. With room for one, a new
        // caster waits until the old one has faded out, and then starts at 0.
        if (light->fade > 0.0f) result.InsertAt(0, light);
    }
    if (result.count > kMaxShadowLights) result.count = kMaxShadowLights;
    for (PartLight* light : result) light->fade = std::min(light->fade + fadeStep, 1.0f);
    previous = result;
    return &result;
}

void LightManager::DisableShadowLights() {
    // passFlag picks the selection that was loaded last, so the index found matches the render
    // light in use. SetupLightsNear loads other lights into the same slots and breaks that match
    // until the next setup.
    const List<PartLight*>& chosen = passFlag != 0 ? selectedDynamicLights : selectedLights;
    for (PartLight* light : dynamicShadowLights) {
        const int index = chosen.IndexOf(light);
        if (index >= 0) veyDisableLight(index + 1);
    }
}

void LightManager::EnableShadowLights() {
    // Only switches the lights back on; their colours and positions are still those of the last
    // setup.
    const List<PartLight*>& chosen = passFlag != 0 ? selectedDynamicLights : selectedLights;
    for (PartLight* light : dynamicShadowLights) {
        const int index = chosen.IndexOf(light);
        if (index >= 0) veyEnableLight(index + 1);
    }
}

Vector LightManager::GetLightingAt(float x, float y, float z, List<PartLight*>* skip) {
    Vector sum;
    for (PartLight* light : selectedLights) {
        if (skip != nullptr && skip->IndexOf(light) >= 0) continue;
        float d = Distance3(light->worldPosition, x, y, z);
        if (d == 0.0f) d = 0.000001f;
        // Keeps the division below defined for a zero radius.
        const float r = light->radius != 0.0f ? light->radius : 0.01f;
        // Falls off in a straight line from 1 at the light to 0 at its radius: radius 10 and
        // distance 2.5 give 0.75. This differs from the quadratic attenuation loaded for
        // rendering.
        const float f = 1.0f - d / r;
        if (f >= 0.0f) sum += light->color * (f * light->weight);
    }
    if (VeyGetDefaultLightState() != kHeadLightOff) {
        // The head light counts in full at each point, without falloff.
        sum += Vector{g_headDiffuse[0], g_headDiffuse[1], g_headDiffuse[2]};
        sum += Vector{g_headAmbient[0], g_headAmbient[1], g_headAmbient[2]};
    }
    sum.x = std::min(sum.x, 1.0f);
    sum.y = std::min(sum.y, 1.0f);
    sum.z = std::min(sum.z, 1.0f);
    return sum;
}

// Bypasses the ranking and the fades: the first seven lights in range are taken in the order they
// were registered, at full weight. It overwrites the lights of the last pass but leaves the
// selections and passFlag as they are.
int LightManager::SetupLightsNear(float x, float y, float z, float extraRange, int dynamicOnly) {
    int loaded = 0;
    for (int i = 0; i < allLights.count && loaded < kMaxPassLights; ++i) {
        PartLight* light = allLights[i];
        // With dynamicOnly set, only dynamic lights pass; otherwise static lights flagged as
        // affecting dynamic objects pass too.
        if (dynamicOnly != 0 ? light->isDynamic == 0 : !CountsForDynamicObjects(light)) continue;
        if (light->radius <= 0.0f) continue;
        // A light of radius 5 with an extra range of 2 is loaded up to 7 away, here measured in
        // all three axes.
        if (Distance3(light->worldPosition, x, y, z) > light->radius + extraRange) continue;
        LoadRenderLight(++loaded, light, light->multiplier);
    }
    DisableRenderLightsFrom(loaded + 1);
    return loaded;
}

List<PartLight*>* LightManager::GetFlareLights() {
    // Shares its list with SelectShadowLights, so a caller must finish with one result before
    // asking for the other.
    result.count = 0;
    for (PartLight* light : visibleLights) {
        const MdlNodeLight* node = LightNode(light);
        if (node != nullptr && node->flareColorShifts.count > 0) result.Add(light);
    }
    return &result;
}

void VeySetHeadLightColors(float diffuseR, float diffuseG, float diffuseB, float ambientR, float ambientG,
                           float ambientB) {
    // Only stores the colours; the render light changes at the next SetupHeadLight.
    g_headDiffuse[0] = diffuseR;
    g_headDiffuse[1] = diffuseG;
    g_headDiffuse[2] = diffuseB;
    g_headAmbient[0] = ambientR;
    g_headAmbient[1] = ambientG;
    g_headAmbient[2] = ambientB;
}
