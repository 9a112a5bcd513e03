/*
 * Keeps one vertex buffer per overlay helper and sends the helpers' vertices through it to the
 * render API. Draw asks Acquire for a buffer that is large enough, creating or growing it when
 * needed, then copies, unlocks and draws. A request that cannot be met draws nothing. ModelFrame
 * brackets draws that need an object's transform.
 */
#include "areaview/overlaybuffers_internal.h"

#include <cmath>
#include <cstring>

#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace overlay {
namespace {

constexpr int kVertexKind = 0;
constexpr int kDynamicVertexArrayUsage = 66;
constexpr int kBufferCreateReserved = 17;
constexpr int kLockWrite = 1;
constexpr int kModelStack = 2;

struct BufferSpec {
    int initialCapacity;
    bool grows;
};

// Indexed by BufferId.
constexpr BufferSpec kSpecs[kBufferCount] = {
    {8, false}, {8, false}, {8, false}, {8, false}, {8, false}, {8, false}, {140, false}, {256, true}, {256, true},
};

BufferState g_buffers[kBufferCount];
DrawObserver g_observer = nullptr;

BufferState& StateOf(BufferId id) { return g_buffers[static_cast<int>(id)]; }

bool Create(BufferState& buffer, int capacity) {
    int handle = -1;
    veyBufferCreate(kVertexKind, capacity * static_cast<int>(sizeof(Vertex)), kDynamicVertexArrayUsage,
                    kBufferCreateReserved, &handle);
    // The handle keeps its initial -1 when creation fails, and the buffer's state is then left
    // untouched.
    if (handle == -1) return false;
    buffer.handle = handle;
    buffer.capacity = capacity;
    ++buffer.creations;
    return true;
}

}  // namespace

uint8_t ColourByte(float component) {
    if (!(component > 0.0f)) return 0;  // NaN too
    if (component >= 1.0f) return 255;
    return static_cast<uint8_t>(component * 255.0f);
}

Vertex MakeVertex(const Vector& position, const uint8_t colour[4]) {
    return {position.x, position.y, position.z, colour[0], colour[1], colour[2], colour[3]};
}

int Acquire(BufferId id, int64_t vertices) {
    BufferState& buffer = StateOf(id);
    const BufferSpec& spec = kSpecs[static_cast<int>(id)];
    if (vertices < 0) return -1;
    if (buffer.handle == -1 && !Create(buffer, spec.initialCapacity)) return -1;
    if (vertices <= buffer.capacity) return buffer.handle;
    if (!spec.grows || vertices > kMaxGrowingVertices) return -1;
    // A request for 600 vertices on a buffer of 256 doubles to 512 and then 1024. The limit of
    // 2^24 is itself 256 doubled 16 times, so the size in bytes still fits an int.
    int64_t capacity = buffer.capacity;
    while (capacity < vertices) capacity *= 2;
    veyBufferFree(buffer.handle);
    // The state is emptied before the new buffer is tried, so after a failure the next call starts
    // again at the initial capacity.
    buffer.handle = -1;
    buffer.capacity = 0;
    return Create(buffer, static_cast<int>(capacity)) ? buffer.handle : -1;
}

void Draw(BufferId id, int primitive, const Vertex* vertices, int count) {
    if (count <= 0) return;
    const int handle = Acquire(id, count);
    if (handle == -1) return;
    void* target = veyBufferLock(handle, 0, 0, kLockWrite);
    if (target == nullptr) return;
    std::memcpy(target, vertices, static_cast<size_t>(count) * sizeof(Vertex));
    veyBufferUnlock(handle);
    // The observer sees only draws whose vertices reached the buffer.
    if (g_observer != nullptr) g_observer(id, primitive, vertices, count);
    veyDrawColoredVertices(primitive, handle, count);
}

// The current mode is saved in the initialiser, before the body switches stacks.
ModelFrame::ModelFrame() : previousMode_(GLRender::GetState().currentStack) {
    veyMatrixMode(kModelStack);
    veyPushMatrix();
}

ModelFrame::ModelFrame(const Vector& position, const Quaternion& orientation) : ModelFrame() {
    veyMultPositionOrientation(position, orientation);
}

ModelFrame::~ModelFrame() {
    // Code inside the scope may have changed the mode, so the model stack is selected again before
    // the pop.
    veyMatrixMode(kModelStack);
    veyPopMatrix();
    veyMatrixMode(previousMode_);
}

void SetDrawObserver(DrawObserver observer) { g_observer = observer; }

BufferState GetBufferState(BufferId id) { return StateOf(id); }

void ResetBuffersForTesting() {
    for (BufferState& buffer : g_buffers) buffer = BufferState{};
}

}  // namespace overlay
