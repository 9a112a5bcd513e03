/*
 * Finds where a segment first meets an object, walking from world space down the part tree to the
 * mesh geometry. Every hit shortens the segment, so whatever is hit later is no farther away and
 * may replace the earlier answer. HitTestObject moves the segment into the object's frame,
 * Part::HitTest into each part's frame, and the HitTestGeometry overrides test boxes, faces or a
 * box tree. On the way back each level turns the point and normal into its parent's frame. Tests
 * given no record share SharedHitInfo, whose contents last only until the next such test.
 */
#include <cmath>
#include <cstdio>

#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/part.h"
#include "veyra/scene/vertexprimitive.h"
#include "veymath/geometry.h"

CHitInfo SharedHitInfo(0, kAllWalkSurfaces, 0);
float FaintObjectThreshold = 0.25f;

CHitInfo::CHitInfo(int queryMode, int queryMask, int queryBoxMode) { Set(queryMode, queryMask, queryBoxMode); }

// Callers must change the switches after this call, since it puts skipFaint back on and the other
// two off.
int CHitInfo::Set(int queryMode, int queryMask, int queryBoxMode) {
    mode = queryMode;
    surfaceMask = queryMask;
    boxMode = queryBoxMode;
    excluded.count = 0;
    startInside = 0;
    skipCharacters = 0;
    skipFaint = 1;
    return Reset();
}

// Geometry tests call this in the middle of a query when a hit replaces an earlier one, so it must
// leave the mask, exclusions and switches alone.
int CHitInfo::Reset() {
    kind = 0;
    hitObject = nullptr;
    hitSurfaceBit = 0;
    hitNormal = Vector{};
    hitPartName[0] = '\0';
    faceNumber = -1;
    hitPoint = Vector{};
    secondHitPoint = Vector{};
    reserved[0] = reserved[1] = 0;
    return 0;
}

namespace {

constexpr int kClassDoor = 8;

// Reads a mesh's positions for the length of one test.
class PositionLock {
public:
    explicit PositionLock(int buffer) : buffer_(buffer) {
        data_ = static_cast<const float*>(veyBufferLock(buffer, 0, 0, 24));
        // A position is three 4-byte floats, so 120 bytes hold 10 vertices, indices 0 to 9. A
        // failed lock leaves the count at 0, which makes Triangle refuse every face and the mesh
        // count as missed.
        count_ = data_ != nullptr ? veyBufferGetSize(buffer) / 12 : 0;
    }
    ~PositionLock() {
        if (data_ != nullptr) veyBufferUnlock(buffer_);
    }
    PositionLock(const PositionLock&) = delete;
    PositionLock& operator=(const PositionLock&) = delete;

    // The face's corners times the factor; false when an index lies outside the buffer.
    bool Triangle(const MaxFace& face, float factor, Vector* corners) const {
        for (int i = 0; i < 3; ++i) {
            const int index = face.vertexIndices[i];
            if (index < 0 || index >= count_) return false;
            const float* v = data_ + static_cast<size_t>(index) * 3;
            corners[i] = Vector{v[0], v[1], v[2]};
            if (factor != 1.0f) corners[i] = corners[i] * factor;
        }
        return true;
    }

private:
    int buffer_;
    const float* data_ = nullptr;
    int count_ = 0;
};

Vector Scaled(const Vector& v, float factor) { return factor != 1.0f ? v * factor : v; }

// Tests the face's plane crossing, shortening end on a hit.
bool HitFacePlane(const Vector* corners, const Vector& normal, float distance, const Vector& start, Vector* end) {
    Vector point;
    if (!IntersectSegmentPolygonPlane(corners, 3, normal, distance, start, *end, &point)) return false;
    *end = point;
    return true;
}

Gob* HitTestObject(Gob* object, Part* part, bool partTest, Vector start, Vector end, Vector* hit, CHitInfo* info) {
    if (info == nullptr) info = &SharedHitInfo;
    if (object->model == nullptr) return nullptr;
    // Doors are judged by the threshold alone, other objects by their alpha and only in part
    // tests. At 0.25, an object with alpha 0.2 is skipped by HitTestPart but still tested by
    // HitTest, and doors are tested by both.
    if (info->skipFaint != 0) {
        const bool door = (object->model->classification & kClassDoor) != 0;
        if (door && FaintObjectThreshold >= 1.0f) return nullptr;
        if (partTest && !door && object->colorShift[3] <= FaintObjectThreshold) return nullptr;
    }
    const Vector p = object->GetWorldPosition();
    const Quaternion q = object->GetWorldOrientation();
    const Vector centre = p + Quaternion::Rotate(q, object->sphereCenter);
    // Cheap rejection against the bounding sphere before the part tree is walked.
    if (!SegmentSphereIntersects(start, end, centre, object->sphereRadius * object->scale)) return nullptr;
    if (part == nullptr) return nullptr;
    // Only rotation and translation are undone here. The object's scale is handed down as a factor
    // that enlarges the geometry instead, so lengths along the segment stay in world units.
    const Quaternion inverse = Quaternion::Inverse(q);
    const Vector localStart = Quaternion::Rotate(inverse, start - p);
    Vector localEnd = Quaternion::Rotate(inverse, end - p);
    if (part->HitTest(localStart, localEnd, &localEnd, info, object->scale) == nullptr) return nullptr;
    end = Quaternion::Rotate(q, localEnd) + p;
    info->hitPoint = end;
    // A normal is a direction, so it is rotated but not moved by the object's position.
    info->hitNormal = Quaternion::Rotate(q, info->hitNormal);
    if (hit != nullptr) *hit = end;
    return object;
}

}  // namespace

