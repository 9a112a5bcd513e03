// The scene's segment test: the static geometry filed in the BSP first, then
// the scene's objects along what is left of the segment, so that the nearer
// of a static and an object hit wins and the static one wins a tie.

#include "veyra/scene/scenehittest.h"

#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/scene.h"

namespace {

constexpr uint8_t kClassEffect = 1;
constexpr uint8_t kClassCharacter = 4;

bool SkipObject(Gob* object, const CHitInfo* info) {
    if (object->model != nullptr) {
        const uint8_t classification = object->model->classification;
        if ((classification & kClassEffect) != 0) return true;
        if (info->skipCharacters != 0 && (classification & kClassCharacter) != 0) return true;
    }
    if (object->colorShift[3] <= 0.0f) return true;
    return info->excluded.IndexOf(static_cast<CVeyObject*>(object)) >= 0;
}

}  // namespace

CVeyObject* HitTestObjects(Scene* scene, const Vector& start, Vector* end, Vector* out, CHitInfo* info) {
    if (scene == nullptr || end == nullptr || info == nullptr) return nullptr;
    Gob* nearest = nullptr;
    // Each test runs on the segment the earlier hits shortened, so the last hit is the nearest.
    for (int i = 0; i < scene->objects.count; ++i) {
        Gob* object = scene->objects[i];
        if (object == nullptr || SkipObject(object, info)) continue;
        if (Gob* hit = object->HitTest(start, *end, end, info)) nearest = hit;
    }
    if (nearest != nullptr && out != nullptr) *out = *end;
    return nearest;
}

namespace {

// The answer fields of a record, kept while the objects are tested so that a
// static hit can be put back.
struct StaticAnswer {
    explicit StaticAnswer(const CHitInfo& info)
        : hitPoint(info.hitPoint),
          secondHitPoint(info.secondHitPoint),
          hitNormal(info.hitNormal),
          hitSurfaceBit(info.hitSurfaceBit),
          faceNumber(info.faceNumber) {
        std::memcpy(hitPartName, info.hitPartName, sizeof hitPartName);
    }
    void Restore(CHitInfo* info) const {
        info->kind = 1;
        info->hitPoint = hitPoint;
        info->secondHitPoint = secondHitPoint;
        info->hitNormal = hitNormal;
        info->hitSurfaceBit = hitSurfaceBit;
        info->faceNumber = faceNumber;
        std::memcpy(info->hitPartName, hitPartName, sizeof hitPartName);
    }
    Vector hitPoint;
    Vector secondHitPoint;
    Vector hitNormal;
    int hitSurfaceBit;
    int faceNumber;
    char hitPartName[sizeof CHitInfo::hitPartName];
};

float DistanceSquared(const Vector& a, const Vector& b) {
    const Vector d = b - a;
    return DotProduct(d, d);
}

}  // namespace

int Scene::HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) {
    if (info == nullptr) {
        info = &SharedHitInfo;
        info->Reset();
    }
    // A given record is not reset here: its caller resets it before each query.
    if (start == nullptr || end == nullptr) return info->kind;
    const Vector segmentStart{start[0], start[1], start[2]};
    Vector segmentEnd{end[0], end[1], end[2]};

    // The per-node test reaches the query through the program-wide record.
    CHitInfo* outerStaticInfo = StaticHitInfo;
    StaticHitInfo = info;
    const bool staticHit = BSPSegmentTest(bspRoot, segmentStart, segmentEnd, &segmentEnd, NodeRayTest) != 0;
    StaticHitInfo = outerStaticInfo;
    if (staticHit) {
        info->kind = 1;
        info->hitPoint = segmentEnd;
        if (hit != nullptr) *hit = segmentEnd;
    }

    CVeyObject* object = nullptr;
    if (info->mode == 0) {
        const StaticAnswer staticAnswer(*info);
        const Vector staticEnd = segmentEnd;
        object = HitTestObjects(this, segmentStart, &segmentEnd, hit, info);
        // The objects see the segment only up to the static hit; one met right
        // there is no nearer, and the static hit stays.
        if (object != nullptr && staticHit &&
            DistanceSquared(segmentStart, segmentEnd) >= DistanceSquared(segmentStart, staticEnd)) {
            object = nullptr;
            segmentEnd = staticEnd;
            staticAnswer.Restore(info);
            if (hit != nullptr) *hit = staticEnd;
        }
        if (object != nullptr) {
            info->kind = 2;
            info->hitPoint = segmentEnd;
        }
    }
    info->hitObject = object;
    return info->kind;
}
