// Static vertex lighting: vertex colours and light directions of a small mesh
// against values worked out by hand, the colour buffers' life and the
// notifications to the vertex primitive, dirty leaves of changed static lights
// and the relighting of those leaves' tiles.
#include "veyra/scene/staticlighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/trianglebin.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// A 2 x 2 square centred on the node's origin in the plane z = 0, facing +z.
const char* kPane =
    "node trimesh sl_glass\n  parent sl_pane\n  verts 4\n    -1 -1 0\n    1 -1 0\n    1 1 0\n    -1 1 0\n"
    "  faces 2\n    0 1 2 1 0 0 0 1\n    0 2 3 1 0 0 0 1\nendnode\n";

// Counts the two notifications of the static lighting.
class CountingPrimitive : public VertexPrimitiveFlat {
public:
    using VertexPrimitiveFlat::VertexPrimitiveFlat;
    // Both overrides replace the base class's work and only count, so a test sees how often the
    // lighting reported new colours apart from how often it made or freed buffers.
    void OnVertexColorsChanged() override { ++colorsChanged; }
    void MarkDirty() override { ++buffersChanged; }
    int colorsChanged = 0;
    int buffersChanged = 0;
};

// Makes a static light without node or object. Position and world position are both set to the
// same point, because no parent exists from which the world position could be derived.
std::unique_ptr<PartLight> MakeLight(Vector position, float radius, Vector colour, int ambientOnly = 0) {
    auto light = std::make_unique<PartLight>(nullptr, nullptr);
    light->position = position;
    light->worldPosition = position;
    light->radius = radius;
    light->color = colour;
    light->ambientOnly = ambientOnly;
    light->isDynamic = 0;
    return light;
}

// Reads the packed colours back from the mesh's buffer, one 32-bit word for each vertex. The
// result is empty when the buffer cannot be locked, and the callers that use .at(0) then fail with
// an exception.
std::vector<uint32_t> Colours(const PartTriMesh* mesh, int count) {
    std::vector<uint32_t> colours;
    const auto* bytes = static_cast<const uint8_t*>(veyBufferLock(mesh->ownedBuffer, 0, 0, 24));
    if (bytes == nullptr) return colours;
    for (int v = 0; v < count; ++v) {
        uint32_t word = 0;
        // Copying the bytes avoids reading a uint32_t through a byte pointer, which would break
        // the aliasing rules.
        std::memcpy(&word, bytes + v * 4, 4);
        colours.push_back(word);
    }
    veyBufferUnlock(mesh->ownedBuffer);
    return colours;
}

// Reads tightly packed triples, so vertex v starts at float 3 * v; an empty result means that the
// lock failed.
std::vector<Vector> Floats(int buffer, int count) {
    std::vector<Vector> out;
    const auto* data = static_cast<const float*>(veyBufferLock(buffer, 0, 0, 24));
    if (data == nullptr) return out;
    for (int v = 0; v < count; ++v) out.push_back({data[v * 3], data[v * 3 + 1], data[v * 3 + 2]});
    veyBufferUnlock(buffer);
    return out;
}

class StaticLightingTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Model* model = LoadModel("sl_pane", kPane);
        ASSERT_NE(model, nullptr);
        // The node belongs to the cached model and is shared by every mesh a test makes, so a test
        // that changes its render or renderHint field affects all of them and sets it back at the
        // end.
        node_ = MdlNode::AsTriMesh(MdlNode::FindByName(model->root, "sl_glass"));
        ASSERT_NE(node_, nullptr);
        ASSERT_EQ(node_->vertexCount, 4);
    }
    void TearDown() override {
        // The list of dirty leaves is global, so it is emptied here to keep the marks of one test
        // out of the next.
        DirtyLightLeaves.SetCount(0);
        SceneTest::TearDown();
    }
    // A mesh part of the pane, of no object, at a position.
    std::unique_ptr<PartTriMesh> MakeMesh(Vector position = {}) {
        auto mesh = std::make_unique<PartTriMesh>(node_, nullptr);
        mesh->position = position;
        // The mesh owns the primitive, while primitive_ keeps only the newest one: after a second
        // MakeMesh the counters of the first mesh can no longer be read through it.
        primitive_ = new CountingPrimitive(mesh.get());
        mesh->vertexPrimitive = primitive_;
        return mesh;
    }

    MdlNodeTriMesh* node_ = nullptr;
    CountingPrimitive* primitive_ = nullptr;  // owned by its mesh
};

