// The view-volume walk over the BSP of a 32 x 32 tile grid against testing every
// leaf's box against the same planes, for one perspective view over the grid.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "veymath/geometry.h"
#include "veyra/scene/bsp.h"

namespace {

struct View {
    Vector eye{160.0f, -40.0f, 60.0f};
    List<Plane> planes;
};

// Side, top and bottom planes through the eye and a far plane at `farDistance`,
// normals outward.
View MakeView(float farDistance) {
    View view;
    const Vector forward = Vector(0.0f, 1.0f, -0.6f).Normalized();
    const Vector right(1.0f, 0.0f, 0.0f);
    const Vector up = CrossProduct(right, forward);
    const float half = 0.5f;  // radians, about a 57-degree field
    auto add = [&](Vector normal, float extra) {
        normal.Normalize();
        AddPlane(view.planes, normal.x, normal.y, normal.z, -DotProduct(normal, view.eye) - extra);
    };
    add(right * std::cos(half) - forward * std::sin(half), 0.0f);
    add(-right * std::cos(half) - forward * std::sin(half), 0.0f);
    add(up * std::cos(half) - forward * std::sin(half), 0.0f);
    add(-up * std::cos(half) - forward * std::sin(half), 0.0f);
    add(forward, farDistance);
    return view;
}

std::unique_ptr<BSPNode> Grid32() {
    TileSize = 10.0f;
    return std::unique_ptr<BSPNode>(BuildAreaBSP({0, 0, -30}, {320, 320, 330}, 32, 32));
}

int visitedLeaves = 0;

void CountLeaf(BSPNode* node, Scene*, const List<Plane>*) {
    visitedLeaves += node->IsLeaf() ? 1 : 0;
}

void BM_VisitFrustum(benchmark::State& state) {
    auto root = Grid32();
    const View view = MakeView(static_cast<float>(state.range(0)));
    for (auto _ : state) {
        visitedLeaves = 0;
        BSPVisitFrustum(root.get(), view.eye, &view.planes, &CountLeaf, nullptr);
        benchmark::DoNotOptimize(visitedLeaves);
    }
    state.counters["leaves"] = visitedLeaves;
}
// A far view over most of the grid, and a near one over a corner of it.
BENCHMARK(BM_VisitFrustum)->Arg(150)->Arg(40);

void BM_EveryLeafAgainstPlanes(benchmark::State& state) {
    auto root = Grid32();
    const View view = MakeView(static_cast<float>(state.range(0)));
    std::vector<BSPNode*> leaves;
    BSPVisitAll(root.get(),
                [](BSPNode* node, void* context) {
                    if (node->IsLeaf()) static_cast<std::vector<BSPNode*>*>(context)->push_back(node);
                },
                &leaves);
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (BSPNode* leaf : leaves) {
            bool outside = false;
            for (const Plane& plane : view.planes) {
                if (PlaneBoxCornerDistance(leaf->boxMin, leaf->boxMax, plane) > 0.0f) {
                    outside = true;
                    break;
                }
            }
            inside += outside ? 0 : 1;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["leaves"] = inside;
}
BENCHMARK(BM_EveryLeafAgainstPlanes)->Arg(150)->Arg(40);

}  // namespace
