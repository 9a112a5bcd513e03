// The vertex buffers of the area view's overlay helpers: one dynamic render-API
// buffer per helper, created on first use and kept for the run, shared by every
// view through the render layer's shared contexts.
#pragma once

#include <cstdint>

#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace overlay {

// Position x, y, z as floats, then colour R, G, B, A as bytes.
struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 16, "overlay vertices are 16 bytes");

// The render API's primitive codes used here.
inline constexpr int kLines = 1;
inline constexpr int kLineLoop = 8;

// One buffer per helper; the selection box shares the object box's and the
// selected-tile boxes the selected-tile box's.
enum class BufferId { TileCursor, TileMarker, EdgeCursor, SelectedTileBox, ObjectBox, RubberBand, TileGrid,
                      PolygonOutline, OutlineShape };
inline constexpr int kBufferCount = 9;

// The largest vertex count a growing buffer accepts (256 MB of vertices);
// larger calls draw nothing.
inline constexpr int64_t kMaxGrowingVertices = int64_t{1} << 24;

// Component times 255, truncated toward zero, clamped to 0..255; NaN gives 0.
uint8_t ColourByte(float component);
Vertex MakeVertex(const Vector& position, const uint8_t colour[4]);

// The buffer holding at least `vertices` vertices: created at the helper's
// initial capacity on first use; a growing buffer doubles its capacity until
// the count fits and is re-created at that size. -1 when no buffer could be had
// (a fixed buffer asked for more than its capacity, or an absurd count).
int Acquire(BufferId id, int64_t vertices);
// Locks the helper's buffer, copies the vertices in, uploads and draws them.
void Draw(BufferId id, int primitive, const Vertex* vertices, int count);

// The model matrix pushed for the object frame of a draw (multiplied by the
// position/orientation transform when given) and popped at the end of the
// scope; the caller's matrix mode is put back too.
class ModelFrame {
public:
    ModelFrame();
    ModelFrame(const Vector& position, const Quaternion& orientation);
    ~ModelFrame();
    ModelFrame(const ModelFrame&) = delete;
    ModelFrame& operator=(const ModelFrame&) = delete;

private:
    int previousMode_;
};

// What the helpers hand to the render API, for tests: each draw's buffer,
// primitive and the vertices written. Null by default.
using DrawObserver = void (*)(BufferId id, int primitive, const Vertex* vertices, int count);
void SetDrawObserver(DrawObserver observer);
struct BufferState {
    int handle = -1;
    int capacity = 0;   // vertices
    int creations = 0;  // buffers created for the helper so far
};
BufferState GetBufferState(BufferId id);
// Forgets every buffer (the render layer's pool was reset under them).
void ResetBuffersForTesting();

}  // namespace overlay
