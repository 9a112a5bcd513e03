// Static shadow and beam volumes of a tile scene, rebuilt by the scene's
// static-lighting refresh from its large shadow lights.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "support/tilemodels.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

struct Volumes {
    int shadows = 0;
    int beams = 0;
};

void CountVolumes(BSPNode* node, void* context) {
    auto* volumes = static_cast<Volumes*>(context);
    if (node->contents == nullptr) return;
    volumes->shadows += node->contents->shadows.count;
    volumes->beams += node->contents->beams.count;
}

class StaticShadows : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scenetest::InstallModelHook(&files_);
        krtest::TileModelOptions options;
        options.texture = "ss_floor";
        // A pillar top above the tile's base casts a shadow; a beaming mesh casts a beam.
        options.extraNodes =
            krtest::TileSquareNode("trimesh", "ss_top", "ss_tile", -1, -1, 1, 1, 2.0f, 1, "  bitmap ss_top\n") +
            krtest::TileSquareNode("trimesh", "ss_ray", "ss_tile", -1, -1, 1, 1, 3.0f, 1,
                                   "  bitmap ss_ray\n  beaming 1\n");
        files_["ss_tile.mdl"] = krtest::TileModelText("ss_tile", options);
        VeyShadowsOn();
    }
    void TearDown() override {
        delete scene_;
        VeyShadowsOn();
        scenetest::FreeAllObjectsAndModels();
        scenetest::RemoveModelHook();
        TileSize = 10.0f;
        RenderFixture::TearDown();
    }

    // A 2 x 1 grid with the tile in cell 0 and a sun of the given radius high above.
    void Build(int meshesOnly, float sunRadius) {
        scene_ = Scene::Create("shadowscene");
        scene_->CreateTileGrid(2, 1, 0, 0, 10.0f);
        const Vector at(5, 5, 0);
        scene_->AddTile("ss_tile", &at, 0, meshesOnly, nullptr);
        files_["ss_sun.mdl"] = scenetest::ModelText(
            "ss_sun", "node light sun\n  parent ss_sun\n  radius " + std::to_string(sunRadius) +
                          "\n  shadow 1\n  lightpriority 1\nendnode\n");
        Gob* sun = VeyObjectCreate("ss_sun", nullptr, nullptr);
        ASSERT_NE(sun, nullptr);
        sun->SetPosition(Vector(5, 5, 100));
        sun->AddToScene(scene_);
    }

    Volumes Count() {
        Volumes volumes;
        BSPVisitAll(scene_->bspRoot, &CountVolumes, &volumes);
        return volumes;
    }

    std::map<std::string, std::string> files_;
    Scene* scene_ = nullptr;
};

TEST_F(StaticShadows, LargeLightsGiveRaisedMeshesTheirVolumes) {
    const struct {
        const char* what;
        int meshesOnly;
        float sunRadius;
        bool shadowsOn;
        int shadows, beams;
    } cases[] = {
        {"sun", 0, 2000.0f, true, 1, 1},  // the floor at the base height casts nothing
        {"small light", 0, 999.0f, true, 0, 0},
        {"meshes-only tile", 1, 2000.0f, true, 0, 0},
        {"shadows off", 0, 2000.0f, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delete scene_;
        scene_ = nullptr;
        scenetest::FreeAllObjectsAndModels();
        Build(c.meshesOnly, c.sunRadius);
        if (!c.shadowsOn) VeyShadowsOff();
        scene_->RefreshStaticGeometry();
        Volumes volumes = Count();
        EXPECT_EQ(volumes.shadows, c.shadows);
        EXPECT_EQ(volumes.beams, c.beams);
        // A second refresh replaces the volumes instead of adding to them.
        scene_->RebuildStaticLighting();
        volumes = Count();
        EXPECT_EQ(volumes.shadows, c.shadows);
        EXPECT_EQ(volumes.beams, c.beams);
        VeyShadowsOn();
    }
}

TEST_F(StaticShadows, AShadowVolumeReachesFromItsMeshAwayFromTheLight) {
    Build(0, 2000.0f);
    scene_->RebuildStaticLighting();
    PartShadow* shadow = nullptr;
    BSPVisitAll(
        scene_->bspRoot,
        [](BSPNode* node, void* found) {
            if (node->contents != nullptr && node->contents->shadows.count > 0)
                *static_cast<PartShadow**>(found) = node->contents->shadows[0];
        },
        &shadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->indexCount, 6 * 4);  // the square's four outer edges
    EXPECT_EQ(shadow->vertexCount, 2 * 4 + 2);
    // The box spans the top square and reaches down from it, below the light.
    EXPECT_LE(shadow->vectors[0].x, 4.0f + 1e-3f);
    EXPECT_GE(shadow->vectors[1].x, 6.0f - 1e-3f);
    EXPECT_LT(shadow->vectors[0].z, 2.0f);
    EXPECT_LT(shadow->vectors[1].z, 100.0f);
}

}  // namespace