TEST_F(StaticLightingTest, VertexColoursFollowDistanceFacingAndSelfIllumination) {
    const float h = std::sqrt(7.0f);  // every vertex lies 3 from a light at this height over the centre
    // The expected words follow from attenuation 1 - distance / radius, here 1 - 3 / 6 = 0.5.
    // Without the normal's share, white gives 0.5 x 255 = 127.5, stored as 0x80. The colour (1,
    // 0.5, 0) gives 0x80, 0x40 and 0x00, with red in the lowest byte and 0xFF on top.
    // Self-illumination (0.2, 0.4, 0.6) gives 51, 102 and 153, that is 0x33, 0x66 and 0x99.
    const struct {
        const char* what;
        float height, radius;
        Vector colour;
        int ambientOnly;
        Vector selfIllumination;
        uint32_t expected;
    } cases[] = {
        // 0.5 attenuation x cos = sqrt(7) / 3 gives 0.441, 112 of 255
        {"attenuated and turned", h, 6.0f, {1, 1, 1}, 0, {}, 0xFF707070u},
        {"ambient only ignores the normal", -h, 6.0f, {1, 1, 1}, 1, {}, 0xFF808080u},
        {"channels packed red low", h, 6.0f, {1, 0.5f, 0}, 1, {}, 0xFF004080u},
        {"back-facing: self-illumination only", -h, 6.0f, {1, 1, 1}, 0, {0.2f, 0.4f, 0.6f}, 0xFF996633u},
        {"beyond the radius adds nothing", h, 2.0f, {1, 1, 1}, 1, {0.2f, 0.4f, 0.6f}, 0xFF996633u},
        {"clamped to one", h, 6.0f, {4, 4, 4}, 1, {}, 0xFFFFFFFFu},
        {"radius 0 is no light", h, 0.0f, {1, 1, 1}, 1, {}, 0xFF000000u},
    };
    for (const auto& c : cases) {
        // A new mesh for each case starts both counters at zero and has no buffer yet, which the
        // counts of exactly one below depend on.
        auto mesh = MakeMesh();
        mesh->selfIllumColor = c.selfIllumination;
        auto light = MakeLight({0, 0, c.height}, c.radius, c.colour, c.ambientOnly);
        List<PartLight*> lights;
        lights.Add(light.get());
        LightMeshVertices(mesh.get(), lights);
        ASSERT_NE(mesh->ownsBuffer, 0) << c.what;
        EXPECT_EQ(mesh->extraBuffer, -1) << c.what << ": no directions for render hint 1";
        // Four vertices of four bytes each.
        EXPECT_EQ(veyBufferGetSize(mesh->ownedBuffer), 16);
        for (uint32_t colour : Colours(mesh.get(), 4)) EXPECT_EQ(colour, c.expected) << c.what;
        EXPECT_EQ(primitive_->buffersChanged, 1) << c.what;
        EXPECT_EQ(primitive_->colorsChanged, 1) << c.what;
    }
    EXPECT_EQ(PackVertexColor(0.5f, 0.5f, 0.5f), 0xFF808080u);
    // Values are clamped to 0..1 before packing, and NaN must come out as 0. NaN compares false
    // with every bound, so the order of the comparisons in the clamp matters.
    EXPECT_EQ(PackVertexColor(-1.0f, 2.0f, NAN), 0xFF00FF00u);
}

TEST_F(StaticLightingTest, BuffersAreFreedWithoutLightsAndOnlyLitMeshesGetThem) {
    auto mesh = MakeMesh();
    auto light = MakeLight({0, 0, 2}, 6.0f, {1, 1, 1});
    List<PartLight*> lights;
    lights.Add(light.get());
    List<PartLight*> none;
    LightMeshVertices(mesh.get(), none);
    EXPECT_EQ(mesh->ownsBuffer, 0) << "no lights, black self-illumination: nothing made";
    LightMeshVertices(mesh.get(), lights);
    // The second call finds the buffer already there: it rewrites the colours and reports them,
    // but must not report a new buffer.
    LightMeshVertices(mesh.get(), lights);
    EXPECT_EQ(primitive_->buffersChanged, 1) << "made once";
    EXPECT_EQ(primitive_->colorsChanged, 2);
    LightMeshVertices(mesh.get(), none);
    EXPECT_EQ(mesh->ownsBuffer, 0);
    EXPECT_EQ(mesh->ownedBuffer, -1);
    EXPECT_EQ(primitive_->buffersChanged, 2) << "freed";
    // Self-illumination alone keeps a buffer.
    mesh->selfIllumColor = {0.2f, 0.4f, 0.6f};
    // With no lights the buffer now stays, because the self-illumination is no longer black.
    LightMeshVertices(mesh.get(), none);
    EXPECT_NE(mesh->ownsBuffer, 0);
    EXPECT_EQ(Colours(mesh.get(), 1).at(0), 0xFF996633u);

    // Not lit: meshes of a meshes-only tile and meshes not rendered.
    TileData tile;
    // The tile is declared before the mesh that points to it, so it is destroyed after that mesh.
    tile.meshesOnly = 1;
    auto tileMesh = MakeMesh();
    tileMesh->tile = &tile;
    LightMeshVertices(tileMesh.get(), lights);
    EXPECT_EQ(tileMesh->ownsBuffer, 0);
    node_->render = 0;
    auto hidden = MakeMesh();
    LightMeshVertices(hidden.get(), lights);
    EXPECT_EQ(hidden->ownsBuffer, 0);
    // Restored because the flag sits on the shared model node and not on the mesh.
    node_->render = 1;
    // A null mesh must be accepted and ignored; the check is that the call returns.
    LightMeshVertices(nullptr, lights);
}

