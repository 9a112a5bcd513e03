// Scenes on the real engine for ground-following tests and benchmarks: a
// tile grid of 10 x 10 walk-mesh tiles, flat or with columns raised into
// steps, and objects standing on the ground.
#pragma once

#include <string>
#include <vector>

#include "veymath/vector.h"

class Scene;
struct Gob;

namespace krtest {

// The text of a tile model with only a walk mesh over -5..5 at height 0.
std::string GroundTileModelText(const std::string& name);

class GroundScene {
public:
    // columns x rows tiles of the (loadable) tile model, column c standing at
    // columnHeights[c] (0 where the list is short). Tile (c, r) covers
    // x 10c..10c+10 and y 10r..10r+10.
    GroundScene(const std::string& tileModel, int columns, int rows, const std::vector<float>& columnHeights = {});
    // The same tiles laid into a scene made by the caller (a counting one, for
    // instance), which is owned from now on.
    GroundScene(Scene* scene, const std::string& tileModel, int columns, int rows,
                const std::vector<float>& columnHeights = {});
    // Deletes the scene; objects still in it leave it first.
    ~GroundScene();
    GroundScene(const GroundScene&) = delete;
    GroundScene& operator=(const GroundScene&) = delete;

    Scene* Get() const { return scene_; }
    // An object of the (loadable) model at the position, in the scene; the
    // caller deletes it. Null when the model does not load.
    Gob* AddObject(const std::string& model, const Vector& position);

private:
    Scene* scene_;
};

}  // namespace krtest
