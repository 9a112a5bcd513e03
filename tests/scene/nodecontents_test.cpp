// What the BSP nodes of a tile scene hold: filing by kind with its duplicate
// rules, removal, model uses, tile records and their textures, the contents'
// deletion with the scene and the per-node segment test under its switches.

#include "veyra/scene/nodedata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"

namespace {

// A part test that hits at a set point and counts its calls.
template <class Base>
struct ScriptedHit : Base {
    // Both base classes take a model node and an owner. Both are null here, so the part belongs to
    // no object and the scene that files it may delete it.
    ScriptedHit() : Base(nullptr, nullptr) {}
    // The call is counted before the `hits` check, so a test can tell a part that was asked and
    // missed from one that was not asked. `*hit` is written only on a hit.
    Part* HitTest(Vector, Vector, Vector* hit, CHitInfo*, float) override {
        ++calls;
        if (!hits) return nullptr;
        *hit = point;
        return this;
    }
    // Off by default, so a new part misses until a test sets it.
    bool hits = false;
    Vector point;
    int calls = 0;
};

class NodeContentsTest : public scenetest::SceneTest {
protected:
    // `BuildAreaBSP` gives the nodes and the visit then gives them their contents. `Leaf` and the
    // tests read `contents` without a null check, so the visit must come before anything is filed
    // or looked up.
    void SetUp() override {
        SceneTest::SetUp();
        scene_ = Scene::Create("nodescene");
        TileSize = 10.0f;
        // Two by two cells of 10: the root splits at x = 10.
        scene_->bspRoot = BuildAreaBSP({0, 0, -30}, {20, 20, 50}, 2, 2);
        BSPVisitAll(scene_->bspRoot, Scene::CreateNodeContents, nullptr);
    }
    // Some tests delete the scene themselves and leave `scene_` null, which makes the delete here
    // a no-op. The console switches outlive a test, so they go back to the values that the segment
    // test's table calls the defaults.
    void TearDown() override {
        delete scene_;
        VeyConsoleExecute("hitcheck_static_bsp_parts 1");
        VeyConsoleExecute("hitcheck_static_trimesh_parts 0");
        SceneTest::TearDown();
    }
    // Descends to the cell that holds the point at height 0. Cells are 10 wide, so `Leaf(5, 15)`
    // covers x from 0 to 10 and y from 10 to 20.
    nodedata* Leaf(float x, float y) { return BSPFindNode(scene_->bspRoot, {x, y, 0}, 0)->contents; }