TEST_F(StaticLightingTest, NormalMappedMeshesGetWeightedDirectionsInTheirOwnFrame) {
    // This hint makes the lighting fill extraBuffer with one light direction for each vertex, in
    // addition to the colours.
    node_->renderHint = 2;
    // Turned a quarter about z, so the mesh's own x is the world's y.
    auto mesh = MakeMesh({10, 20, 0});
    // The weak light lies at (0, 3, 0.5) from the mesh in world axes. Undoing the quarter turn
    // brings world y onto the mesh's x, which gives (3, 0, 0.5).
    mesh->orientation = EulerDegreesToQuaternion(90.0f, 0.0f, 0.0f);
    auto strong = MakeLight({10, 20, 3}, 100.0f, {1, 1, 1}, 1);
    auto weak = MakeLight({10, 23, 0.5f}, 100.0f, {0.5f, 0.5f, 0.5f}, 1);
    List<PartLight*> lights;
    lights.Add(strong.get());
    LightMeshVertices(mesh.get(), lights);
    ASSERT_NE(mesh->extraBuffer, -1);
    // Four vertices of three floats, 12 bytes each.
    EXPECT_EQ(veyBufferGetSize(mesh->extraBuffer), 48);
    // The positions come from the node's own buffer, so the expected directions use the same
    // vertex order as the lighting.
    const std::vector<Vector> positions = Floats(node_->positionBuffer, 4);
    ASSERT_EQ(positions.size(), 4u);
    // In the mesh's frame the strong light sits at (0, 0, 3) and the weak one at (3, 0, 0.5).
    const Vector strongLocal{0, 0, 3};
    const Vector weakLocal{3, 0, 0.5f};
    std::vector<Vector> directions = Floats(mesh->extraBuffer, 4);
    for (int v = 0; v < 4; ++v) {
        // With a single light the weight cancels out when the direction is normalized, so only the
        // way to the light remains.
        const Vector expected = (strongLocal - positions[v]).Normalized();
        EXPECT_NEAR(directions[v].x, expected.x, 1e-4f) << v;
        EXPECT_NEAR(directions[v].y, expected.y, 1e-4f) << v;
        EXPECT_NEAR(directions[v].z, expected.z, 1e-4f) << v;
    }
    // Two lights: the directions are averaged by their colour sums (ambient-only lights face every way).
    lights.Add(weak.get());
    LightMeshVertices(mesh.get(), lights);
    directions = Floats(mesh->extraBuffer, 4);
    for (int v = 0; v < 4; ++v) {
        const Vector toStrong = strongLocal - positions[v];
        const Vector toWeak = weakLocal - positions[v];
        // The weight is the sum of the colour channels times the attenuation. For the vertex (1,
        // 1, 0) the strong light is 3.317 away and weighs 3 x 0.967 = 2.90; the weak one is 2.291
        // away and weighs 1.5 x 0.977 = 1.47.
        const float strongWeight = 3.0f * (1.0f - toStrong.Magnitude() / 100.0f);
        const float weakWeight = 1.5f * (1.0f - toWeak.Magnitude() / 100.0f);
        const Vector expected = (toWeak.Normalized() * weakWeight + toStrong.Normalized() * strongWeight).Normalized();
        EXPECT_NEAR(directions[v].x, expected.x, 1e-4f) << v;
        EXPECT_NEAR(directions[v].y, expected.y, 1e-4f) << v;
        EXPECT_NEAR(directions[v].z, expected.z, 1e-4f) << v;
    }
    node_->renderHint = 0;
}

