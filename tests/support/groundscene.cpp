/*
 * Builds a scene with a tile grid and lays one tile in each cell, column by column. The scene
 * belongs to the GroundScene, whichever constructor was used, while added objects belong to the
 * caller.
 */
#include "support/groundscene.h"

#include "support/tilemodels.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace krtest {

std::string GroundTileModelText(const std::string& name) {
    TileModelOptions options;
    options.floor = false;
    options.mainLights = false;
    options.sourceMarkers = false;
    return TileModelText(name, options);
}

GroundScene::GroundScene(const std::string& tileModel, int columns, int rows, const std::vector<float>& columnHeights)
    : GroundScene(Scene::Create("groundscene"), tileModel, columns, rows, columnHeights) {}

GroundScene::GroundScene(Scene* scene, const std::string& tileModel, int columns, int rows,
                         const std::vector<float>& columnHeights)
    : scene_(scene) {
    scene_->CreateTileGrid(columns, rows, 0, 0, 10.0f);
    for (int c = 0; c < columns; ++c) {
        // Columns past the end of the list stand at 0: with heights {0, 2} and three columns, the
        // last is at 0.
        const float height = c < static_cast<int>(columnHeights.size()) ? columnHeights[static_cast<size_t>(c)] : 0.0f;
        for (int r = 0; r < rows; ++r) {
            // Tiles are placed by their centre, so column 1, row 2 goes to (15, 25) and covers x
            // 10..20, y 20..30.
            const Vector at(10.0f * static_cast<float>(c) + 5.0f, 10.0f * static_cast<float>(r) + 5.0f, height);
            scene_->AddTile(tileModel.c_str(), &at, 0, 0, nullptr);
        }
    }
}

GroundScene::~GroundScene() { delete scene_; }

Gob* GroundScene::AddObject(const std::string& model, const Vector& position) {
    Gob* object = VeyObjectCreate(model.c_str(), nullptr, nullptr);
    if (object == nullptr) return nullptr;
    // Placed first, so the object is already at its position when it enters the scene.
    object->SetPosition(position);
    object->AddToScene(scene_);
    return object;
}

}  // namespace krtest