    Scene* scene_ = nullptr;
};

// Six parts are added twice each, and the counts show which lists take a second entry. Lights and
// other parts are kept once, meshes and shadows are stored again, and the walk mesh is a single
// slot rather than a list.
TEST_F(NodeContentsTest, FilesEachKindWithItsDuplicateRule) {
    // Parts of no object: the scene deletes them with the node contents.
    auto* light = new PartLight(nullptr, nullptr);
    // With radius 1 the light spans 4 to 6 on both axes and fits in one cell. The wide light spans
    // 9 to 11 in x, so neither side of the split holds it and it stays in the root node.
    light->position = {5, 5, 0};
    light->radius = 1.0f;
    auto* wideLight = new PartLight(nullptr, nullptr);
    wideLight->position = {10, 5, 0};  // straddles the root's plane
    wideLight->radius = 1.0f;
    auto* mesh = new PartTriMesh(nullptr, nullptr);
    mesh->worldBoundsMin = {11, 11, 0};
    mesh->worldBoundsMax = {12, 12, 1};
    auto* walk = new PartAABB(nullptr, nullptr);
    walk->position = {15, 5, 0};
    auto* other = new Part(nullptr, nullptr);
    other->position = {5, 15, 0};
    auto* shadow = new PartShadow(mesh, light);
    // The two vectors are opposite corners of the shadow's volume, and they put it in the cell
    // around (5, 15), although its mesh lies in another cell.
    shadow->vectors[0] = {1, 11, 0};
    shadow->vectors[1] = {2, 12, 1};
    // Adding a part again still returns true, even where the node keeps its single entry. The
    // result therefore does not tell whether a list grew.
    for (int i = 0; i < 2; ++i)
        for (Part* part : {static_cast<Part*>(light), static_cast<Part*>(wideLight), static_cast<Part*>(mesh),
                           static_cast<Part*>(walk), other, static_cast<Part*>(shadow)})
            EXPECT_TRUE(scene_->AddStaticPart(part, nullptr));

    ASSERT_EQ(Leaf(5, 5)->lights.count, 1);
    EXPECT_EQ(Leaf(5, 5)->lights[0], light);
    ASSERT_EQ(scene_->bspRoot->contents->lights.count, 1);
    EXPECT_EQ(scene_->bspRoot->contents->lights[0], wideLight);
    // Four light adds leave two entries, so the light manager refuses duplicates just as the nodes
    // do.
    EXPECT_EQ(scene_->lightManager->allLights.count, 2);
    EXPECT_EQ(Leaf(15, 15)->meshes.count, 2);
    EXPECT_EQ(Leaf(15, 5)->walkMesh, walk);
    EXPECT_EQ(Leaf(15, 5)->meshes.count, 0);
    EXPECT_EQ(Leaf(5, 15)->otherParts.count, 1);
    EXPECT_EQ(Leaf(5, 15)->shadows.count, 2);

    // Removal takes one occurrence out of the node that holds the part.
    scene_->RemoveStaticPart(mesh);
    // The mesh was filed twice, so one entry is left and the scene still deletes the part. That is
    // why the test does not delete `mesh` or `shadow`, but does delete `walk`, `light` and `other`
    // once no node holds them.
    EXPECT_EQ(Leaf(15, 15)->meshes.count, 1);
    scene_->RemoveStaticPart(shadow);
    EXPECT_EQ(Leaf(5, 15)->shadows.count, 1);
    scene_->RemoveStaticPart(walk);
    EXPECT_EQ(Leaf(15, 5)->walkMesh, nullptr);
    delete walk;
    scene_->RemoveStaticPart(light);
    EXPECT_EQ(Leaf(5, 5)->lights.count, 0);
    // Removing a light must also take it out of the manager's list, or the list would point to
    // freed memory after the delete below.
    EXPECT_EQ(scene_->lightManager->allLights.IndexOf(light), -1);
    delete light;
    scene_->RemoveStaticPart(other);
    scene_->RemoveStaticPart(other);  // held by no node now: nothing happens
    EXPECT_EQ(Leaf(5, 15)->otherParts.count, 0);
    delete other;
}

// A scene without a BSP has nowhere to file a part. Adding reports false and ownership stays with
// the caller, which is what lets this test use a part on the stack.
TEST_F(NodeContentsTest, NothingIsFiledWithoutARoot) {
    Scene* plain = Scene::Create(nullptr);
    Part part(nullptr, nullptr);
    EXPECT_FALSE(plain->AddStaticPart(&part, nullptr));
    plain->RemoveStaticPart(&part);
    const Vector at(5, 5, 0);
    EXPECT_EQ(plain->GetTileDataAt(&at), nullptr);
    delete plain;
}

// The part points to a node inside the model, so the model must live at least as long as the filed
// part. The use taken at filing ensures that, and deleting the scene gives it back.
TEST_F(NodeContentsTest, FiledPartsHoldAModelUseUntilTheSceneGoes) {
    Model* model = LoadModel("nc_holder", "node dummy nc_post\n  parent nc_holder\nendnode\n");
    ASSERT_NE(model, nullptr);
    Model::AddUser(model, this);  // the test's own use keeps the model alive
    // Read after the test's own use was added, so the later comparisons measure only what the
    // scene adds and drops.
    const int before = model->useCount;
    auto* part = new Part(model->root, nullptr);
    part->position = {5, 5, 0};
    ASSERT_TRUE(scene_->AddStaticPart(part, model));
    EXPECT_EQ(model->useCount, before + 1);
    delete scene_;
    // Cleared so that `TearDown` does not delete the scene a second time.
    scene_ = nullptr;
    EXPECT_EQ(model->useCount, before);
    Model::Release(model, this);
}

// The counterpart of the ownerless parts above: a filed part with an owner is left for its object
// to delete, and only the node's entry goes with the scene.
TEST_F(NodeContentsTest, DeletingContentsLeavesObjectsPartsAlone) {
    Gob* object = MakeObject("nc_box", "node dummy nc_lid\n  parent nc_box\nendnode\n", "box");
    ASSERT_NE(object, nullptr);
    object->position = {5, 5, 0};
    object->model->radius = 1.0f;  // its sphere lies in one cell
    Part* owned = object->rootPart;
    owned->position = {5, 5, 0};
    ASSERT_TRUE(scene_->AddStaticPart(owned, nullptr));
    object->AddToScene(scene_);
    EXPECT_EQ(Leaf(5, 5)->objects.count, 1);
    // This takes the object out of the leaf's object list. The test makes no call to remove its
    // root part, which was filed separately as a static part.
    object->AddToScene(nullptr);
    EXPECT_EQ(Leaf(5, 5)->objects.count, 0);
    delete scene_;
    scene_ = nullptr;
    EXPECT_EQ(object->rootPart, owned);
    EXPECT_EQ(owned->owner, object);
}

TEST_F(NodeContentsTest, TileRecordsAndTheirTextures) {
    BSPNode* leaf = BSPFindNode(scene_->bspRoot, {15, 15, 0}, 0);
    auto* tile = new TileData;
    leaf->contents->tile = tile;  // the leaf owns it now
    auto mesh1 = std::make_unique<PartTriMesh>(nullptr, nullptr);
    auto dummy = std::make_unique<Part>(nullptr, nullptr);
    auto mesh2 = std::make_unique<PartTriMesh>(nullptr, nullptr);
    // The tile only borrows these parts. The unique pointers free them when the test ends, before
    // `TearDown` deletes the scene and the tile with it, so deleting a tile must not touch its
    // parts.
    tile->parts.Add(mesh1.get());
    tile->parts.Add(dummy.get());
    tile->parts.Add(mesh2.get());

    const Vector inside(12, 18, 3), elsewhere(5, 5, 0);
    // The lookup goes by cell, not by exact place: (12, 18) falls in the same cell as (15, 15).
    EXPECT_EQ(scene_->GetTileDataAt(&inside), tile);
    EXPECT_EQ(scene_->GetTileDataAt(&elsewhere), nullptr);
    List<CVeyTexture*> textures;
    scene_->GetTileTexturesAt(&inside, &textures);
    // One entry for each of the two meshes; the plain part between them gives none.
    EXPECT_EQ(textures.count, 2);
    // The list still holds two entries from the call before. A count of 0 afterwards shows that
    // the call empties the list even when it finds no tile.
    scene_->GetTileTexturesAt(&elsewhere, &textures);
    EXPECT_EQ(textures.count, 0);
}

TEST_F(NodeContentsTest, TilePartsAreFiledAndRemovedWithTheirModelUses) {
    Model* model = LoadModel("nc_tile", "node dummy nc_tilepost\n  parent nc_tile\nendnode\n");
    ASSERT_NE(model, nullptr);
    Model::AddUser(model, this);
    const int before = model->useCount;
    auto* tile = new TileData;
    auto* walk = new PartAABB(model->root, nullptr);
    walk->position = {15, 5, 0};
    auto* mesh = new PartTriMesh(model->root, nullptr);
    // The bounds, and the light's reach of 13 to 17 in x and 3 to 7 in y, stay inside one cell, so
    // the three parts land in the same leaf as the tile.
    mesh->worldBoundsMin = {11, 1, 0};
    mesh->worldBoundsMax = {19, 9, 1};
    auto* light = new PartLight(nullptr, nullptr);
    light->position = {15, 5, 4};
    light->radius = 2.0f;
    tile->parts.Add(walk);
    tile->parts.Add(mesh);
    tile->parts.Add(light);
    const Vector at(15, 5, 0), empty(5, 5, 0);
    scene_->AddTileParts(tile, &tile->parts, &at);
    nodedata* leaf = Leaf(15, 5);
    EXPECT_EQ(leaf->tile, tile);
    EXPECT_EQ(leaf->walkMesh, walk);
    EXPECT_EQ(leaf->meshes.count, 1);
    EXPECT_EQ(leaf->lights.count, 1);
    // Three parts are filed but only two uses are added, because the light has no node of the
    // model.
    EXPECT_EQ(model->useCount, before + 2);

    scene_->RemoveTileAt(&empty);  // no tile there: nothing happens
    EXPECT_EQ(leaf->tile, tile);
    // Undoes each effect of `AddTileParts`: the tile record, the walk mesh slot, both lists, the
    // light manager's entry and the two model uses.
    scene_->RemoveTileAt(&at);
    EXPECT_EQ(leaf->tile, nullptr);
    EXPECT_EQ(leaf->walkMesh, nullptr);
    EXPECT_EQ(leaf->meshes.count, 0);
    EXPECT_EQ(leaf->lights.count, 0);
    EXPECT_EQ(scene_->lightManager->allLights.count, 0);
    EXPECT_EQ(model->useCount, before);
    Model::Release(model, this);
}

TEST_F(NodeContentsTest, PartTreesFileTheirLights) {
    PartLight lamp(nullptr, nullptr);
    lamp.position = {5, 15, 0};
    lamp.radius = 1.0f;
    Part root(nullptr, nullptr);
    root.children.Add(&lamp);
    // The root is a plain part, so the lamp is filed only if the walk goes down into the children.
    scene_->AddPartTree(&root);
    EXPECT_EQ(Leaf(5, 15)->lights.count, 1);
    scene_->RemovePartTree(&root);
    EXPECT_EQ(Leaf(5, 15)->lights.count, 0);
    // The lamp lives on the stack. Emptying the list first keeps the root's destruction from
    // reaching it.
    root.children.SetCount(0);
}

TEST_F(NodeContentsTest, PolygonsTakeTheHeightOfTheTileUnderTheirCentroid) {
    auto* tile = new TileData;
    tile->position = {15, 15, 2.5f};
    BSPFindNode(scene_->bspRoot, tile->position, 0)->contents->tile = tile;
    List<Vector> onTile, offTile;
    // The centroid of these two points is (15, 14), inside the tile's cell, so both heights become
    // 2.5. The other polygon's centroid is (2, 2), where no tile lies, and its points keep 9 and
    // 7.
    onTile.Add({11, 11, 9});
    onTile.Add({19, 17, -1});
    offTile.Add({1, 1, 9});
    offTile.Add({3, 3, 7});
    scene_->AddPolygon(onTile, {});
    scene_->AddPolygon(offTile, {});
    ASSERT_EQ(scene_->polygons.count, 2);
    EXPECT_FLOAT_EQ(scene_->polygons[0][0].z, 2.5f);
    EXPECT_FLOAT_EQ(scene_->polygons[0][1].z, 2.5f);
    EXPECT_FLOAT_EQ(scene_->polygons[1][0].z, 9.0f);
    EXPECT_FLOAT_EQ(scene_->polygons[1][1].z, 7.0f);
}

TEST_F(NodeContentsTest, ShadowAndBeamVolumesAreDeletedPerNode) {
    // The volumes refer to this mesh on the stack. They are deleted within the test, while the
    // mesh still exists, and not left to the scene in `TearDown`.
    PartTriMesh mesh(nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* shadow = new PartShadow(&mesh, nullptr);
        auto* beam = new PartBeam(&mesh, nullptr);
        shadow->vectors[0] = beam->vectors[0] = {1, 1, 0};
        shadow->vectors[1] = beam->vectors[1] = {2, 2, 1};
        scene_->AddStaticPart(shadow, nullptr);
        scene_->AddStaticPart(beam, nullptr);
    }
    BSPNode* leaf = BSPFindNode(scene_->bspRoot, {1, 1, 0}, 0);
    EXPECT_EQ(leaf->contents->shadows.count, 2);
    EXPECT_EQ(leaf->contents->beams.count, 2);
    BSPVisitAll(scene_->bspRoot, DeleteNodeShadows, nullptr);
    EXPECT_EQ(leaf->contents->shadows.count, 0);
    EXPECT_EQ(leaf->contents->beams.count, 2);
    // Works on the one node it is given, while the shadows above were deleted by a visit to the
    // whole tree.
    DeleteNodeBeams(leaf);
    EXPECT_EQ(leaf->contents->beams.count, 0);
}

// The scripted parts hit whatever segment they get, so the results depend only on which parts the
// node asks, in what order, and what it does with the answer.
TEST_F(NodeContentsTest, NodeRayTestFollowsTheConsoleSwitches) {
    auto* walk = new ScriptedHit<PartAABB>;
    walk->position = {5, 5, 0};
    walk->hits = true;
    walk->point = {5, 5, 0};
    auto* mesh = new ScriptedHit<PartTriMesh>;
    mesh->worldBoundsMin = {4, 4, 0};
    mesh->worldBoundsMax = {6, 6, 2};
    mesh->hits = true;
    mesh->point = {5, 5, 1};
    scene_->AddStaticPart(walk, nullptr);
    scene_->AddStaticPart(mesh, nullptr);
    BSPNode* leaf = BSPFindNode(scene_->bspRoot, {5, 5, 0}, 0);

    struct Case {
        const char* bsp;
        const char* trimesh;
        bool hit;
        // The z of the segment's end after the call. A mesh hit moves it to the hit point at 1; a
        // walk mesh hit leaves it alone, so it stays at -5 although the call returns true.
        float endZ;
        int meshCalls;
        int walkCalls;
    };
    const Case cases[] = {
        {"1", "0", true, -5, 0, 1},  // the defaults: only the walk mesh stops a segment
        {"1", "1", true, 1, 1, 1},   // the mesh's hit shortens the segment first
        {"0", "1", true, 1, 1, 0},
        {"0", "0", false, -5, 0, 0},
    };
    for (const Case& c : cases) {
        VeyConsoleExecute((std::string("hitcheck_static_bsp_parts ") + c.bsp).c_str());
        VeyConsoleExecute((std::string("hitcheck_static_trimesh_parts ") + c.trimesh).c_str());
        // The same two parts serve each case, so their counts start again at zero. The end point
        // is also made anew below, since the call may move it.
        walk->calls = mesh->calls = 0;
        const Vector start(5, 5, 10);
        Vector end(5, 5, -5), hit;
        EXPECT_EQ(NodeRayTest(leaf, &start, &end, &hit), c.hit) << c.bsp << c.trimesh;
        EXPECT_FLOAT_EQ(end.z, c.endZ) << c.bsp << c.trimesh;
        EXPECT_EQ(mesh->calls, c.meshCalls) << c.bsp << c.trimesh;
        EXPECT_EQ(walk->calls, c.walkCalls) << c.bsp << c.trimesh;
    }
    // A null node is answered before the other pointers are read, as they are null too.
    EXPECT_FALSE(NodeRayTest(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