class DirtyLeavesTest : public StaticLightingTest {
protected:
    void SetUp() override {
        StaticLightingTest::SetUp();
        scene_ = Scene::Create("lightscene");
        TileSize = 10.0f;
        // The box of 20 x 20 is split into 2 x 2 cells, so each leaf covers 10 x 10 in the plane
        // and the full height from -30 to 50.
        scene_->bspRoot = BuildAreaBSP({0, 0, -30}, {20, 20, 50}, 2, 2);
        // Gives the nodes their contents records, which the tests and the filing of tiles, meshes
        // and grass bins read.
        BSPVisitAll(scene_->bspRoot, Scene::CreateNodeContents, nullptr);
    }
    void TearDown() override {
        // The scene goes before the base tear-down frees the remaining objects. A test that
        // deletes the scene itself sets the pointer to null, which makes this delete do nothing.
        delete scene_;
        StaticLightingTest::TearDown();
    }
    BSPNode* Leaf(float x, float y) { return BSPFindNode(scene_->bspRoot, {x, y, 0}, 0); }

    Scene* scene_ = nullptr;
};

TEST_F(DirtyLeavesTest, AChangedStaticLightMarksTheLeavesItsSphereReachesOnce) {
    // The cells meet at x = 10 and y = 10. Radius 8 about (5, 5) reaches to 13 on both axes and
    // touches all four; radius 6 about (15, 2) spans x 9..21 but y only up to 8, so it touches
    // two. A dynamic light marks none.
    const struct {
        Vector position;
        float radius;
        int dynamic;
        int leaves;
    } cases[] = {
        {{5, 5, 0}, 3.0f, 0, 1},
        {{5, 5, 0}, 8.0f, 0, 4},
        {{15, 2, 0}, 6.0f, 0, 2},
        {{5, 5, 0}, 8.0f, 1, 0},
    };
    for (const auto& c : cases) {
        DirtyLightLeaves.SetCount(0);
        auto light = MakeLight(c.position, c.radius, {1, 1, 1});
        light->isDynamic = c.dynamic;
        scene_->MarkLightDirty(light.get());
        // Marking the same light again must not list its leaves twice, so the expected count stays
        // the same.
        scene_->MarkLightDirty(light.get());
        EXPECT_EQ(DirtyLightLeaves.count, c.leaves) << c.position.x << " " << c.radius;
        for (BSPNode* leaf : DirtyLightLeaves) EXPECT_TRUE(leaf->IsLeaf());
    }
    // A scene without tile grid marks nothing.
    DirtyLightLeaves.SetCount(0);
    Scene* plain = Scene::Create(nullptr);
    auto light = MakeLight({5, 5, 0}, 3.0f, {1, 1, 1});
    plain->MarkLightDirty(light.get());
    EXPECT_EQ(DirtyLightLeaves.count, 0);
    delete plain;
    // A scene's destruction forgets its leaves.
    scene_->MarkLightDirty(light.get());
    delete scene_;
    scene_ = nullptr;
    EXPECT_EQ(DirtyLightLeaves.count, 0);
}

TEST_F(DirtyLeavesTest, AnimatingAStaticLightOfAnObjectMarksItsLeaves) {
    // The flame is a static light, and its radius of 3 about (15, 15) stays inside one cell, so
    // exactly one leaf can be expected.
    PutModel("sl_torch", scenetest::ModelText("sl_torch",
                                              "node light sl_flame\n  parent sl_torch\n  isdynamic 0\n"
                                              "  radius 3\n  color 1 1 1\nendnode\n",
                                              "newanim flicker sl_torch\n  length 1\n  transtime 0\n"
                                              "  node dummy sl_torch\n    parent NULL\n  endnode\n"
                                              "  node light sl_flame\n    parent sl_torch\n  endnode\n"
                                              "doneanim flicker sl_torch\n"));
    Gob* torch = VeyObjectCreate("sl_torch", nullptr, nullptr);
    ASSERT_NE(torch, nullptr);
    torch->SetPosition({15, 15, 0});
    torch->AddToScene(scene_);
    // The animation reports a touched static light as this named event; the callback turns the
    // event into dirty leaves.
    torch->RegisterCallback(&OnStaticLightChanged, "AnimateStaticLight", nullptr);
    ASSERT_EQ(torch->PlayAnimation("flicker", 1.0f, 0, 0.0f), 1);
    // Emptied after placing the torch, so that only marks made by the update are counted.
    DirtyLightLeaves.SetCount(0);
    scene_->Update(0.1f);
    ASSERT_EQ(DirtyLightLeaves.count, 1);
    EXPECT_EQ(DirtyLightLeaves[0], Leaf(15, 15));
}