Gob* Gob::Intersects(Vector start, Vector end, Vector* hit) { return HitTest(start, end, hit, nullptr); }

Gob* Gob::HitTestPart(Part* part, Vector start, Vector end, Vector* hit, CHitInfo* info) {
    return HitTestObject(this, part, true, start, end, hit, info);
}

Gob* Gob::HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info) {
    return HitTestObject(this, rootPart, false, start, end, hit, info);
}

Part* Part::HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info, float factor) {
    if (info == nullptr) info = &SharedHitInfo;
    // Returning here also hides all children of an invisible part. A part without an owner is
    // tested whatever its visible value.
    if (owner != nullptr && visible == 0) return nullptr;
    // Scales multiply down the tree: an object scale of 2 and a part scale of 0.5 give 1 for this
    // part's geometry and for the factor its children receive.
    const float s = factor * scale;
    const Quaternion inverse = Quaternion::Inverse(orientation);
    Vector localStart = Quaternion::Rotate(inverse, start - position * s);
    Vector localEnd = Quaternion::Rotate(inverse, end - position * s);
    Part* result = nullptr;
    // The same variable serves as segment end and hit point, so a hit here shortens the segment
    // the children are tested with.
    const int r = HitTestGeometry(&localStart, &localEnd, &localEnd, info, s);
    // A box test answers -1 when the segment starts inside the box; with startInside set that does
    // not make this part the result, but its children are still tested.
    if (r != 0 && (info->startInside == 0 || r != -1)) {
        result = this;
        std::snprintf(info->hitPartName, sizeof info->hitPartName, "%s", GetName());
    }
    for (Part* child : children) {
        Part* answer = child->HitTest(localStart, localEnd, &localEnd, info, s);
        // A later child can only answer within the shortened segment, so the last answer is the
        // nearest.
        if (answer != nullptr) result = answer;
    }
    if (result != nullptr) {
        end = Quaternion::Rotate(orientation, localEnd) + position * s;
        info->hitNormal = Quaternion::Rotate(orientation, info->hitNormal);
        info->hitPoint = end;
        if (hit != nullptr) *hit = end;
    }
    return result;
}

int Part::HitTestGeometry(Vector*, Vector*, Vector*, CHitInfo*, float) { return 0; }

int PartTriMesh::HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor) {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr) return 0;
    if (info == nullptr) info = &SharedHitInfo;
    if (info->boxMode != 0) {
        // The expansion is added after scaling, so it has the same size whatever the part's scale.
        const Vector boxMin = Scaled(mesh->bmin, factor) - HitCheckBoxExpansion;
        const Vector boxMax = Scaled(mesh->bmax, factor) + HitCheckBoxExpansion;
        const Vector savedEnd = *end;
        Vector point = *end;
        const int r = IntersectSegmentAABBWithPoint(*start, savedEnd, boxMin, boxMax, point);
        if (r == 0) return 0;
        *end = point;
        // Positive results name the face that was entered. A start inside the box is negative:
        // with startInside set the full segment is put back for the children, otherwise it is
        // recorded as a hit without a normal.
        if (r > 0) {
            info->Reset();
            Vector normal;
            // Codes 1 and 2 are the x faces, 3 and 4 the y faces, 5 and 6 the z faces, odd ones
            // facing the negative way. Code 4 gives the normal (0, 1, 0).
            const float sign = (r % 2 == 1) ? -1.0f : 1.0f;
            if (r <= 2)
                normal.x = sign;
            else if (r <= 4)
                normal.y = sign;
            else
                normal.z = sign;
            info->hitNormal = normal;
        } else if (info->startInside != 0) {
            *end = savedEnd;
        } else {
            info->Reset();
        }
        info->hitPoint = *end;
        if (hit != nullptr) *hit = *end;
        return r;
    }
    // Misses of the mesh's bounds are sorted out before the position buffer is locked.
    if (IntersectSegmentAABB(*start, *end, Scaled(mesh->bmin, factor), Scaled(mesh->bmax, factor)) == 0) return 0;
    bool any = false;
    {
        PositionLock positions(mesh->positionBuffer);
        Vector corners[3];
        for (const MaxFace& face : mesh->faces) {
            if (!positions.Triangle(face, factor, corners)) continue;
            // Scaling the corners moves the plane by the same factor but does not turn it, so the
            // distance is multiplied and the normal is not.
            if (HitFacePlane(corners, face.normal, face.distance * factor, *start, end)) any = true;
        }
    }
    if (!any) return 0;
    // Cleared only once a hit is certain, so a miss keeps what an earlier part recorded.
    info->Reset();
    info->hitNormal = Vector{};
    info->hitPoint = *end;
    info->secondHitPoint = *end;
    if (hit != nullptr) *hit = *end;
    return 1;
}

