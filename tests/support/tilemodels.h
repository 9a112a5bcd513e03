// Small text tile models for scene tests and benchmarks: a floor slab with an
// "aabb" walk mesh, the main-light and source-light markers named after the
// model, an optional animated sub-tree and an optional fade mesh. The texts go
// through the model loader's text input like any model.
#pragma once

#include <string>

namespace krtest {

struct TileModelOptions {
    float half = 5.0f;        // the slab spans -half..half in x and y about the model origin
    float height = 0.0f;      // z of the floor and the walk mesh
    std::string texture;      // floor bitmap; empty: model name + "_floor"
    int surface = 1;          // surfacemat row of every walk-mesh face
    bool floor = true;        // the floor mesh, named model name + "_floor"
    bool walkMesh = true;     // the walk mesh, named model name + "_walk"
    bool mainLights = true;   // lights model name + "ml1" and + "ml2"
    bool sourceMarkers = true;  // dummies model name + "sl1" and + "sl2"
    bool animated = false;    // dummy model name + "a" holding an animated mesh
    int fadeMesh = 0;         // tilefade value of an extra mesh named model name + "_fade" (0: none)
    std::string extraNodes;   // more node blocks, each with its own "parent" line
    std::string tail;         // animations after the geometry
};

// The whole model text, root dummy named after the model.
std::string TileModelText(const std::string& name, const TileModelOptions& options = {});

// A node block of a two-face square (x0, y0)-(x1, y1) at height z facing +z,
// faces using surfacemat row `surface`; "aabb" kinds get a matching tree.
// `extra` lines go before "endnode".
std::string TileSquareNode(const std::string& kind, const std::string& name, const std::string& parent, float x0,
                           float y0, float x1, float y1, float z, int surface = 1, const std::string& extra = "");

// A static light node at the position.
std::string TileLightNode(const std::string& name, const std::string& parent, float x, float y, float z,
                          float radius = 5.0f);

// A plain dummy node at the position.
std::string TileDummyNode(const std::string& name, const std::string& parent, float x, float y, float z);

}  // namespace krtest
