// Culling tests of the visibility pass.

#include "veyra/scene/viewculling.h"

#include "veymath/geometry.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/trianglebin.h"

// Shared by all callers of the box tests. A start left over from another plane list does no harm,
// since BoxOutside brings it back into range.
CullingStartPlanes CullingStarts;

namespace {

// Tests the planes cyclically from the remembered one. With six planes and a start of 4 the order
// is 4, 5, 0, 1, 2, 3. The start moves only on a rejection.
bool BoxOutside(const Vector& boxMin, const Vector& boxMax, const List<Plane>* planes, int* start) {
    if (planes == nullptr || planes->count == 0) return false;
    const int n = planes->count;
    // The list may be shorter than the one the start was stored for; without the reset the order
    // would begin at a plane unrelated to it.
    if (*start < 0 || *start >= n) *start = 0;
    for (int i = 0; i < n; ++i) {
        const int k = (*start + i) % n;
        if (PlaneBoxCornerDistance(boxMin, boxMax, (*planes)[k]) > 0.0f) {
            *start = k;
            return true;
        }
    }
    // False means only that no single plane rejects the box. A box near a corner of the volume can
    // pass and still be out of view.
    return false;
}

}  // namespace

bool MeshOutsidePlanes(const PartTriMesh* mesh, const List<Plane>* planes) {
    return BoxOutside(mesh->worldBoundsMin, mesh->worldBoundsMax, planes, &CullingStarts.mesh);
}

bool ProjectionOutsidePlanes(const PartProjection* projection, const List<Plane>* planes) {
    return BoxOutside(projection->vectors[0], projection->vectors[1], planes, &CullingStarts.projection);
}

bool TriggerOutsidePlanes(const Vector& boxMin, const Vector& boxMax, const List<Plane>* planes) {
    return BoxOutside(boxMin, boxMax, planes, &CullingStarts.trigger);
}

// Unlike the box tests this keeps no state between calls.
bool SphereOutsidePlanes(const Vector& centre, float radius, const List<Plane>* planes) {
    if (planes == nullptr) return false;
    for (const Plane& plane : *planes)
        if (PlanePointDistance(centre, radius, plane) > 0.0f) return true;
    return false;
}

// The local centre is rotated before the position is added. At position (10, 5, 0), with a quarter
// turn taking x to y, a local centre of (1, 0, 0) becomes (10, 6, 0).
Vector ObjectSphereCentre(Gob* object) {
    return object->position + Quaternion::Rotate(object->orientation, object->sphereCenter);
}

bool ObjectOutsidePlanes(Gob* object, const List<Plane>* planes) {
    return SphereOutsidePlanes(ObjectSphereCentre(object), object->sphereRadius, planes);
}

bool EmitterOutsidePlanes(PartEmitter* emitter, const List<Plane>* planes) {
    Vector position;
    Quaternion orientation;
    emitter->GetWorldTransform(&position, &orientation);
    return SphereOutsidePlanes(position, emitter->reach, planes);
}

bool GrassBinOutsidePlanes(const CVeyTriangleBin* bin, const List<Plane>* planes) {
    return SphereOutsidePlanes(bin->centre, bin->radius, planes);
}

// Height is ignored, so the answer is exact only for vertical planes such as the fade plane. For
// normal (1, 0, 0) and d = -5, a box from x = 6 to 8 passes, while one starting at x = 5 fails
// because zero does not count as in front.
bool RectInFrontOfPlane(const Vector& boxMin, const Vector& boxMax, const Plane& plane) {
    const float xs[2] = {boxMin.x, boxMax.x};
    const float ys[2] = {boxMin.y, boxMax.y};
    for (const float x : xs)
        for (const float y : ys)
            if (plane.normal.x * x + plane.normal.y * y + plane.d <= 0.0f) return false;
    return true;
}
