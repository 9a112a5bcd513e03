#pragma once

// Drawing of engine objects' part trees: the render state every part shares
// (current light colour, the material colour cache, draw counters), the
// stencil shadow volumes mesh parts cast, and the walk-mesh colours.

#include <cstdint>

#include "veylist/list.h"
#include "veymath/matrix.h"
#include "veymath/plane.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class Scene;
struct Gob;
struct Part;
struct PartLight;

// A transform without shear: world = position + rotate(orientation, scale × local).
struct PartTransform {
    Vector position;
    Quaternion orientation;
    float scale = 1.0f;

    Vector Apply(const Vector& local) const;
    Vector ApplyInverse(const Vector& world) const;
    // This transform followed, inside, by a child's local position, orientation and scale.
    PartTransform Then(const Vector& childPosition, const Quaternion& childOrientation, float childScale) const;
    // A plane of world space expressed in the local space.
    Plane PlaneToLocal(const Plane& world) const;
};

// One light's shadow cast, as a part sees it.
struct ShadowCast {
    Vector light;         // the light position in the part's space
    float extrusion = 0;  // how far the far points lie from the light
    Plane clip;           // the cap plane in the part's space
    PartTransform toWorld;
    Scene* scene = nullptr;  // the batch the volume goes into when there is no collector
};

// The collector of one shadow volume built on the processor side.
struct CVeyShadowData {
    int edgeCount = 0;
    int collect = 1;
    List<Vector> points;  // in the casting part's space
    int indexBuffer = -1;  // the shared collector index buffer, never uploaded
    int indexCount = 0;
};

// At most this many faces of a mesh cast a shadow.
inline constexpr int kMaxShadowFaces = 3640;
// The shared collector buffer: 3640 faces × 3 edges × 6 indices × 2 bytes.
inline constexpr int kShadowCollectorBytes = kMaxShadowFaces * 3 * 6 * 2;

struct PartRenderState {
    float lightColor[3] = {1.0f, 1.0f, 1.0f};
    // The material colours sent last; -1 components when unknown.
    Vector lastAmbient{-1.0f, -1.0f, -1.0f};
    Vector lastDiffuse{-1.0f, -1.0f, -1.0f};
    Vector lastEmissive{-1.0f, -1.0f, -1.0f};
    float lastAlpha = -1.0f;
    bool lastNeededColors = true;
    bool lastDecidedByFade = true;
    bool cacheInvalid = true;
    int objectsDrawn = 0;
    int objectPartsDrawn = 0;
    int staticPartsDrawn = 0;
    int drawCalls = 0;
    int trianglesDrawn = 0;
    // The bump pass: set at program start, cleared by the engine panel. While
    // set, a lit mesh with a bump map also hands its colours to
    // veyReservedCall10, which draws nothing.
    bool bumpPass = true;
};
PartRenderState& PartRender();

// The scene marks the cache invalid at the start of each render and after
// passes that send material colours themselves.
void VeyInvalidateMaterialColors();
// Sets the alpha of every mesh part of the subtree.
void VeySetPartTreeAlpha(Part* part, float alpha);

// Draws the part tree under the current matrix (the object's transform applied).
void DrawPartTree(Part* root);

// Adds the shadow volume of every mesh of the object's part tree for the light
// to the scene's shadow-volume batch. The rigid matrix places the object's
// world frame (the identity for scene objects); light and cap plane are given
// in the space it maps to.
void CastPartTreeShadowVolume(Gob* object, Part* root, const Matrix4x4& transform, const Vector& lightPosition,
                              float lightRadius, const Plane& capPlane);
// The same walk from a given transform of the root's parent to world space.
void CastPartTreeShadowVolumes(Gob* object, Part* root, const PartTransform& toWorld, const Vector& lightPosition,
                               float extrusion, const Plane& capPlane, Scene* scene);

// True when a volume with this box is drawn in the depth-pass order: any of its
// eight corners lies on the positive side of the plane (the camera's second
// frustum plane); false gives the depth-fail order.
bool ShadowVolumeUsesDepthPass(const Vector& boxMin, const Vector& boxMax, const Plane& plane);

// The strip indices of one silhouette edge whose vertices have the numbers na
// and nb (1-based) among n marked vertices, written from `base`.
void ShadowEdgeIndices(int edge, int na, int nb, int n, int base, uint16_t out[6]);

// Colour i of the walk-mesh surfaces (32 entries; 18 to 31 black).
Vector WalkmeshSurfaceColor(int surface);
