// The shared particle vertex buffer and the particle pass's render state.

#include "veyra/scene/particlebuffer.h"

#include <climits>

#include "veyra/render/renderapi.h"
#include "veyra/scene/emitter.h"
#include "veyra/scene/renderstates_internal.h"

namespace {

using namespace renderstate;

constexpr int kParticleBufferFlags = 66;
constexpr int kParticleBufferHint = 4113;
constexpr int kLockWrite = 1;
constexpr size_t kVerticesPerQuad = 4;
// A buffer too small grows to twice the need.
constexpr size_t kGrowthFactor = 2;

int g_handle = -1;
int g_capacity = kParticleBufferInitialVertices;

// Compares the buffer's real size with the capacity counter as well as testing the handle, so a
// handle whose buffer is gone or too small leads to a new buffer instead of writes past its end.
bool BufferLive() {
    return g_handle != -1 &&
           static_cast<size_t>(veyBufferGetSize(g_handle)) >= static_cast<size_t>(g_capacity) * sizeof(ParticleVertex);
}

}  // namespace

// Has to run before LockParticleBuffer, since resizing belongs before the write. 250 quads need
// 1000 vertices and fit the initial buffer; 300 need 1200, so it grows to 2400 vertices, or 57600
// bytes.
bool ReserveParticleQuads(size_t quads) {
    if (!BufferLive()) {
        g_capacity = kParticleBufferInitialVertices;
        g_handle = veyBufferCreate(0, kParticleBufferInitialBytes, kParticleBufferFlags, kParticleBufferHint, nullptr);
        if (g_handle == -1) return false;
    }
    // Dividing the limit first keeps the multiplications below from wrapping around. The later
    // INT_MAX test is separate: the render layer takes its sizes as int.
    if (quads > SIZE_MAX / (kVerticesPerQuad * kGrowthFactor * sizeof(ParticleVertex))) return false;
    const size_t needed = quads * kVerticesPerQuad;
    if (needed <= static_cast<size_t>(g_capacity)) return true;
    const size_t capacity = needed * kGrowthFactor;
    const size_t bytes = capacity * sizeof(ParticleVertex);
    if (bytes > static_cast<size_t>(INT_MAX)) return false;
    veyBufferResize(g_handle, static_cast<int>(bytes));
    g_capacity = static_cast<int>(capacity);
    return true;
}

int ParticleBufferHandle() { return g_handle; }

int ParticleBufferCapacity() { return g_capacity; }

ParticleVertex* LockParticleBuffer() {
    if (g_handle == -1) return nullptr;
    return static_cast<ParticleVertex*>(veyBufferLock(g_handle, 0, 0, kLockWrite));
}

// Completes the lock taken by LockParticleBuffer. The unlock happens even for a count of zero, so
// a caller with nothing to draw still has to come through here.
void DrawParticleQuads(int vertexCount) {
    if (g_handle == -1) return;
    veyBufferUnlock(g_handle);
    if (vertexCount > 0) veyDrawTexturedQuads(g_handle, vertexCount);
}

void ResetParticleBufferForTesting() {
    g_handle = -1;
    g_capacity = kParticleBufferInitialVertices;
}

uint32_t PackParticleColour(float red, float green, float blue, float alpha) {
    // Values past a byte (a tint above 1, unclamped endless particles) saturate
    // instead of wrapping around.
    const auto byte = [](float value) {
        // Written as a negated comparison so that NaN also becomes 0. Range checks precede the
        // cast because converting an out-of-range float to an integer is undefined; 300 gives 255
        // and 127.9 gives 127.
        if (!(value > 0.0f)) return 0u;
        if (value >= 255.0f) return 255u;
        return static_cast<uint32_t>(value);
    };
    return byte(red) | (byte(green) << 8) | (byte(blue) << 16) | (byte(alpha) << 24);
}

// Sets the state and vertex arrays for textured quads, which carry no normals. Pair it with
// EndParticlePass, which brings back depth writes, lighting, the usual blend function and the
// normal array.
void BeginParticlePass() {
    veyDepthMask(false);
    veyDisable(kLighting);
    veyEnable(kBlend);
    veyDisable(kAlphaTest);
    veyEnableVertexArray(kPositions);
    veyEnableVertexArray(kColours);
    veyEnableVertexArray(kTexCoords);
    veyDisableVertexArray(kNormals);
}

void EndParticlePass() {
    veyDepthMask(true);
    veyEnable(kLighting);
    veyBlendFunc(kSourceAlpha, kOneMinusSourceAlpha);
    veyEnableVertexArray(kNormals);
}
