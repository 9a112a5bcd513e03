// Building the shadow volume of a 1000-face mesh from one light, against one
// pass over its faces computing their plane distances to the light.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"

namespace {

// A bumpy 25 x 20 grid of quads: 1000 faces with silhouettes along the bumps.
std::string GridModel() {
    // 25 by 20 quads give 1000 faces on 26 by 21, or 546, vertices.
    const int nx = 25, ny = 20;
    std::string body = "newmodel shadowgrid\nbeginmodelgeom shadowgrid\nnode dummy shadowgrid\n  parent NULL\nendnode\n"
                       "node trimesh grid\n  parent shadowgrid\n  verts " +
                       std::to_string((nx + 1) * (ny + 1)) + "\n";
    // Also has to hold two face lines at once: vertex numbers reach 545, so the pair takes at most
    // 52 characters.
    char line[96];
    for (int y = 0; y <= ny; ++y)
        for (int x = 0; x <= nx; ++x) {
            // Heights stay between -1 and 1, with the bumps running along both axes.
            std::snprintf(line, sizeof line, "    %d %d %f\n", x, y, std::sin(x * 0.9f) * std::cos(y * 0.7f));
            body += line;
        }
    body += "  faces " + std::to_string(2 * nx * ny) + "\n";
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            // A row has 26 vertices: x = 2, y = 1 gives corners 28, 29, 55 and 54.
            const int a = y * (nx + 1) + x, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            std::snprintf(line, sizeof line, "    %d %d %d 1 0 0 0 1\n    %d %d %d 1 0 0 0 1\n", a, b, c, a, c, d);
            body += line;
        }
    return body + "endnode\nendmodelgeom shadowgrid\ndonemodel shadowgrid\n";
}

PartTriMesh* GridMesh() {
    // Made once, on the first call, and shared by both benchmarks. A null result is kept too, so
    // both of them then skip.
    static PartTriMesh* mesh = [] {
        std::FILE* file = std::tmpfile();
        const std::string text = GridModel();
        std::fwrite(text.data(), 1, text.size(), file);
        // Writing leaves the position at the end of the file; the model has to be read from its
        // start.
        std::rewind(file);
        Gob* object = VeyObjectCreate(nullptr, "shadowgrid", file);
        return object != nullptr ? object->FindPart("grid")->AsTriMesh() : nullptr;
    }();
    return mesh;
}

ShadowCast Cast() {
    ShadowCast cast;
    // Above the mesh, whose highest point is at most 1.
    cast.light = Vector{3.0f, 4.0f, 6.0f};
    cast.extrusion = 40.0f;
    cast.clip.normal = Vector{0.0f, 0.0f, -1.0f};
    // With a plane written as normal · point + d = 0, this is the level z = -30, below the whole
    // grid.
    cast.clip.d = -30.0f;
    return cast;
}

void BM_BuildShadowVolume(benchmark::State& state) {
    PartTriMesh* mesh = GridMesh();
    if (mesh == nullptr) {
        state.SkipWithError("no grid mesh");
        return;
    }
    const ShadowCast cast = Cast();
    int edges = 0;
    for (auto _ : state) {
        // A new collector for each iteration, so volumes do not pile up; its construction and
        // destruction are timed too.
        CVeyShadowData collector;
        edges = mesh->CastShadowVolumeInto(cast, &collector);
        benchmark::DoNotOptimize(collector.points.items);
    }
    state.counters["edges"] = edges;
}
BENCHMARK(BM_BuildShadowVolume);

void BM_FacePlaneDistances(benchmark::State& state) {
    PartTriMesh* mesh = GridMesh();
    if (mesh == nullptr) {
        state.SkipWithError("no grid mesh");
        return;
    }
    // The faces, with their stored planes, belong to the model node and not to the mesh part.
    const MdlNodeTriMesh* node = MdlNode::AsTriMesh(mesh->node);
    const Vector light = Cast().light;
    for (auto _ : state) {
        int lit = 0;
        // Zero or more means the light lies on the face's front side or in its plane. The sum is
        // kept only so that the loop is not optimised away.
        for (const MaxFace& face : node->faces) lit += DotProduct(face.normal, light) + face.distance >= 0.0f ? 1 : 0;
        benchmark::DoNotOptimize(lit);
    }
    state.counters["faces"] = node->faces.count;
}
BENCHMARK(BM_FacePlaneDistances);

}  // namespace
