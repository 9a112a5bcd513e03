// The tile grid: the closed BSP of CreateTileGrid for several argument sets,
// placing static and animated tiles, flattening, merging, sorting, bounds,
// neighbour links, tile lights and source lights, removal and textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/tilemodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/staticlighting.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilegrid.h"

namespace {

void Collect(BSPNode* node, void* context) { static_cast<std::vector<BSPNode*>*>(context)->push_back(node); }

// Flattens the tree into a list so that the checks can use plain loops and gtest's fatal
// assertions, which need a void function around them and so cannot be used in the same way inside
// a visitor.
std::vector<BSPNode*> AllNodes(BSPNode* root) {
    std::vector<BSPNode*> nodes;
    BSPVisitAll(root, Collect, &nodes);
    return nodes;
}

void ExpectVector(const Vector& actual, const Vector& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class TileGridTest : public scenetest::SceneTest {
protected:
    void TearDown() override {
        // The scene is deleted before the base tear-down frees the remaining objects and the
        // models its tiles were built from.
        delete scene_;
        scene_ = nullptr;
        // CreateTileGrid changes this global, so it is put back for the tests that follow.
        TileSize = 10.0f;
        SceneTest::TearDown();
    }
    // Made while the fixture is constructed, before SetUp installs the model hook; models are
    // loaded only later, in the test bodies.
    Scene* scene_ = Scene::Create("tilescene");
};

TEST_F(TileGridTest, CreateTileGridClosesTheBoxAboveTheCells) {
    const struct {
        int width, height, border;
        uint8_t grass;
        float size;
    } cases[] = {{32, 32, 0, 1, 10.0f}, {32, 32, 2, 0, 10.0f}, {3, 2, 1, 1, 4.0f}, {1, 1, 0, 0, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " border " + std::to_string(c.border));
        delete scene_;
        scene_ = Scene::Create("tilescene");
        // A value that no case uses, so the check after the call proves that the grid sets the
        // global itself.
        TileSize = 1.0f;
        scene_->CreateTileGrid(c.width, c.height, c.border, c.grass, c.size);
        EXPECT_EQ(TileSize, c.size);
        const int w = c.width + 2 * c.border, h = c.height + 2 * c.border;
        // The border adds cells on every side. For 3 x 2 cells of size 4 with border 1, w = 5 and
        // h = 4, the box runs from (-4, -4, -30) to (16, 12, 60). The top is (5 + 1) x 10: it
        // follows the number of cells and not their size.
        const Vector min(-c.size * c.border, -c.size * c.border, -30.0f);
        const Vector max((c.width + c.border) * c.size, (c.height + c.border) * c.size,
                         static_cast<float>(std::max(w, h) + 1) * 10.0f);

        // The chain of faces from the root: z max, z min, y max, y min, x max, x min.
        BSPNode* node = scene_->bspRoot;
        const struct {
            Vector normal;
            bool maxFace;
        } faces[] = {{{0, 0, 1}, true}, {{0, 0, -1}, false}, {{0, 1, 0}, true},
                     {{0, -1, 0}, false}, {{1, 0, 0}, true}, {{-1, 0, 0}, false}};
        for (const auto& face : faces) {
            ASSERT_NE(node, nullptr);
            ExpectVector(node->normal, face.normal, "face normal");
            const Vector& through = face.maxFace ? max : min;
            // The planes obey normal · p + d = 0 with normals pointing out of the box. A top at 60
            // gives d = -60; the bottom at -30 has normal (0, 0, -1) and gives d = -30.
            EXPECT_NEAR(node->d, -DotProduct(face.normal, through), 1e-3f);
            ExpectVector(node->boxMin, min, "face box min");
            ExpectVector(node->boxMax, max, "face box max");
            ASSERT_NE(node->front, nullptr);
            // In front of each face lies the outside, which ends at once in a solid leaf; the way
            // into the box goes on through the back child.
            EXPECT_EQ(node->front->kind, kBSPSolidLeaf);
            // Four corners on the face, in ascending corner number.
            ASSERT_EQ(node->portal.count, 4);
            // Bits 0, 1 and 2 of a corner number say whether x, y and z are at their maximum. The
            // face's axis selects the bit to test: the x max face takes corners 1, 3, 5 and 7, the
            // x min face 0, 2, 4 and 6.
            int axis = face.normal.x != 0 ? 0 : face.normal.y != 0 ? 1 : 2;
            std::vector<int> corners;
            for (int j = 0; j < 8; ++j)
                if ((((j >> axis) & 1) != 0) == face.maxFace) corners.push_back(j);
            for (int k = 0; k < 4; ++k) {
                const int j = corners[static_cast<size_t>(k)];
                ExpectVector(node->portal[k], {(j & 1) ? max.x : min.x, (j & 2) ? max.y : min.y, (j & 4) ? max.z : min.z},
                             "portal corner");
            }
            // After the last face the node stays where it is, so that its back child can be taken
            // as the root of the cells below.
            if (&face != &faces[5]) node = node->back;
        }
        // Below the x min face: the cells, each one tile.
        BSPNode* cells = node->back;
        ASSERT_NE(cells, nullptr);
        ExpectVector(cells->boxMin, min, "cells min");
        ExpectVector(cells->boxMax, max, "cells max");
        int cellLeaves = 0;
        for (BSPNode* n : AllNodes(cells)) {
            // Inner nodes that only split the area are skipped; the leaves alone must have the
            // size of one tile.
            if (n->kind != kBSPCellLeaf) continue;
            ++cellLeaves;
            EXPECT_NEAR(n->boxMax.x - n->boxMin.x, c.size, 1e-3f);
            EXPECT_NEAR(n->boxMax.y - n->boxMin.y, c.size, 1e-3f);
        }
        // The border cells are real cells too, so they are part of the expected number.
        EXPECT_EQ(cellLeaves, w * h);
        // Every node of the tree has empty contents.
        for (BSPNode* n : AllNodes(scene_->bspRoot)) {
            ASSERT_NE(n->contents, nullptr);
            EXPECT_EQ(n->contents->tile, nullptr);
            EXPECT_EQ(n->contents->meshes.count, 0);
        }
        if (c.grass != 0) {
            EXPECT_EQ(scene_->grassBinsBuilt, 1);
            // The extent is divided by 2.6 and rounded up: 32 cells of 10 give 320 / 2.6 = 123.08,
            // so 124 columns. The 3 x 2 grid with border 1 gives 20 / 2.6, so 8, and each column
            // holds 16 / 2.6, so 7.
            ASSERT_EQ(scene_->grassBins.count, static_cast<int>(std::ceil(w * c.size / 2.6f)));
            EXPECT_EQ(scene_->grassBins[0].count, static_cast<int>(std::ceil(h * c.size / 2.6f)));
        } else {
            EXPECT_EQ(scene_->grassBinsBuilt, 0);
        }
    }
}

TEST_F(TileGridTest, TheEditorsGridHasTheDocumentedBox) {
    scene_->CreateTileGrid(32, 32, 0, 1, 10.0f);
    BSPNode* root = scene_->bspRoot;
    ExpectVector(root->boxMin, {0, 0, -30}, "min");
    // The top is (32 + 1) x 10 = 330.
    ExpectVector(root->boxMax, {320, 320, 330}, "max");
    EXPECT_EQ(scene_->grassBins.count, 124);
    // A point inside a cell finds that cell; one outside the box ends in a solid leaf.
    BSPNode* leaf = BSPFindNode(root, {15, 25, 0}, 0.0f);
    ASSERT_EQ(leaf->kind, kBSPCellLeaf);
    ExpectVector(leaf->boxMin, {10, 20, -30}, "cell");
    // The first point lies beyond the x min face and the second above the top at 330, so each
    // falls in front of a face.
    EXPECT_EQ(BSPFindNode(root, {-5, 25, 0}, 0.0f)->kind, kBSPSolidLeaf);
    EXPECT_EQ(BSPFindNode(root, {5, 5, 400}, 0.0f)->kind, kBSPSolidLeaf);
    // A second grid replaces the first.
    scene_->CreateTileGrid(2, 2, 2, 0, 10.0f);
    // Two cells with a border of two on both sides make six, so the box runs from -20 to (2 + 2) x
    // 10 = 40 and its top is (6 + 1) x 10 = 70.
    ExpectVector(scene_->bspRoot->boxMin, {-20, -20, -30}, "second min");
    ExpectVector(scene_->bspRoot->boxMax, {40, 40, 70}, "second max");
}

TEST_F(TileGridTest, AStaticTileIsFlattenedSortedAndFiledInItsCell) {
    PutModel("tg_floor", krtest::TileModelText("tg_floor"));
    scene_->CreateTileGrid(4, 4, 0, 0, 10.0f);
    const Vector at(15, 25, 0);
    // AddTile returns the tile's animated object. A static tile has none, so null here does not
    // mean failure; the record in the cell shows that the tile was placed.
    EXPECT_EQ(scene_->AddTile("tg_floor", &at, 1, 0, nullptr), nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    ASSERT_NE(tile, nullptr);
    ExpectVector(tile->position, at, "position");
    EXPECT_EQ(scene_->CountTileMainLights(&at), 2);
    EXPECT_EQ(scene_->CountTileSourceLights(&at), 2);
    // Removing a tile empties the leaf's contents but keeps the leaf, so this pointer may still be
    // read after RemoveTile.
    nodedata* leaf = BSPFindNode(scene_->bspRoot, at, 0.0f)->contents;
    EXPECT_EQ(leaf->tile, tile);
    ASSERT_NE(leaf->walkMesh, nullptr);
    EXPECT_STREQ(leaf->walkMesh->GetName(), "tg_floor_walk");
    // A quarter turn: the marker at (-2.5, 0, 1) lands at (0, -2.5, 1) about the tile.
    ASSERT_NE(tile->sourceMarker1, nullptr);
    // Turned by 90 degrees about z the marker's offset becomes (0, -2.5, 1), and the tile's
    // position (15, 25, 0) is added to it.
    ExpectVector(tile->sourceMarker1->position, {15, 22.5f, 1}, "marker");
    // The floor spans the cell, rounded to 0.001.
    ExpectVector(tile->boundsMin, {10, 20, 0}, "bounds min");
    ExpectVector(tile->boundsMax, {20, 30, 0}, "bounds max");
    scene_->RemoveTile(&at);
    EXPECT_EQ(scene_->GetTileDataAt(&at), nullptr);
    EXPECT_EQ(leaf->walkMesh, nullptr);
    EXPECT_EQ(scene_->CountTileMainLights(&at), 0);
}

// Builds options from the defaults and one callable that changes them, so that a table row can
// state its options in place.
template <class F>
krtest::TileModelOptions Options(F change) {
    krtest::TileModelOptions options;
    change(options);
    return options;
}

krtest::TileModelOptions Extra(const std::string& nodes) {
    krtest::TileModelOptions options;
    options.extraNodes = nodes;
    return options;
}

// Returns the first part with exactly this name, upper and lower case being distinct, or null. The
// cast serves the loop alone; the list is not changed.
Part* FindIn(const List<Part*>& parts, const char* name) {
    for (Part* part : const_cast<List<Part*>&>(parts))
        if (std::string(part->GetName()) == name) return part;
    return nullptr;
}

TEST_F(TileGridTest, WithoutAGridNothingIsBuiltAndPositionsWithoutATileDoNothing) {
    // The model is an animated one, for which a grid would yield an object; the unchanged object
    // count then shows that AddTile left none behind.
    PutModel("tg_lone", krtest::TileModelText("tg_lone", Options([](auto& o) { o.animated = true; })));
    const Vector at(5, 5, 0);
    const int objectsBefore = scene_->objects.count;
    EXPECT_EQ(scene_->AddTile("tg_lone", &at, 0, 0, nullptr), nullptr);
    EXPECT_EQ(scene_->objects.count, objectsBefore);
    EXPECT_EQ(scene_->CountTileMainLights(&at), 0);
    const Vector white(1, 1, 1);
    scene_->SetTileLightColors(&at, &white, &white);
    EXPECT_EQ(scene_->SetTileSourceLights(&at, nullptr, nullptr), nullptr);
    scene_->RemoveTile(&at);
    EXPECT_FALSE(scene_->ReplaceTileTexture(&at, "tg_new", "tg_lone_floor"));
    // With a grid: an empty cell, and a model that does not load, which leaves an empty record.
    scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
    // Removing or recolouring a cell that holds no tile must simply do nothing.
    scene_->RemoveTile(&at);
    scene_->SetTileLightColors(&at, &white, &white);
    EXPECT_EQ(scene_->AddTile("tg_missing", &at, 0, 0, nullptr), nullptr);
    TileData* empty = scene_->GetTileDataAt(&at);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->parts.count, 0);
    EXPECT_EQ(scene_->CountTileSourceLights(&at), 0);
    // The empty record can be removed like that of any other tile.
    scene_->RemoveTile(&at);
    EXPECT_EQ(scene_->GetTileDataAt(&at), nullptr);
}

TEST_F(TileGridTest, TilesOutsideTheGridEndInASolidLeaf) {
    krtest::TileModelOptions options;
    options.fadeMesh = 4;
    PutModel("tg_out", krtest::TileModelText("tg_out", options));
    scene_->CreateTileGrid(1, 1, 0, 0, 10.0f);
    // The grid is a single cell from 0 to 10, so both negative x positions lie in front of the x
    // min face.
    const Vector inside(5, 5, 0), outside(-5, 5, 0), alsoOutside(-25, 5, 0);
    scene_->AddTile("tg_out", &inside, 0, 0, nullptr);
    scene_->AddTile("tg_out", &outside, 0, 0, nullptr);
    TileData* out = scene_->GetTileDataAt(&outside);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(BSPFindNode(scene_->bspRoot, outside, 0)->kind, kBSPSolidLeaf);
    // Every point beyond the x min face shares that leaf, and so its record.
    scene_->AddTile("tg_out", &alsoOutside, 0, 0, nullptr);
    EXPECT_EQ(scene_->GetTileDataAt(&alsoOutside), out);
    TileData* in = scene_->GetTileDataAt(&inside);
    // The outside tile at (-5, 5) shares an edge with the inside one and counts as its neighbour.
    // The second outside placement reused the record, so there is still one link.
    EXPECT_EQ(in->neighbours.count, 1);
    // Removing by one outside point removes the record for all points that share the leaf, and the
    // inside tile must lose both the link and the linked fade meshes.
    scene_->RemoveTile(&alsoOutside);
    EXPECT_EQ(scene_->GetTileDataAt(&outside), nullptr);
    EXPECT_EQ(in->neighbours.count, 0);
    EXPECT_EQ(in->neighbourMeshes.count, 0);
}

TEST_F(TileGridTest, EmptyMeshesAndSelfReferencingModelsStayBounded) {
    // One mesh has no vertices and one reference names its own model, two inputs that could upset
    // the merging or make the expansion run forever.
    krtest::TileModelOptions options;
    options.extraNodes = "node trimesh tg_bad_empty\n  parent tg_bad\n  bitmap tg_bad_floor\nendnode\n"
                         "node reference tg_bad_self\n  parent tg_bad\n  refModel tg_bad\nendnode\n";
    PutModel("tg_bad", krtest::TileModelText("tg_bad", options));
    scene_->CreateTileGrid(2, 1, 0, 0, 10.0f);
    const Vector first(5, 5, 0), second(15, 5, 0);
    scene_->AddTile("tg_bad", &first, 0, 0, nullptr);
    scene_->AddTile("tg_bad", &second, 0, 0, nullptr);
    // The first placement drops the empty mesh while grouping; a later one keeps it, unmerged.
    EXPECT_EQ(FindIn(scene_->GetTileDataAt(&first)->parts, "tg_bad_empty"), nullptr);
    // Grouping runs only once for each model, at its first placement, so the second tile never
    // goes through the step that drops empty meshes.
    EXPECT_NE(FindIn(scene_->GetTileDataAt(&second)->parts, "tg_bad_empty"), nullptr);
    // The model refers to itself: its floor comes once per expansion, to a bounded depth.
    int floors = 0;
    for (Part* part : scene_->GetTileDataAt(&first)->parts)
        if (std::string(part->GetName()) == "tg_bad_floor") ++floors;
    // One floor belongs to the tile itself, and each level of self-reference adds one more until
    // the depth limit stops the expansion.
    EXPECT_EQ(floors, 1 + kMaxTileReferenceDepth);
    // Those copies share the floor's node: it is not merged into itself.
    auto* floor = MdlNode::AsTriMesh(MaxTree::FindNode(Model::FindCached("tg_bad"), "tg_bad_floor"));
    ASSERT_NE(floor, nullptr);
    // Still the four vertices of one square: merging the copies would have doubled the shared
    // node's own geometry.
    EXPECT_EQ(floor->vertexCount, 4);
    EXPECT_EQ(floor->render, 1);
    scene_->RemoveTile(&first);
    scene_->RemoveTile(&second);
}

TEST_F(TileGridTest, MarkersOnPartsOfTheWrongKind) {
    krtest::TileModelOptions options;
    // The ordinary lights and markers are switched off, so that the two oddly typed nodes are the
    // only ones whose names match.
    options.mainLights = options.sourceMarkers = false;
    options.extraNodes = "node dummy tg_oddml1\n  parent tg_odd\nendnode\n" +
                         krtest::TileSquareNode("trimesh", "tg_oddsl1", "tg_odd", 0, 0, 1, 1, 2, 1, "  bitmap tg_odd_lid\n");
    PutModel("tg_odd", krtest::TileModelText("tg_odd", options));
    scene_->CreateTileGrid(1, 1, 0, 0, 10.0f);
    const Vector at(5, 5, 0);
    scene_->AddTile("tg_odd", &at, 0, 0, nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    // A dummy named as a main light is no light, but it matched and stays.
    EXPECT_EQ(scene_->CountTileMainLights(&at), 0);
    EXPECT_NE(FindIn(tile->parts, "tg_oddml1"), nullptr);
    // A mesh may mark a source light.
    EXPECT_EQ(scene_->CountTileSourceLights(&at), 1);
    EXPECT_EQ(tile->sourceMarker1, FindIn(tile->parts, "tg_oddsl1"));
    PutModel("tg_odd_torch", scenetest::ModelText("tg_odd_torch", ""));
    Gob* torch = VeyObjectCreate("tg_odd_torch", nullptr, nullptr);
    // The same torch is offered for both places. Only the first marker exists, so only the first
    // holder takes it.
    scene_->SetTileSourceLights(&at, torch, torch);
    EXPECT_EQ(tile->sourceLight1, torch);
    EXPECT_EQ(tile->sourceLight2, nullptr);  // no second marker
}

TEST_F(TileGridTest, AnimatedSubTreesBecomeTheTilesObject) {
    // The sub-tree whose name is the model's name followed by "a" becomes an object when it has
    // something to run: an emitter below it, or an animation in the model. A plain dummy of that
    // name stays static, and so does everything in a meshes-only tile.
    const struct {
        const char* model;
        krtest::TileModelOptions options;
        int meshesOnly;
        bool animated;
    } cases[] = {
        {"tg_anim", Options([](auto& o) { o.animated = true; }), 0, true},
        {"tg_flame", Extra("node dummy tg_flamea\n  parent tg_flame\nendnode\n"
                           "node emitter tg_flamefire\n  parent tg_flamea\nendnode\n"), 0, true},
        {"tg_clock", Options([](auto& o) {
             o.extraNodes = "node dummy tg_clocka\n  parent tg_clock\nendnode\n";
             o.tail = "newanim tick tg_clock\n  length 1\nnode dummy tg_clock\n  parent NULL\nendnode\n"
                      "doneanim tick tg_clock\n";
         }), 0, true},
        {"tg_still", Extra("node dummy tg_stilla\n  parent tg_still\nendnode\n"), 0, false},
        {"tg_mesh", Options([](auto& o) { o.animated = true; }), 1, false},
        // The name is exact: "TG_UPPERA" is not the animated sub-tree of tg_upper.
        {"tg_upper", Extra("node dummy TG_UPPERA\n  parent tg_upper\nendnode\n"
                           "node emitter tg_upperfire\n  parent TG_UPPERA\nendnode\n"), 0, false},
    };
    // Eight cells in a row leave room for every case, each placed ten units further along x than
    // the last.
    scene_->CreateTileGrid(8, 1, 0, 0, 10.0f);
    float x = 5.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        PutModel(c.model, krtest::TileModelText(c.model, c.options));
        const Vector at(x, 5, 0);
        x += 10.0f;
        Gob* object = scene_->AddTile(c.model, &at, 0, c.meshesOnly, nullptr);
        TileData* tile = scene_->GetTileDataAt(&at);
        ASSERT_NE(tile, nullptr);
        // The returned object is the only sign of animation; both kinds of tile have a record and
        // keep their floor among its static parts.
        ASSERT_EQ(object != nullptr, c.animated);
        EXPECT_NE(FindIn(tile->parts, (std::string(c.model) + "_floor").c_str()), nullptr);
        if (!c.animated) continue;
        EXPECT_EQ(tile->tileObject, object);
        EXPECT_EQ(object->tile, tile);
        EXPECT_EQ(object->scene, scene_);
        ExpectVector(object->position, at, "object position");
        // The object keeps its root with the animated child only; the rest is static.
        ASSERT_NE(object->rootPart, nullptr);
        // The root part goes to the object together with the animated branch, which is why the
        // record must no longer list a part with the model's own name.
        ASSERT_EQ(object->rootPart->children.count, 1);
        EXPECT_EQ(std::string(object->rootPart->children[0]->GetName()), std::string(c.model) + "a");
        EXPECT_EQ(object->rootPart->owner, object);
        EXPECT_EQ(FindIn(tile->parts, c.model), nullptr);
        // Parts that stayed with the tile no longer belong to any object, so deleting the object
        // cannot take them along.
        for (Part* part : tile->parts) EXPECT_EQ(part->owner, nullptr);
        EXPECT_EQ(object->lights.count, 0);  // the main lights went to the record
        EXPECT_EQ(scene_->CountTileMainLights(&at), 2);
        // The object's animated static lights are relit in the tile scene.
        DirtyLightLeaves.SetCount(0);
        // Fires by hand the event that a playing animation would send. The leaf is marked only if
        // AddTile registered the callback on the new object.
        object->FireEvent("AnimateStaticLight", tile->mainLight1);
        EXPECT_GE(DirtyLightLeaves.IndexOf(BSPFindNode(scene_->bspRoot, at, 0.0f)), 0);
    }
    // Meshes only: no walk mesh, lights or markers stay.
    const Vector meshOnly(45, 5, 0);
    TileData* tile = scene_->GetTileDataAt(&meshOnly);
    EXPECT_EQ(FindIn(tile->parts, "tg_mesh_walk"), nullptr);
    EXPECT_EQ(scene_->CountTileMainLights(&meshOnly), 0);
    EXPECT_EQ(scene_->CountTileSourceLights(&meshOnly), 0);
    EXPECT_EQ(tile->meshesOnly, 1);
}

TEST_F(TileGridTest, PartsAreFlattenedIntoWorldCoordinatesAndReferencesExpanded) {
    PutModel("tg_prop", scenetest::ModelText("tg_prop", krtest::TileSquareNode("trimesh", "tg_prop_box", "tg_prop", 0, 0, 1, 1, 0, 1,
                                                                                 "  position 0 0 2\n  bitmap tg_box\n")));
    krtest::TileModelOptions options;
    // The orientation is an axis and an angle in radians, here a quarter turn about z.
    options.extraNodes = "node dummy tg_nest_arm\n  parent tg_nest\n  position 1 0 0\n  orientation 0 0 1 1.5707963\nendnode\n" +
                         krtest::TileLightNode("tg_nest_lamp", "tg_nest_arm", 2, 0, 1) +
                         "node reference tg_nest_ref\n  parent tg_nest_arm\n  position 0 1 0\n  refModel tg_prop\nendnode\n"
                         "node reference tg_nest_gone\n  parent tg_nest\n  refModel tg_nothing\nendnode\n";
    PutModel("tg_nest", krtest::TileModelText("tg_nest", options));
    scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
    const Vector at(5, 5, 1);
    // A default quaternion, the identity. Passing an orientation at all makes it decide the tile's
    // turn in place of the rotation number.
    const Quaternion none;
    EXPECT_EQ(scene_->AddTile("tg_nest", &at, 0, 0, &none), nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    // The lamp: arm at (1,0,0) turned 90 degrees about z, lamp at (2,0,1) in the arm.
    Part* lamp = FindIn(tile->parts, "tg_nest_lamp");
    ASSERT_NE(lamp, nullptr);
    // The arm's quarter turn takes the lamp's (2, 0) to (0, 2); adding the arm's (1, 0) and the
    // tile's (5, 5) gives (6, 7), and the heights 1 + 1 give 2.
    ExpectVector(lamp->position, {5 + 1, 5 + 2, 1 + 1}, "lamp");
    // Each part now carries its world position itself, so the links to parent and children are
    // cut.
    EXPECT_EQ(lamp->parent, nullptr);
    EXPECT_EQ(lamp->children.count, 0);
    // The referenced model's mesh: reference at (0,1,0) in the arm, box at (0,0,2) in it, turned with the arm.
    Part* box = FindIn(tile->parts, "tg_prop_box");
    ASSERT_NE(box, nullptr);
    // The reference's (0, 1) turns into (-1, 0) and cancels the arm's (1, 0), which leaves the
    // tile's own (5, 5); the height is 1 + 2 = 3.
    ExpectVector(box->position, {5 + 1 - 1, 5, 1 + 2}, "box");
    ASSERT_NE(box->AsTriMesh(), nullptr);
    // The unit square also turns: its x range 0..1 becomes world y 5..6 and its y range 0..1
    // becomes world x 4..5.
    ExpectVector(box->AsTriMesh()->worldBoundsMin, {4, 5, 3}, "box min");
    ExpectVector(box->AsTriMesh()->worldBoundsMax, {5, 6, 3}, "box max");
    // Reference parts themselves are not kept.
    EXPECT_EQ(FindIn(tile->parts, "tg_nest_ref"), nullptr);
    // A reference to a model that cannot be loaded disappears without stopping the rest of the
    // tile.
    EXPECT_EQ(FindIn(tile->parts, "tg_nest_gone"), nullptr);
}

// The count is in floats and not in vertices, so positions need three for each vertex. A failed
// lock gives an empty vector, which callers tell apart by checking the size.
std::vector<float> VertexFloats(int handle, int count) {
    std::vector<float> values(static_cast<size_t>(count));
    const auto* data = static_cast<const float*>(veyBufferLock(handle, 0, 0, 24));
    if (data == nullptr) return {};
    std::copy(data, data + count, values.begin());
    veyBufferUnlock(handle);
    return values;
}

// The same reading for index buffers, whose entries are 16 bits wide.
std::vector<uint16_t> Indices(int handle, int count) {
    std::vector<uint16_t> values(static_cast<size_t>(count));
    const auto* data = static_cast<const uint16_t*>(veyBufferLock(handle, 0, 0, 24));
    if (data == nullptr) return {};
    std::copy(data, data + count, values.begin());
    veyBufferUnlock(handle);
    return values;
}

TEST_F(TileGridTest, CompatibleMeshesAreMergedOnceAtTheModelsFirstPlacement) {
    krtest::TileModelOptions options;
    options.mainLights = options.sourceMarkers = false;
    // The top names the floor's texture in capitals and must still join its group, while the third
    // mesh has another texture and stays apart.
    options.extraNodes = krtest::TileSquareNode("trimesh", "tg_merge_top", "tg_merge", 0, 0, 1, 1, 0, 1,
                                                "  position 2 0 1\n  bitmap TG_MERGE_FLOOR\n") +
                         krtest::TileSquareNode("trimesh", "tg_merge_odd", "tg_merge", 0, 0, 1, 1, 0, 1,
                                                "  bitmap tg_other\n");
    PutModel("tg_merge", krtest::TileModelText("tg_merge", options));
    scene_->CreateTileGrid(3, 1, 0, 0, 10.0f);
    const Vector first(5, 5, 0), second(15, 5, 0), third(25, 5, 0);
    // Placed with a quarter turn on purpose: the merged vertices must be in the model's frame and
    // must not take over the turn of the first tile.
    scene_->AddTile("tg_merge", &first, 1, 0, nullptr);
    Model* model = Model::FindCached("tg_merge");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->tilePrepared, 1);
    auto* floor = MdlNode::AsTriMesh(MaxTree::FindNode(model, "tg_merge_floor"));
    auto* top = MdlNode::AsTriMesh(MaxTree::FindNode(model, "tg_merge_top"));
    auto* odd = MdlNode::AsTriMesh(MaxTree::FindNode(model, "tg_merge_odd"));
    ASSERT_TRUE(floor && top && odd);
    // Four vertices from each square, and 2 squares x 2 triangles x 3 corners = 12 indices.
    EXPECT_EQ(floor->vertexCount, 8);
    EXPECT_EQ(floor->vertexIndicesCount[0], 12);
    EXPECT_EQ(floor->buffersUploaded, 1);
    // The merged mesh keeps its node but is no longer drawn and has no indices, otherwise its
    // square would be drawn twice.
    EXPECT_EQ(top->render, 0);
    EXPECT_EQ(top->vertexIndicesCount[0], 0);
    EXPECT_EQ(odd->vertexCount, 4);  // another texture: its own group
    EXPECT_EQ(odd->render, 1);
    // The top's vertices in the floor's frame: moved by the top's offset in the model.
    const std::vector<float> positions = VertexFloats(floor->positionBuffer, 24);
    ASSERT_EQ(positions.size(), 24u);
    // The top is a unit square from (0, 0) to (1, 1), moved by its node position (2, 0, 1).
    const float expected[4][3] = {{2, 0, 1}, {3, 0, 1}, {3, 1, 1}, {2, 1, 1}};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(positions[static_cast<size_t>(12 + 3 * v + k)], expected[v][k], 1e-4f);
    const std::vector<uint16_t> indices = Indices(static_cast<int>(floor->indexBuffers[0]), 12);
    ASSERT_EQ(indices.size(), 12u);
    // The last six indices belong to the top and must have been raised by the floor's four
    // vertices; unraised they would draw the floor again.
    for (int i = 6; i < 12; ++i) EXPECT_GE(indices[static_cast<size_t>(i)], 4);
    const std::vector<float> normals = VertexFloats(floor->normalBuffer, 24);
    // Index 14 is 3 x 4 + 2, the z of the fifth normal, the first one that came from the top.
    EXPECT_NEAR(normals[14], 1.0f, 1e-4f);
    TileData* tile = scene_->GetTileDataAt(&first);
    Part* topPart = FindIn(tile->parts, "tg_merge_top");
    ASSERT_NE(topPart, nullptr);
    EXPECT_EQ(topPart->AsTriMesh()->renderEnabled, 0);

    // Later tiles use the merged model as it is.
    const float radius = floor->radius;
    scene_->AddTile("tg_merge", &second, 0, 0, nullptr);
    EXPECT_EQ(floor->vertexCount, 8);
    EXPECT_EQ(floor->radius, radius);
    TileData* later = scene_->GetTileDataAt(&second);
    EXPECT_EQ(FindIn(later->parts, "tg_merge_top")->AsTriMesh()->renderEnabled, 0);
    // Removing one tile leaves the model merged for the others.
    scene_->RemoveTile(&first);
    scene_->AddTile("tg_merge", &third, 0, 0, nullptr);
    EXPECT_EQ(floor->vertexCount, 8);
    EXPECT_EQ(FindIn(scene_->GetTileDataAt(&third)->parts, "tg_merge_top")->AsTriMesh()->renderEnabled, 0);
}

TEST_F(TileGridTest, MeshesOfReferencedModelsAreNotMerged) {
    PutModel("tg_post", scenetest::ModelText("tg_post", krtest::TileSquareNode("trimesh", "tg_post_top", "tg_post", 0, 0, 1,
                                                                               1, 3, 1, "  bitmap tg_yard_floor\n")));
    krtest::TileModelOptions options;
    options.extraNodes = "node reference tg_yard_post1\n  parent tg_yard\n  position 2 0 0\n  refModel tg_post\nendnode\n"
                         "node reference tg_yard_post2\n  parent tg_yard\n  position 3 0 0\n  refModel tg_post\nendnode\n";
    PutModel("tg_yard", krtest::TileModelText("tg_yard", options));
    scene_->CreateTileGrid(1, 1, 0, 0, 10.0f);
    const Vector at(5, 5, 0);
    scene_->AddTile("tg_yard", &at, 0, 0, nullptr);
    // The posts' mesh has the floor's texture, but the post model is shared: it stays as it is.
    auto* top = MdlNode::AsTriMesh(MaxTree::FindNode(Model::FindCached("tg_post"), "tg_post_top"));
    auto* floor = MdlNode::AsTriMesh(MaxTree::FindNode(Model::FindCached("tg_yard"), "tg_yard_floor"));
    ASSERT_TRUE(top && floor);
    EXPECT_EQ(top->render, 1);
    EXPECT_EQ(top->vertexCount, 4);
    EXPECT_EQ(floor->vertexCount, 4);
    // Both references yield a part of their own, although the two parts share the one node of the
    // post model.
    int posts = 0;
    for (Part* part : scene_->GetTileDataAt(&at)->parts) posts += std::string(part->GetName()) == "tg_post_top" ? 1 : 0;
    EXPECT_EQ(posts, 2);
}

TEST_F(TileGridTest, MergeCompatibilityFollowsTheNodeFields) {
    // Each row changes one field of the second node through a lambda without captures, which
    // converts to a plain function pointer. The rows marked true show what the comparison leaves
    // out: the case of texture names, the specular colour and extra buffer 2, whereas extra buffer
    // 3 does count.
    const struct {
        const char* what;
        void (*change)(MdlNodeTriMesh*);
        bool compatible;
    } cases[] = {
        {"same", [](MdlNodeTriMesh*) {}, true},
        {"texture case", [](MdlNodeTriMesh* n) { std::strcpy(n->texture0, "TG_A"); }, true},
        {"texture0", [](MdlNodeTriMesh* n) { std::strcpy(n->texture0, "tg_b"); }, false},
        {"texture1", [](MdlNodeTriMesh* n) { std::strcpy(n->texture1, "tg_b"); }, false},
        {"texture2", [](MdlNodeTriMesh* n) { std::strcpy(n->texture2, "tg_b"); }, false},
        {"render hint", [](MdlNodeTriMesh* n) { n->renderHint = 2; }, false},
        {"tile fade", [](MdlNodeTriMesh* n) { n->tileFade = 1; }, false},
        {"diffuse", [](MdlNodeTriMesh* n) { n->diffuse.x = 0.5f; }, false},
        {"ambient", [](MdlNodeTriMesh* n) { n->ambient.z = 0.5f; }, false},
        {"shadow", [](MdlNodeTriMesh* n) { n->shadow = 0; }, false},
        {"render", [](MdlNodeTriMesh* n) { n->render = 0; }, false},
        {"texture set 2", [](MdlNodeTriMesh* n) { n->texCoordBuffers[2] = 7; }, false},
        {"colours", [](MdlNodeTriMesh* n) { n->colorBuffer = 7; }, false},
        {"tangents", [](MdlNodeTriMesh* n) { n->extraBuffers[3] = 7; }, false},
        {"other extra buffer", [](MdlNodeTriMesh* n) { n->extraBuffers[2] = 7; }, true},
        {"scalars", [](MdlNodeTriMesh* n) { n->scalarBuffer = 7; }, false},
        {"specular", [](MdlNodeTriMesh* n) { n->specular.x = 1.0f; }, true},
    };
    for (const auto& c : cases) {
        // Two new nodes for each row, alike but for the names, so that the changed field alone
        // decides the result.
        MdlNodeTriMesh a("a"), b("b");
        std::strcpy(a.texture0, "tg_a");
        std::strcpy(b.texture0, "tg_a");
        c.change(&b);
        EXPECT_EQ(TileMeshesCompatible(&a, &b), c.compatible) << c.what;
    }
}

TEST_F(TileGridTest, GroupsCloseBeforeTheSixteenBitVertexLimit) {
    // Nodes with vertex counts only: grouping reads counts and buffer presence.
    const int counts[] = {20000, 12000, 1000, 0, 500, 32767};
    std::vector<MdlNodeTriMesh*> nodes;
    List<Part*> parts;
    for (int count : counts) {
        auto* node = new MdlNodeTriMesh("tg_big");
        std::strcpy(node->texture0, "tg_big");
        // The count is a signed 16-bit field, so 32767 is the largest value that it can hold.
        node->vertexCount = static_cast<int16_t>(count);
        // The handles only need to be present for grouping; no buffer was made for them here.
        node->positionBuffer = node->normalBuffer = 1;
        node->indexBuffers.Add(1);
        node->vertexIndicesCount.Add(0);
        nodes.push_back(node);
        parts.Add(new PartTriMesh(node, nullptr));
    }
    // A part that is no mesh, to show that grouping moves meshes out of the list and leaves
    // everything else in it.
    auto* light = new PartLight(nullptr, nullptr);
    parts.Add(light);
    List<List<PartTriMesh*>> groups;
    GroupCompatibleMeshes(&parts, &groups);
    // 20000 + 12000 stay below 32768; 1000 more would not, so it starts a group
    // that 500 joins; 32767 alone fits no open group. The empty mesh is dropped.
    ASSERT_EQ(groups.count, 3);
    ASSERT_EQ(groups[0].count, 2);
    EXPECT_EQ(groups[0][0]->node, nodes[0]);
    EXPECT_EQ(groups[0][1]->node, nodes[1]);
    // The mesh of 500 would still fit the first group, 32000 + 500 = 32500, but it joins the
    // second: once a mesh does not fit, the group before it is closed for good. Order in the list
    // therefore decides the groups.
    ASSERT_EQ(groups[1].count, 2);
    EXPECT_EQ(groups[1][0]->node, nodes[2]);
    EXPECT_EQ(groups[1][1]->node, nodes[4]);
    ASSERT_EQ(groups[2].count, 1);
    ASSERT_EQ(parts.count, 1);
    EXPECT_EQ(parts[0], light);
    // The meshes are no longer in the parts list, so they are deleted through the groups, and
    // before the nodes they point to.
    for (List<PartTriMesh*>& group : groups)
        for (PartTriMesh* mesh : group) delete mesh;
    delete light;
    for (MdlNodeTriMesh* node : nodes) {
        // The handles are cleared first, so that deleting the node does not release buffers which
        // this test never made.
        node->positionBuffer = node->normalBuffer = -1;
        node->indexBuffers.SetCount(0);
        MdlNode::Delete(node);
    }
}

TEST_F(TileGridTest, FadeMeshesGoToTheRecordAndNeighboursAreLinkedOnce) {
    // The fade value decides the list: meshes with 4 go to fadeMeshes and those with 2 to
    // replacementMeshes.
    const struct {
        const char* model;
        int fade;
    } models[] = {{"tg_roof", 4}, {"tg_swap", 2}};
    for (const auto& m : models) {
        krtest::TileModelOptions options;
        options.fadeMesh = m.fade;
        PutModel(m.model, krtest::TileModelText(m.model, options));
    }
    scene_->CreateTileGrid(3, 3, 0, 0, 10.0f);
    const Vector centre(15, 15, 0), west(5, 15, 0), north(15, 25, 0), far(25, 5, 0);
    scene_->AddTile("tg_swap", &far, 0, 0, nullptr);
    TileData* swap = scene_->GetTileDataAt(&far);
    ASSERT_EQ(swap->replacementMeshes.count, 1);
    EXPECT_EQ(swap->fadeMeshes.count, 0);
    EXPECT_EQ(FindIn(swap->parts, "tg_swap_fade"), nullptr);
    // Fade meshes are not filed in the leaf either.
    EXPECT_EQ(BSPFindNode(scene_->bspRoot, far, 0)->contents->meshes.IndexOf(swap->replacementMeshes[0]), -1);

    scene_->AddTile("tg_roof", &west, 0, 0, nullptr);
    scene_->AddTile("tg_roof", &north, 0, 0, nullptr);
    // The centre is placed last, so its placement has to make the links in both directions, to
    // tiles that already stand there.
    scene_->AddTile("tg_roof", &centre, 0, 0, nullptr);
    TileData* c = scene_->GetTileDataAt(&centre);
    TileData* w = scene_->GetTileDataAt(&west);
    TileData* n = scene_->GetTileDataAt(&north);
    ASSERT_EQ(c->fadeMeshes.count, 1);
    // West and north each share an edge with the centre and bring one fade mesh each.
    EXPECT_EQ(c->neighbours.count, 2);
    EXPECT_EQ(c->neighbourMeshes.count, 2);
    EXPECT_EQ(w->neighbours.count, 1);
    EXPECT_EQ(w->neighbourMeshes.IndexOf(c->fadeMeshes[0]), 0);
    EXPECT_EQ(swap->neighbours.count, 0);  // diagonal, not across an edge

    // Placed again in the same cell: the record gains the new parts, links stay single.
    scene_->AddTile("tg_roof", &centre, 0, 0, nullptr);
    EXPECT_EQ(scene_->GetTileDataAt(&centre), c);
    // The second placement adds its own fade mesh to the same record, and the western neighbour
    // must learn of that one too, so its list grows to two while the links themselves do not
    // double.
    EXPECT_EQ(c->fadeMeshes.count, 2);
    EXPECT_EQ(c->neighbours.count, 2);
    EXPECT_EQ(w->neighbours.count, 1);
    EXPECT_EQ(w->neighbourMeshes.count, 2);
    EXPECT_EQ(c->neighbourMeshes.count, 2);

    // Removal leaves no neighbour naming the record or its meshes.
    scene_->RemoveTile(&centre);
    // Stale entries here would point to a deleted record and deleted meshes.
    EXPECT_EQ(w->neighbours.count, 0);
    EXPECT_EQ(n->neighbours.count, 0);
    EXPECT_EQ(w->neighbourMeshes.count, 0);
    EXPECT_EQ(n->neighbourMeshes.count, 0);
    // The cell now gets a new record, and linking starts again from nothing.
    scene_->AddTile("tg_roof", &centre, 0, 0, nullptr);
    EXPECT_EQ(w->neighbours.count, 1);
}

TEST_F(TileGridTest, PlacingAnAnimatedTileAgainReplacesItsObject) {
    krtest::TileModelOptions options;
    options.animated = true;
    PutModel("tg_twice", krtest::TileModelText("tg_twice", options));
    scene_->CreateTileGrid(1, 1, 0, 0, 10.0f);
    const Vector at(5, 5, 0);
    // This pointer becomes null when its object is deleted, so the old object's end can be checked
    // without touching freed memory.
    SafePointer<CVeyObject> first(scene_->AddTile("tg_twice", &at, 0, 0, nullptr));
    ASSERT_TRUE(first);
    Gob* second = scene_->AddTile("tg_twice", &at, 0, 0, nullptr);
    EXPECT_FALSE(first);
    EXPECT_EQ(scene_->GetTileDataAt(&at)->tileObject, second);
    EXPECT_EQ(scene_->objects.IndexOf(second) >= 0, true);
    scene_->RemoveTile(&at);
    // Unlike a source light, the tile's own object leaves the scene together with the tile.
    EXPECT_EQ(scene_->objects.IndexOf(second), -1);
}

TEST_F(TileGridTest, MainLightsTakeTheirColoursAndSourceLightsSitOnTheMarkers) {
    PutModel("tg_lit", krtest::TileModelText("tg_lit"));
    // The torch carries a light of its own, which is what makes the tile's leaf dirty when the
    // torch is placed.
    PutModel("tg_torch", scenetest::ModelText("tg_torch", krtest::TileLightNode("tg_torch_glow", "tg_torch", 0, 0, 0)));
    scene_->CreateTileGrid(2, 1, 0, 0, 10.0f);
    const Vector at(15, 5, 0);
    scene_->AddTile("tg_lit", &at, 0, 0, nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    ASSERT_TRUE(tile->mainLight1 && tile->mainLight2);
    const Vector red(1, 0, 0), blue(0, 0, 1);
    BSPNode* leaf = BSPFindNode(scene_->bspRoot, at, 0.0f);
    // Placing the tile may have marked leaves already, so the list is emptied to see the effect of
    // the colour change alone.
    DirtyLightLeaves.SetCount(0);
    scene_->SetTileLightColors(&at, &red, &blue);
    EXPECT_GE(DirtyLightLeaves.IndexOf(leaf), 0);
    // Setting a colour also gives each main light its fixed shadow, priority and radius values;
    // the first light gets the larger radius, 10 against 5.
    const struct {
        PartLight* light;
        Vector color;
        float shadowRadius, radius;
    } expected[] = {{tile->mainLight1, red, 12.0f, 10.0f}, {tile->mainLight2, blue, 8.0f, 5.0f}};
    for (const auto& e : expected) {
        ExpectVector(e.light->color, e.color, "colour");
        EXPECT_EQ(e.light->shadow, 1);
        EXPECT_EQ(e.light->shadowRadius, e.shadowRadius);
        EXPECT_EQ(e.light->affectDynamic, 1);
        EXPECT_EQ(e.light->priority, 4);
        EXPECT_EQ(e.light->radius, e.radius);
    }
    // The same colour again changes nothing.
    tile->mainLight1->radius = 3.0f;
    DirtyLightLeaves.SetCount(0);
    scene_->SetTileLightColors(&at, &red, &blue);
    EXPECT_EQ(tile->mainLight1->radius, 3.0f);
    EXPECT_EQ(DirtyLightLeaves.count, 0);

    Gob* torch1 = VeyObjectCreate("tg_torch", "sourcelight1", nullptr);
    Gob* torch2 = VeyObjectCreate("tg_torch", "sourcelight2", nullptr);
    // With both torches given the call returns the second one.
    EXPECT_EQ(scene_->SetTileSourceLights(&at, torch1, torch2), torch2);
    EXPECT_GE(DirtyLightLeaves.IndexOf(leaf), 0);  // the torches' light reaches the tile
    DirtyLightLeaves.SetCount(0);
    EXPECT_EQ(tile->sourceLight1, torch1);
    EXPECT_EQ(tile->sourceLight2, torch2);
    EXPECT_EQ(torch1->scene, scene_);
    // The torch points back to the tile that holds it, so this link has to be cleared whenever the
    // tile lets go of it.
    EXPECT_EQ(torch1->tile, tile);
    ExpectVector(torch1->position, tile->sourceMarker1->position, "torch 1");
    ExpectVector(torch2->position, tile->sourceMarker2->position, "torch 2");
    // Let go of: the holder clears, the object stays with its owner.
    scene_->SetTileSourceLights(&at, nullptr, torch2);
    EXPECT_EQ(tile->sourceLight1, nullptr);
    EXPECT_EQ(torch1->tile, nullptr);
    EXPECT_EQ(tile->sourceLight2, torch2);
    scene_->RemoveTile(&at);
    // Removing the tile clears the link but neither deletes the torch nor takes it out of the
    // scene, because the tile does not own its source lights.
    EXPECT_EQ(torch2->tile, nullptr);
    EXPECT_EQ(torch2->scene, scene_);
}

TEST_F(TileGridTest, TexturesRotateWithTheTileAndAreReplacedPerTile) {
    krtest::TileModelOptions options;
    options.extraNodes = krtest::TileSquareNode("trimesh", "tg_tex_turn", "tg_tex", 0, 0, 1, 1, 0, 1,
                                                "  bitmap tg_tex_arrow\n  rotatetexture 1\n");
    PutModel("tg_tex", krtest::TileModelText("tg_tex", options));
    scene_->CreateTileGrid(2, 1, 0, 0, 10.0f);
    const Vector at(5, 5, 0), other(15, 5, 0);
    const Quaternion upright;
    scene_->AddTile("tg_tex", &at, 3, 0, nullptr);
    // Here the orientation is given as the identity together with a rotation of two quarter turns,
    // which separates the turn of the texture from that of the geometry.
    scene_->AddTile("tg_tex", &other, 2, 0, &upright);
    TileData* tile = scene_->GetTileDataAt(&at);
    TileData* second = scene_->GetTileDataAt(&other);
    // Three quarter turns of 90 degrees. The floor lacks the rotatetexture flag, so its texture
    // stays at 0.
    EXPECT_EQ(FindIn(tile->parts, "tg_tex_turn")->AsTriMesh()->textureRotation, 270.0f);
    EXPECT_EQ(FindIn(tile->parts, "tg_tex_floor")->AsTriMesh()->textureRotation, 0.0f);
    // With an orientation given only the texture turns.
    Part* turned = FindIn(second->parts, "tg_tex_turn");
    EXPECT_EQ(turned->AsTriMesh()->textureRotation, 180.0f);
    // The unit square at (15, 5) reaches to (16, 6). Had the half turn moved the mesh, its largest
    // corner would be (15, 5).
    ExpectVector(turned->AsTriMesh()->worldBoundsMax, {16, 6, 0}, "unturned");

    // The floor's texture of the tile at a position, as the tile lists it.
    auto floorTexture = [&](const Vector& where) {
        List<CVeyTexture*> textures;
        scene_->GetTileTexturesAt(&where, &textures);
        Part* floorPart = FindIn(scene_->GetTileDataAt(&where)->parts, "tg_tex_floor");
        CVeyTexture* texture = floorPart->material->GetTexture(0);
        // The texture in use must also be in the tile's own list, so the list is checked against
        // the material on every call.
        EXPECT_GE(textures.IndexOf(texture), 0);
        return std::string(texture->GetName());
    };
    EXPECT_EQ(floorTexture(at), "tg_tex_floor");
    // The new name comes first and the old one second. The replacement works on the parts of this
    // tile, so another tile of the same model keeps its texture.
    EXPECT_TRUE(scene_->ReplaceTileTexture(&at, "tg_tex_stone", "tg_tex_floor"));
    EXPECT_EQ(floorTexture(at), "tg_tex_stone");
    EXPECT_EQ(floorTexture(other), "tg_tex_floor");  // the other tile keeps its floor
    // The result is false when no part of the tile uses the old texture, whether or not the new
    // one is already in use there.
    EXPECT_FALSE(scene_->ReplaceTileTexture(&at, "tg_tex_stone", "tg_tex_unknown"));
    EXPECT_FALSE(scene_->ReplaceTileTexture(&at, "tg_tex_moss", "tg_tex_missing_too"));
    // The old texture still used by the other tile is found there.
    EXPECT_TRUE(scene_->ReplaceTileTexture(&other, "tg_tex_moss", "tg_tex_floor"));
    EXPECT_EQ(floorTexture(other), "tg_tex_moss");
}

}  // namespace
