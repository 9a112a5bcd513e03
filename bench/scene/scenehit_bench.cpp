// Scene::HitTest segments per second over a generated 32 x 32 tile scene whose
// cells each hold a walk mesh of 8 x 8 quads, against IntersectSegmentAABB of
// the same segments with the grid's box alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/servedtext.h"
#include "veymath/geometry.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

// Generates a floor tile with a walk mesh and its box tree as model text, lays it over a grid
// scene and shoots a fixed set of segments at it. BoxLine and TreeLines write the tree, FloorModel
// puts it after the vertices and faces, and TileScene serves the text while it fills the grid. The
// tree refers to faces by index, so the face order and the quad arithmetic in BoxLine must agree.
// Both benchmarks use the same segments.
constexpr int kCells = 32;
constexpr int kQuads = 8;  // a side of one cell's walk mesh
constexpr float kTile = 10.0f;
constexpr int kSegments = 4096;

struct Range {
    int first, last;  // faces, inclusive
};

// The box line of the faces first..last of the quad grid (two faces a quad, row-major).
std::string BoxLine(int first, int last, int face) {
    // Faces 2q and 2q + 1 make up quad q, so faces 3 to 6 touch quads 1 to 3. The box covers whole
    // quads even if only one of the two faces is in the range.
    const int firstQuad = first / 2;
    const int lastQuad = last / 2;
    const float step = kTile / kQuads;
    // Starts inside out, so that the first quad sets all four bounds.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // With a step of 1.25, quad 9 is column 1 of row 1 and starts at (-3.75, -3.75).
    for (int quad = firstQuad; quad <= lastQuad; ++quad) {
        const float x = -kTile / 2 + static_cast<float>(quad % kQuads) * step;
        const float y = -kTile / 2 + static_cast<float>(quad / kQuads) * step;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x + step);
        maxY = std::max(maxY, y + step);
    }
    // The last number is the face of a leaf, or -1 for an inner box. FloorModel cuts the four
    // leading spaces off the first line, so their number must stay in step with it.
    return "    " + std::to_string(minX) + " " + std::to_string(minY) + " 0 " + std::to_string(maxX) + " " +
           std::to_string(maxY) + " 0 " + std::to_string(face) + "\n";
}

// Preorder lines of a balanced tree over the faces.
void TreeLines(int first, int last, std::string* text) {
    if (first == last) {
        *text += BoxLine(first, last, first);
        return;
    }
    *text += BoxLine(first, last, -1);
    // Parent first, then the lower and the upper half. Faces 0 to 127 split into 0 to 63 and 64 to
    // 127, and so on down to single faces: 255 lines in all.
    const int middle = (first + last) / 2;
    TreeLines(first, middle, text);
    TreeLines(middle + 1, last, text);
}

std::string FloorModel() {
    // Eight quads need nine vertices a side, 81 in all.
    const int side = kQuads + 1;
    const float step = kTile / kQuads;
    std::string text = "newmodel benchfloor\nclassification tile\nbeginmodelgeom benchfloor\n"
                       "node dummy benchfloor\n  parent NULL\nendnode\n";
    text += "node aabb benchfloorwalk\n  parent benchfloor\n  verts " + std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            text += "    " + std::to_string(-kTile / 2 + x * step) + " " + std::to_string(-kTile / 2 + y * step) +
                    " 0\n";
    text += "  faces " + std::to_string(2 * kQuads * kQuads) + "\n";
    for (int y = 0; y < kQuads; ++y) {
        for (int x = 0; x < kQuads; ++x) {
            // For x = 0, y = 1 the corners are 9, 10, 19 and 18. Both triangles run anticlockwise
            // seen from above, so the floor faces up.
            const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            text += "    " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " 1 0 0 0 1\n";
            text += "    " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + " 1 0 0 0 1\n";
        }
    }
    std::string tree;
    TreeLines(0, 2 * kQuads * kQuads - 1, &tree);
    // The root box shares the line with the aabb keyword, so its indentation is cut off.
    text += "  aabb " + tree.substr(4);
    text += "endnode\nendmodelgeom benchfloor\ndonemodel benchfloor\n";
    return text;
}

const std::string& Served() {
    static const std::string text = FloorModel();
    return text;
}

struct Segment {
    Vector start, end;
};

// Segments from above the grid down through it, as picks from a raised camera make them.
std::vector<Segment> MakeSegments() {
    std::vector<Segment> segments;
    unsigned int seed = 12345u;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each call. Bits
        // 8 to 23 become a fraction from 0 to 1, both ends included.
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    const float extent = kTile * kCells;
    for (int i = 0; i < kSegments; ++i) {
        // Braces evaluate their values left to right, which fixes which random number becomes x
        // and which y. From z 40 to -20 a segment crosses the floor at two thirds of its length.
        const Vector start{next() * extent, next() * extent, 40.0f};
        const Vector end{next() * extent, next() * extent, -20.0f};
        segments.push_back({start, end});
    }
    return segments;
}

// The grid as the editor builds it, a floor tile in every cell.
struct TileScene {
    TileScene() : served(Served()) {
        scene = Scene::Create(nullptr);
        scene->CreateTileGrid(kCells, kCells, 0, 0, kTile);
        boxMin = {0.0f, 0.0f, -30.0f};
        boxMax = {kTile * kCells, kTile * kCells, (kCells + 1) * 10.0f};
        for (int x = 0; x < kCells; ++x) {
            for (int y = 0; y < kCells; ++y) {
                // The tile model spans -5 to 5 around its origin, so it is placed at the cell's
                // centre: cell 3 has its centre at 35 and covers 30 to 40.
                const Vector at{kTile * x + kTile / 2, kTile * y + kTile / 2, 0.0f};
                scene->AddTile("benchfloor", &at, (x + y) % 4, 0, nullptr);
            }
        }
    }
    ~TileScene() {
        delete scene;
    }
    // Initialised before the constructor body adds tiles by model name, and destroyed after the
    // scene is deleted.
    krtest::ServeOneText served;
    Scene* scene = nullptr;
    Vector boxMin, boxMax;
};

void BM_SceneHitTest(benchmark::State& state) {
    TileScene tiles;
    const std::vector<Segment> segments = MakeSegments();
    CHitInfo info(0, kAllWalkSurfaces, 0);
    int hits = 0;
    for (auto _ : state) {
        // Started afresh in each iteration, so the counter reports the hits of one pass over the
        // segments.
        hits = 0;
        for (const Segment& segment : segments) {
            // One info object serves all segments, so the previous result is cleared before each
            // test.
            info.Reset();
            const float start[3] = {segment.start.x, segment.start.y, segment.start.z};
            const float end[3] = {segment.end.x, segment.end.y, segment.end.z};
            hits += tiles.scene->HitTest(start, end, nullptr, &info) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SceneHitTest);

void BM_GridBoxOnly(benchmark::State& state) {
    // Only the box is used here; the full scene is built outside the timed loop.
    TileScene tiles;
    const std::vector<Segment> segments = MakeSegments();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Segment& segment : segments)
            hits += IntersectSegmentAABB(segment.start, segment.end, tiles.boxMin, tiles.boxMax) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_GridBoxOnly);

}  // namespace
