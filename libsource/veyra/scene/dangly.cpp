// Dangly meshes: each vertex swings about its rest position under a spring,
// damping and the scene's wind, keeping its world place while the mesh moves.
#include <algorithm>
#include <cmath>

#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

constexpr int kLockWrite = 1;
constexpr float kMinStep = 0.0125f;
constexpr float kMaxStep = 0.035f;
constexpr float kTeleportDistance = 1.0f;
constexpr float kWindFactor = 20.0f;
constexpr float kSpringFactor = 0.5f;
constexpr float kDampingFactor = 1.5f;
constexpr float kConstraintRange = 255.0f;
constexpr float kRunawayBound = 1e10f;

// A NaN fails both comparisons and counts as not running away, so callers test for it separately.
bool Runaway(float value) { return value < -kRunawayBound || value > kRunawayBound; }

// One component limited to rest ± limit; not a number falls back to rest.
float Limit(float value, float rest, float limit) {
    // Needed because a NaN would pass both range tests below, and once written to the buffer it
    // would spoil every later step.
    if (std::isnan(value)) return rest;
    if (value > rest + limit) return rest + limit;
    if (value < rest - limit) return rest - limit;
    return value;
}

}  // namespace

// Positions, velocities and rest positions are all in the mesh's own space. Each step carries the
// last result over from the previous pose, applies the forces, then limits the distance from rest.
void PartDanglyMesh::Simulate(float seconds) {
    if (CurrentScene == nullptr) return;
    // Bounds the step to keep the spring steady: a 0.2 second frame simulates only 0.035, and a
    // 0.001 second one counts as 0.0125.
    const float h = std::clamp(seconds, kMinStep, kMaxStep);
    MdlNodeDanglyMesh* mesh = MdlNode::AsDanglyMesh(node);
    VertexPrimitiveDangly* primitive = vertexPrimitive != nullptr ? vertexPrimitive->AsDangly() : nullptr;
    Vector p;
    Quaternion q;
    GetWorldTransform(&p, &q);
    if (mesh != nullptr && primitive != nullptr && primitive->positionBuffer != -1 && primitive->state != nullptr) {
        const auto* rest = static_cast<const float*>(veyBufferLock(mesh->positionBuffer, 0, 0, 24));
        // The last step's positions are read back from this buffer, so the lock has to preserve
        // its contents.
        auto* simulated = static_cast<float*>(veyBufferLock(primitive->positionBuffer, 0, 0, kLockWrite));
        int count = std::max<int>(mesh->vertexCount, 0);
        if (rest == nullptr || simulated == nullptr) count = 0;
        if (count > 0) {
            // A position takes 12 bytes, three floats, so 1200 bytes hold 100 vertices. The
            // smaller buffer sets the count, whatever the mesh claims.
            count = std::min(count, veyBufferGetSize(mesh->positionBuffer) / 12);
            count = std::min(count, veyBufferGetSize(primitive->positionBuffer) / 12);
        }
        const Vector moved = p - lastWorldPosition;
        // After a jump of more than one unit, keeping the old world places would drag the whole
        // mesh, so it snaps to rest.
        if (std::sqrt(DotProduct(moved, moved)) > kTeleportDistance) {
            for (int i = 0; i < count * 3; ++i) simulated[i] = rest[i];
        } else {
            // A zero vector part is taken as having no earlier pose: the current one stands in,
            // making turn the identity and shift zero.
            if (lastWorldOrientation.x == 0.0f && lastWorldOrientation.y == 0.0f && lastWorldOrientation.z == 0.0f) {
                lastWorldPosition = p;
                lastWorldOrientation = q;
            }
            const Quaternion inverse = Quaternion::Inverse(q);
            Vector wind;
            Scene::SampleWind(&wind, CurrentScene, &p, h);
            wind = Quaternion::Rotate(inverse, wind) * kWindFactor;
            // Together, turn and shift re-express a point of the old mesh space in the new one
            // with its world place unchanged. A turned mesh that moved 0.1 along its own x axis
            // gets a shift of (-0.1, 0, 0), so its vertices trail behind.
            const Quaternion turn = Quaternion::Multiply(inverse, lastWorldOrientation);
            const Vector shift = Quaternion::Rotate(Quaternion::Inverse(lastWorldOrientation), lastWorldPosition - p);
            const float k = kSpringFactor * mesh->tightness * h;
            const int vertices = std::min(count, mesh->constraints.count);
            for (int i = 0; i < vertices; ++i) {
                const float c = mesh->constraints[i];
                // Vertices without a positive constraint keep what the buffer holds; the negated
                // test skips a NaN too.
                if (!(c > 0.0f)) continue;
                const Vector r{rest[i * 3], rest[i * 3 + 1], rest[i * 3 + 2]};
                const Vector x{simulated[i * 3], simulated[i * 3 + 1], simulated[i * 3 + 2]};
                Vector& v = primitive->state[i];
                const Vector xTurned = Quaternion::Rotate(turn, x + shift);
                const Vector vTurned = Quaternion::Rotate(turn, v);
                // The spring pulls harder the higher the constraint. With c = 100, tightness 1 and
                // h = 0.02, c * k is 1, so 0.1 off rest adds 0.1 to the velocity; a period of 1
                // damps away 3 percent. The new velocity, not the old, then moves the vertex.
                v = vTurned + (r - xTurned) * (c * k) - vTurned * (kDampingFactor * mesh->period * h);
                const float freedom = 1.0f - c / kConstraintRange;
                const Vector next = xTurned + v * h + wind * (mesh->displacement * freedom);
                const Vector e = next - r;
                Vector result = r;
                if (!Runaway(e.x) && !Runaway(e.y) && !Runaway(e.z)) {
                    // The limit applies per axis, a box around rest. A constraint of 51 leaves 0.8
                    // of the displacement, and 255 leaves none, pinning the vertex.
                    const float limit = freedom * mesh->displacement;
                    result = {Limit(next.x, r.x, limit), Limit(next.y, r.y, limit), Limit(next.z, r.z, limit)};
                }
                // A position that fell back to rest drops its velocity too, or it would run away again.
                if (Runaway(e.x) || Runaway(e.y) || Runaway(e.z) || std::isnan(next.x) || std::isnan(next.y) ||
                    std::isnan(next.z))
                    v = Vector{};
                simulated[i * 3] = result.x;
                simulated[i * 3 + 1] = result.y;
                simulated[i * 3 + 2] = result.z;
            }
        }
        // Reached from both branches; each buffer is unlocked only if its own lock succeeded.
        if (simulated != nullptr) veyBufferUnlock(primitive->positionBuffer);
        if (rest != nullptr) veyBufferUnlock(mesh->positionBuffer);
    }
    // Recorded even when no vertices were simulated, so the next step measures only its own
    // movement.
    lastWorldPosition = p;
    lastWorldOrientation = q;
    Part::Simulate(h);
}
