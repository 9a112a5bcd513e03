// The model box of a placed object: the union of its mesh parts' boxes,
// carried into world space by each part's world transform and back into the
// object's own frame.
#include <cmath>
#include <utility>
#include <vector>

#include "objects/placedbase.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

namespace {

bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The mesh box of the part in the object's frame; false for a part without a
// mesh and for a box that does not come out finite (a damaged model).
bool MeshBoxInObjectFrame(Part* part, float scale, const Vector& objectPosition, const Quaternion& inverseOrientation,
                          Vector* outMin, Vector* outMax) {
    if (part->AsTriMesh() == nullptr) return false;
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(part->node);
    if (mesh == nullptr) return false;
    const Vector low = mesh->bmin * scale;
    const Vector high = mesh->bmax * scale;
    Vector worldPosition;
    Quaternion worldOrientation;
    part->GetWorldTransform(&worldPosition, &worldOrientation);
    Vector boxMin;
    Vector boxMax;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector local{(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z};
        const Vector world = Quaternion::Rotate(worldOrientation, local) + worldPosition;
        const Vector own = Quaternion::Rotate(inverseOrientation, world - objectPosition);
        if (!IsFinite(own)) return false;
        boxMin = corner == 0 ? own : Vector::Min(boxMin, own);
        boxMax = corner == 0 ? own : Vector::Max(boxMax, own);
    }
    *outMin = boxMin;
    *outMax = boxMax;
    return true;
}

}  // namespace

void TKRBase::UpdateBoundingBox() {
    Gob* object = dynamic_cast<Gob*>(SceneObject);
    if (object == nullptr || object->rootPart == nullptr) return;
    const Vector objectPosition = object->GetPosition();
    const Quaternion inverseOrientation = Quaternion::Inverse(object->GetOrientation());
    Part* root = object->rootPart;
    const float rootScale = object->scale * root->scale;

    // Depth first, each part before its children, with the scale inherited down the tree.
    std::vector<std::pair<Part*, float>> pending;
    for (int i = root->children.count - 1; i >= 0; --i) pending.emplace_back(root->children[i], rootScale);
    bool started = false;
    while (!pending.empty()) {
        auto [part, inherited] = pending.back();
        pending.pop_back();
        if (part == nullptr) continue;
        const float scale = inherited * part->scale;
        Vector low;
        Vector high;
        if (MeshBoxInObjectFrame(part, scale, objectPosition, inverseOrientation, &low, &high)) {
            if (!started) {
                BoundsMin = low;
                BoundsMax = high;
                started = true;
            } else {
                BoundsMin = Vector::Min(BoundsMin, low);
                BoundsMax = Vector::Max(BoundsMax, high);
            }
        }
        for (int i = part->children.count - 1; i >= 0; --i) pending.emplace_back(part->children[i], scale);
    }
}