int PartAnimMesh::HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo*, float factor) {
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
    if (mesh == nullptr) return 0;
    int buffer = mesh->positionBuffer;
    // Uses the vertex primitive's own positions when it has a buffer, else the model's. The
    // model's faces index either one, so both must keep the same vertex order.
    if (vertexPrimitive != nullptr && vertexPrimitive->AsAnim() != nullptr &&
        vertexPrimitive->AsAnim()->positionBuffer != -1)
        buffer = vertexPrimitive->AsAnim()->positionBuffer;
    bool any = false;
    {
        PositionLock positions(buffer);
        Vector corners[3];
        for (const MaxFace& face : mesh->faces) {
            if (!positions.Triangle(face, factor, corners)) continue;
            Vector point;
            // The face's stored plane is not used here, because it need not fit positions taken
            // from the primitive's buffer.
            if (IntersectSegmentPolygon(corners, 3, *start, *end, &point, nullptr)) {
                *end = point;
                any = true;
            }
        }
    }
    if (!any) return 0;
    if (hit != nullptr) *hit = *end;
    return 1;
}

int PartAABB::HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor) {
    MdlNodeAABB* mesh = MdlNode::AsAABB(node);
    if (mesh == nullptr || mesh->aabbTree == nullptr) return 0;
    if (info == nullptr) info = &SharedHitInfo;
    // One bit per axis for the segment's direction: 1, 2, 4 when x, y, z increase, otherwise 8,
    // 16, 32. Going up in x, down in y and level in z gives 1 + 16 + 32 = 49.
    int mask = 0;
    mask |= start->x < end->x ? 1 : 8;
    mask |= start->y < end->y ? 2 : 16;
    mask |= start->z < end->z ? 4 : 32;
    int count = 0;
    PositionLock positions(mesh->positionBuffer);
    // Depth first with an explicit stack: tree depth comes from model data.
    List<const AABB*> pending;
    pending.Add(mesh->aabbTree);
    while (pending.count > 0) {
        const AABB* box = pending[--pending.count];
        if (box == nullptr) continue;
        // Uses the current end, so boxes beyond the nearest hit so far drop out even if they were
        // queued before it.
        if (IntersectSegmentAABB(*start, *end, Scaled(box->bmin, factor), Scaled(box->bmax, factor)) == 0) continue;
        if (box->faceIndex == -1) {
            // The nearer child is popped first so its hits shorten the segment for the other.
            const bool rightFirst = (box->planeFlags & mask) == 0;
            pending.Add(rightFirst ? box->left : box->right);
            pending.Add(rightFirst ? box->right : box->left);
            continue;
        }
        // Face numbers come from model data, so a leaf pointing outside the face list is skipped.
        if (box->faceIndex < 0 || box->faceIndex >= mesh->faces.count) continue;
        const MaxFace& face = mesh->faces[box->faceIndex];
        // Ids wrap at 32: surface 33 yields bit value 2. A face masked out does not shorten the
        // segment, so walkable faces behind it can still be hit.
        const int bit = SurfaceBit(face.surfaceId);
        if ((bit & info->surfaceMask) == 0) continue;
        Vector corners[3];
        if (!positions.Triangle(face, factor, corners)) continue;
        if (!HitFacePlane(corners, face.normal, face.distance * factor, *start, end)) continue;
        // Runs for every accepted face, so the record ends up describing the last and nearest one.
        info->Reset();
        info->hitNormal = face.normal;
        info->hitSurfaceBit = bit;
        info->faceNumber = box->faceIndex;
        info->hitPoint = *end;
        info->secondHitPoint = *end;
        ++count;
    }
    // The count is the number of successive hits, not of surfaces crossed, since faces behind an
    // earlier hit are not counted. It is never negative, so startInside has no effect on this kind
    // of part.
    if (count != 0 && hit != nullptr) *hit = *end;
    return count;
}
