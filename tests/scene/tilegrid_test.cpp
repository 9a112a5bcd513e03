// The tile grid: the closed BSP of CreateTileGrid for several argument sets,
// placing static and animated tiles, flattening, merging, sorting, bounds,
// neighbour links, tile lights and source lights, removal and textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/tilemodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/tilegrid.h"

namespace {

void Collect(BSPNode* node, void* context) { static_cast<std::vector<BSPNode*>*>(context)->push_back(node); }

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
        delete scene_;
        scene_ = nullptr;
        TileSize = 10.0f;
        SceneTest::TearDown();
    }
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
        TileSize = 1.0f;
        scene_->CreateTileGrid(c.width, c.height, c.border, c.grass, c.size);
        EXPECT_EQ(TileSize, c.size);
        const int w = c.width + 2 * c.border, h = c.height + 2 * c.border;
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
            EXPECT_NEAR(node->d, -DotProduct(face.normal, through), 1e-3f);
            ExpectVector(node->boxMin, min, "face box min");
            ExpectVector(node->boxMax, max, "face box max");
            ASSERT_NE(node->front, nullptr);
            EXPECT_EQ(node->front->kind, kBSPSolidLeaf);
            // Four corners on the face, in ascending corner number.
            ASSERT_EQ(node->portal.count, 4);
            int axis = face.normal.x != 0 ? 0 : face.normal.y != 0 ? 1 : 2;
            std::vector<int> corners;
            for (int j = 0; j < 8; ++j)
                if ((((j >> axis) & 1) != 0) == face.maxFace) corners.push_back(j);
            for (int k = 0; k < 4; ++k) {
                const int j = corners[static_cast<size_t>(k)];
                ExpectVector(node->portal[k], {(j & 1) ? max.x : min.x, (j & 2) ? max.y : min.y, (j & 4) ? max.z : min.z},
                             "portal corner");
            }
            if (&face != &faces[5]) node = node->back;
        }
        // Below the x min face: the cells, each one tile.
        BSPNode* cells = node->back;
        ASSERT_NE(cells, nullptr);
        ExpectVector(cells->boxMin, min, "cells min");
        ExpectVector(cells->boxMax, max, "cells max");
        int cellLeaves = 0;
        for (BSPNode* n : AllNodes(cells)) {
            if (n->kind != kBSPCellLeaf) continue;
            ++cellLeaves;
            EXPECT_NEAR(n->boxMax.x - n->boxMin.x, c.size, 1e-3f);
            EXPECT_NEAR(n->boxMax.y - n->boxMin.y, c.size, 1e-3f);
        }
        EXPECT_EQ(cellLeaves, w * h);
        // Every node of the tree has empty contents.
        for (BSPNode* n : AllNodes(scene_->bspRoot)) {
            ASSERT_NE(n->contents, nullptr);
            EXPECT_EQ(n->contents->tile, nullptr);
            EXPECT_EQ(n->contents->meshes.count, 0);
        }
        if (c.grass != 0) {
            EXPECT_EQ(scene_->grassBinsBuilt, 1);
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
    ExpectVector(root->boxMax, {320, 320, 330}, "max");
    EXPECT_EQ(scene_->grassBins.count, 124);
    // A point inside a cell finds that cell; one outside the box ends in a solid leaf.
    BSPNode* leaf = BSPFindNode(root, {15, 25, 0}, 0.0f);
    ASSERT_EQ(leaf->kind, kBSPCellLeaf);
    ExpectVector(leaf->boxMin, {10, 20, -30}, "cell");
    EXPECT_EQ(BSPFindNode(root, {-5, 25, 0}, 0.0f)->kind, kBSPSolidLeaf);
    EXPECT_EQ(BSPFindNode(root, {5, 5, 400}, 0.0f)->kind, kBSPSolidLeaf);
    // A second grid replaces the first.
    scene_->CreateTileGrid(2, 2, 2, 0, 10.0f);
    ExpectVector(scene_->bspRoot->boxMin, {-20, -20, -30}, "second min");
    ExpectVector(scene_->bspRoot->boxMax, {40, 40, 70}, "second max");
}