TEST_F(DirtyLeavesTest, RelightingLightsTheTilesOfDirtyLeavesOnly) {
    // Two tiles, each with one pane mesh over its cell centre, and a static light over the first.
    auto* near = new TileData;
    auto* far = new TileData;
    near->position = {5, 5, 0};
    far->position = {15, 15, 0};
    auto nearMesh = MakeMesh({5, 5, 0});
    auto farMesh = MakeMesh({15, 15, 0});
    near->parts.Add(nearMesh.get());
    far->parts.Add(farMesh.get());
    scene_->AddTileParts(near, nullptr, &near->position);
    scene_->AddTileParts(far, nullptr, &far->position);
    auto light = MakeLight({5, 5, 2}, 4.0f, {1, 1, 1});
    // The manager keeps a plain pointer to the light, so it is taken out again before the light is
    // destroyed.
    scene_->lightManager->AddLight(light.get());
    // A light whose sphere misses the far mesh is not one of its lights.
    scene_->MarkLightDirty(light.get());
    // This light dies at the end of the statement and was never added to the manager. Only its
    // leaf stays marked, so the far tile is relit with no light in reach.
    scene_->MarkLightDirty(MakeLight({15, 15, 50}, 1.0f, {1, 1, 1}).get());
    ASSERT_EQ(DirtyLightLeaves.count, 2);
    scene_->RelightDirtyNodes();
    EXPECT_NE(nearMesh->ownsBuffer, 0);
    EXPECT_EQ(farMesh->ownsBuffer, 0) << "no light reaches it";
    // (1 - sqrt(6) / 4) attenuation x 2 / sqrt(6) facing = 0.3165: 81 of 255
    EXPECT_EQ(Colours(nearMesh.get(), 1).at(0), 0xFF515151u);

    // The whole-node pass lights the node's meshes and walk mesh too.
    auto filed = MakeMesh({5, 5, 0});
    // A walk mesh built from the same pane node, to show that the whole-node pass lights it like
    // any other mesh.
    auto walk = std::make_unique<PartAABB>(node_, nullptr);
    walk->position = {5, 5, 0};
    nodedata* contents = Leaf(5, 5)->contents;
    contents->meshes.Add(filed.get());
    contents->walkMesh = walk.get();
    LightNodeMeshes(Leaf(5, 5), scene_);
    EXPECT_NE(filed->ownsBuffer, 0);
    EXPECT_NE(walk->ownsBuffer, 0);
    // The leaf must let go of these parts before the unique pointers destroy them, since the scene
    // is deleted only in TearDown.
    contents->meshes.SetCount(0);
    contents->walkMesh = nullptr;

    scene_->lightManager->RemoveLight(light.get(), 1);
    // The records belong to the scene now; the meshes stay the test's.
    near->parts.SetCount(0);
    far->parts.SetCount(0);
}

TEST_F(DirtyLeavesTest, AGrassBinIsFiledByTheSphereAroundItsBox) {
    CVeyTriangleBin bin;
    bin.boxMin = {1, 1, 0};
    bin.boxMax = {3, 5, 0};
    EXPECT_TRUE(scene_->AddGrassBin(&bin));
    // The centre is the middle of the box, (2, 3, 0). The radius is half the diagonal of its 2 x 4
    // extent, sqrt(4 + 16) / 2 = 2.236.
    EXPECT_NEAR(bin.centre.x, 2.0f, 1e-6f);
    EXPECT_NEAR(bin.centre.y, 3.0f, 1e-6f);
    EXPECT_NEAR(bin.radius, std::sqrt(20.0f) / 2.0f, 1e-5f);
    EXPECT_EQ(Leaf(2, 3)->contents->grassBins.IndexOf(&bin), 0);
    // The bin is a local variable, so the leaf must forget it before the test returns.
    Leaf(2, 3)->contents->grassBins.SetCount(0);
    Scene* plain = Scene::Create(nullptr);
    // Without a tile grid there is no leaf to file the bin in, and the call reports that with
    // false.
    EXPECT_FALSE(plain->AddGrassBin(&bin));
    delete plain;
}

}  // namespace