TEST_F(TileGridTest, AStaticTileIsFlattenedSortedAndFiledInItsCell) {
    PutModel("tg_floor", krtest::TileModelText("tg_floor"));
    scene_->CreateTileGrid(4, 4, 0, 0, 10.0f);
    const Vector at(15, 25, 0);
    EXPECT_EQ(scene_->AddTile("tg_floor", &at, 1, 0, nullptr), nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    ASSERT_NE(tile, nullptr);
    ExpectVector(tile->position, at, "position");
    EXPECT_EQ(scene_->CountTileMainLights(&at), 2);
    EXPECT_EQ(scene_->CountTileSourceLights(&at), 2);
    nodedata* leaf = BSPFindNode(scene_->bspRoot, at, 0.0f)->contents;
    EXPECT_EQ(leaf->tile, tile);
    ASSERT_NE(leaf->walkMesh, nullptr);
    EXPECT_STREQ(leaf->walkMesh->GetName(), "tg_floor_walk");
    // A quarter turn: the marker at (-2.5, 0, 1) lands at (0, -2.5, 1) about the tile.
    ASSERT_NE(tile->sourceMarker1, nullptr);
    ExpectVector(tile->sourceMarker1->position, {15, 22.5f, 1}, "marker");
    // The floor spans the cell, rounded to 0.001.
    ExpectVector(tile->boundsMin, {10, 20, 0}, "bounds min");
    ExpectVector(tile->boundsMax, {20, 30, 0}, "bounds max");
    scene_->RemoveTile(&at);
    EXPECT_EQ(scene_->GetTileDataAt(&at), nullptr);
    EXPECT_EQ(leaf->walkMesh, nullptr);
    EXPECT_EQ(scene_->CountTileMainLights(&at), 0);
}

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

Part* FindIn(const List<Part*>& parts, const char* name) {
    for (Part* part : const_cast<List<Part*>&>(parts))
        if (std::string(part->GetName()) == name) return part;
    return nullptr;
}

TEST_F(TileGridTest, WithoutAGridNothingIsBuiltAndPositionsWithoutATileDoNothing) {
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
    scene_->RemoveTile(&at);
    scene_->SetTileLightColors(&at, &white, &white);
    EXPECT_EQ(scene_->AddTile("tg_missing", &at, 0, 0, nullptr), nullptr);
    TileData* empty = scene_->GetTileDataAt(&at);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->parts.count, 0);
    EXPECT_EQ(scene_->CountTileSourceLights(&at), 0);
    scene_->RemoveTile(&at);
    EXPECT_EQ(scene_->GetTileDataAt(&at), nullptr);
}

TEST_F(TileGridTest, AnimatedSubTreesBecomeTheTilesObject) {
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
        ASSERT_EQ(object != nullptr, c.animated);
        EXPECT_NE(FindIn(tile->parts, (std::string(c.model) + "_floor").c_str()), nullptr);
        if (!c.animated) continue;
        EXPECT_EQ(tile->tileObject, object);
        EXPECT_EQ(object->tile, tile);
        EXPECT_EQ(object->scene, scene_);
        ExpectVector(object->position, at, "object position");
        // The object keeps its root with the animated child only; the rest is static.
        ASSERT_NE(object->rootPart, nullptr);
        ASSERT_EQ(object->rootPart->children.count, 1);
        EXPECT_EQ(std::string(object->rootPart->children[0]->GetName()), std::string(c.model) + "a");
        EXPECT_EQ(object->rootPart->owner, object);
        EXPECT_EQ(FindIn(tile->parts, c.model), nullptr);
        for (Part* part : tile->parts) EXPECT_EQ(part->owner, nullptr);
        EXPECT_EQ(object->lights.count, 0);  // the main lights went to the record
        EXPECT_EQ(scene_->CountTileMainLights(&at), 2);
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
    options.extraNodes = "node dummy tg_nest_arm\n  parent tg_nest\n  position 1 0 0\n  orientation 0 0 1 1.5707963\nendnode\n" +
                         krtest::TileLightNode("tg_nest_lamp", "tg_nest_arm", 2, 0, 1) +
                         "node reference tg_nest_ref\n  parent tg_nest_arm\n  position 0 1 0\n  refModel tg_prop\nendnode\n"
                         "node reference tg_nest_gone\n  parent tg_nest\n  refModel tg_nothing\nendnode\n";
    PutModel("tg_nest", krtest::TileModelText("tg_nest", options));
    scene_->CreateTileGrid(2, 2, 0, 0, 10.0f);
    const Vector at(5, 5, 1);
    const Quaternion none;
    EXPECT_EQ(scene_->AddTile("tg_nest", &at, 0, 0, &none), nullptr);
    TileData* tile = scene_->GetTileDataAt(&at);
    // The lamp: arm at (1,0,0) turned 90 degrees about z, lamp at (2,0,1) in the arm.
    Part* lamp = FindIn(tile->parts, "tg_nest_lamp");
    ASSERT_NE(lamp, nullptr);
    ExpectVector(lamp->position, {5 + 1, 5 + 2, 1 + 1}, "lamp");
    EXPECT_EQ(lamp->parent, nullptr);
    EXPECT_EQ(lamp->children.count, 0);
    // The referenced model's mesh: reference at (0,1,0) in the arm, box at (0,0,2) in it, turned with the arm.
    Part* box = FindIn(tile->parts, "tg_prop_box");
    ASSERT_NE(box, nullptr);
    ExpectVector(box->position, {5 + 1 - 1, 5, 1 + 2}, "box");
    ASSERT_NE(box->AsTriMesh(), nullptr);
    ExpectVector(box->AsTriMesh()->worldBoundsMin, {4, 5, 3}, "box min");
    ExpectVector(box->AsTriMesh()->worldBoundsMax, {5, 6, 3}, "box max");
    // Reference parts themselves are not kept.
    EXPECT_EQ(FindIn(tile->parts, "tg_nest_ref"), nullptr);
    EXPECT_EQ(FindIn(tile->parts, "tg_nest_gone"), nullptr);
}

}  // namespace
