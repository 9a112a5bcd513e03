/*
 * Checks how the faces of walk meshes turn into grass. Faces whose surface has a set entry in the
 * global description list are gathered into a scene's grid of bins, given blades by area and
 * density, built into buffers and filed in the BSP tree. The order matters: descriptions, tree and
 * node contents come first, then CreateGrassBinGrid, AddMeshToGrassBins and FinishGrassBins. The
 * tests make the node contents themselves and delete them before the tree.
 */
#include "veyra/scene/trianglebin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Serves both as the faces' surface number and as the index of the grass description.
constexpr int kGrassSurface = 3;

// A walk-mesh node whose faces are given as corner triples (surface, a, b, c).
struct FaceSpec {
    int surface;
    Vector a, b, c;
};

// Builds the node without sharing corners: face n owns vertices 3n to 3n + 2. The indices are
// 16-bit, which limits the number of faces. The caller releases the node with MdlNode::Delete.
MdlNodeAABB* WalkNode(const std::vector<FaceSpec>& specs) {
    auto* node = new MdlNodeAABB("walk");
    std::vector<float> positions;
    for (const FaceSpec& spec : specs) {
        MaxFace face;
        face.surfaceId = spec.surface;
        for (int k = 0; k < 3; ++k) {
            const Vector& v = k == 0 ? spec.a : (k == 1 ? spec.b : spec.c);
            // Taken before the corner is appended, so it is the index the corner is about to get:
            // with 9 floats stored, the next vertex is 3.
            face.vertexIndices[k] = static_cast<int16_t>(positions.size() / 3);
            positions.insert(positions.end(), {v.x, v.y, v.z});
        }
        node->faces.Add(face);
    }
    const int bytes = static_cast<int>(positions.size() * sizeof(float));
    node->positionBuffer = veyBufferCreate(0, bytes, 64, 0, nullptr);
    std::memcpy(veyBufferLock(node->positionBuffer, 0, 0, 17), positions.data(), static_cast<size_t>(bytes));
    veyBufferUnlock(node->positionBuffer);
    node->vertexCount = static_cast<int16_t>(positions.size() / 3);
    return node;
}

// FinishGrassBins files bins in a node's contents, so each node needs them before that call.
void MakeContents(BSPNode* node, void*) { node->contents = new nodedata; }
void DeleteContents(BSPNode* node, void*) {
    delete node->contents;
    node->contents = nullptr;
}

// Copies the values out, so the buffer is unlocked again before a check can fail.
std::vector<float> BufferFloats(int handle) {
    std::vector<float> values(static_cast<size_t>(veyBufferGetSize(handle)) / sizeof(float));
    std::memcpy(values.data(), veyBufferLock(handle, 0, 0, 24), values.size() * sizeof(float));
    veyBufferUnlock(handle);
    return values;
}

class Grass : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The descriptions are global, so they are emptied on both sides of a test to keep one
        // test's grass out of the next.
        VeyGrassInfos().SetCount(0);
        // Grid sizes are given in tiles: 2 by 1 tiles of 10 units make the area of 20 by 10 units
        // that the bins divide.
        TileSize = 10.0f;
    }
    void TearDown() override {
        VeyGrassInfos().SetCount(0);
        RenderFixture::TearDown();
    }
    // Fills the list up to the index with default entries. For index 3, entries 0 to 2 exist but
    // are not set, so those surfaces grow no grass.
    void Register(int index, float density) {
        while (VeyGrassInfos().count <= index) VeyGrassInfos().Add(CVeyGrassInfo{});
        CVeyGrassInfo& info = VeyGrassInfos()[index];
        std::strcpy(info.textureName, "grassblades");
        info.density = density;
        info.set = 1;
    }
};

// Two unit-area pairs near the origin, a sliver, an unregistered surface, and a
// pair far along x; the part sits one unit up the y axis.
const std::vector<FaceSpec> kFaces = {
    {kGrassSurface, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}},        // area 2
    {kGrassSurface, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}},        // area 2
    {kGrassSurface, {0, 0, 0}, {0.1f, 0, 0}, {0, 0.5f, 0}},  // area 0.025: no blade
    {1, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}},                    // no description
    {kGrassSurface, {6, 0, 1}, {7, 0, 1}, {7, 1, 1}},        // area 0.5
};

TEST(GrassInfo, SetFlagAndRangeDecideWhetherASurfaceHasGrass) {
    VeyGrassInfos().SetCount(0);
    EXPECT_FALSE(VeyGrassInfoIsSet(0));
    VeyGrassInfos().Add(CVeyGrassInfo{});
    EXPECT_FALSE(VeyGrassInfoIsSet(0));  // present but not set
    EXPECT_EQ(VeyGrassInfos()[0].kindWeights[3], 0.25f);
    VeyGrassInfos()[0].set = 1;
    EXPECT_TRUE(VeyGrassInfoIsSet(0));
    // Indices at or past the count and below zero answer false and do not read outside the list.
    EXPECT_FALSE(VeyGrassInfoIsSet(1));
    EXPECT_FALSE(VeyGrassInfoIsSet(-1));
    VeyGrassInfos().SetCount(0);
}

TEST_F(Grass, RegisteredDescriptionGathersFacesBladesAndBounds) {
    Register(kGrassSurface, 2.0f);
    Scene scene("grassscene");
    scene.bspRoot = BuildAreaBSP({0, 0, -10}, {20, 10, 10}, 2, 1);
    BSPVisitAll(scene.bspRoot, MakeContents, nullptr);
    EXPECT_EQ(scene.HasTriangleBins(), 0);
    scene.CreateGrassBinGrid(2, 1);
    EXPECT_EQ(scene.HasTriangleBins(), 1);
    ASSERT_EQ(scene.grassBins.count, 8);  // ceil(20 / 2.6)
    for (auto& column : scene.grassBins) ASSERT_EQ(column.count, 4);  // ceil(10 / 2.6)

    MdlNodeAABB* node = WalkNode(kFaces);
    PartAABB walk(node, nullptr);
    walk.position = {0, 1, 0};
    // Made from the same node, so it is the kind of part, not the node, that keeps it out of the
    // bins.
    PartTriMesh plain(node, nullptr);
    scene.AddMeshToGrassBins(&plain);  // not a walk mesh
    for (auto& column : scene.grassBins)
        for (CVeyTriangleBin* bin : column) EXPECT_EQ(bin, nullptr);
    scene.AddMeshToGrassBins(&walk);

    CVeyTriangleBin* near = scene.grassBins[0][0];
    ASSERT_NE(near, nullptr);
    ASSERT_EQ(near->lists.count, 1);
    CVeyTriangleList* list = near->lists[0];
    EXPECT_EQ(list->grassIndex, kGrassSurface);
    // The sliver has 0.025 x 2 = 0.05 blades and is dropped, so only the two larger faces remain.
    // Each of those gets 2 x 2 = 4 blades.
    ASSERT_EQ(list->faces.count, 2);
    EXPECT_EQ(list->bladeCounts[0], 4);
    EXPECT_EQ(list->bladeCounts[1], 4);
    EXPECT_EQ(list->totalBlades, 8);
    EXPECT_EQ(list->parts[0], &walk);
    // Two faces of three corners with three coordinates each. They are stored with the part's
    // position added, so the box below starts at y = 1.
    EXPECT_EQ(list->corners.count, 18);
    EXPECT_FLOAT_EQ(list->corners[4], 1.0f);  // second corner's y, moved by the part
    EXPECT_EQ(near->boxMin, Vector(0, 1, 0));
    EXPECT_EQ(near->boxMax, Vector(2, 3, 0));
    EXPECT_EQ(list->built, 0);

    // The sliver's centre falls in the same bin; the far pair lands two columns over
    // and its one face of 0.5 x 2 = 1 blade is kept.
    CVeyTriangleBin* far = scene.grassBins[2][0];
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(far->lists.count, 1);
    EXPECT_EQ(far->lists[0]->totalBlades, 1);
    int bins = 0;
    for (auto& column : scene.grassBins)
        for (CVeyTriangleBin* bin : column) bins += bin != nullptr;
    // The face without a description makes no bin of its own, so 2 of the 32 places are filled.
    EXPECT_EQ(bins, 2);

    scene.FinishGrassBins();
    EXPECT_EQ(near->centre, Vector(1, 2, 0));
    // The box measures 2 by 2 by 0, so the radius is half its diagonal, about 1.41.
    EXPECT_FLOAT_EQ(near->radius, std::sqrt(8.0f) / 2.0f);
    ASSERT_EQ(list->built, 1);
    EXPECT_EQ(veyBufferGetSize(list->vertexBuffers[0]), 8 * kBladeVertexBytes);
    EXPECT_EQ(veyBufferGetSize(list->colorBuffer), 8 * kBladeColorBytes);
    // Four vertices for each of the eight blades, numbered straight through. The 96 floats below
    // are three for each of these 32 vertices.
    EXPECT_EQ(list->indices.count, 32);
    EXPECT_EQ(list->indices[31], 31);
    const std::vector<float> roots = BufferFloats(list->vertexBuffers[1]);
    ASSERT_EQ(roots.size(), 96u);
    for (size_t i = 0; i < 32; ++i) {  // every blade grows from a point of the box
        EXPECT_GE(roots[i * 3], -1e-4f);
        EXPECT_LE(roots[i * 3], 2.0001f);
        EXPECT_GE(roots[i * 3 + 1], 0.9999f);
        EXPECT_LE(roots[i * 3 + 1], 3.0001f);
    }
    // The bin is filed at the node that the search finds for its centre and radius, so the same
    // search must lead back to it.
    BSPNode* leaf = BSPFindNode(scene.bspRoot, near->centre, near->radius);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->contents->grassBins.IndexOf(near), 0);

    near->FreeAll();
    EXPECT_EQ(list->built, 0);
    EXPECT_EQ(list->vertexBuffers[0], -1);
    // Rebuilding touches only lists that are built at the time, so after FreeAll it does nothing.
    // BuildAll builds them regardless.
    near->RebuildBuilt();  // nothing was built
    EXPECT_EQ(list->built, 0);
    near->BuildAll();
    EXPECT_EQ(list->built, 1);

    // The contents go first, while the tree can still be walked to reach them.
    BSPVisitAll(scene.bspRoot, DeleteContents, nullptr);
    delete scene.bspRoot;
    scene.bspRoot = nullptr;
    MdlNode::Delete(node);
}

TEST_F(Grass, BinWithoutBladesIsNotFiledAndRebuiltGridUnfilesOldBins) {
    Register(kGrassSurface, 2.0f);
    Scene scene("slivers");
    scene.bspRoot = BuildAreaBSP({0, 0, -10}, {10, 10, 10}, 1, 1);
    BSPVisitAll(scene.bspRoot, MakeContents, nullptr);
    scene.CreateGrassBinGrid(1, 1);
    MdlNodeAABB* sliver = WalkNode({kFaces[2]});
    MdlNodeAABB* pair = WalkNode({kFaces[0], kFaces[1]});
    PartAABB sliverPart(sliver, nullptr);
    PartAABB pairPart(pair, nullptr);
    // Moves the pair's centres to about (6.33, 5.67) and (5.67, 6.33), which are both in column 2
    // and row 2.
    pairPart.position = {5, 5, 0};
    scene.AddMeshToGrassBins(&sliverPart);
    scene.AddMeshToGrassBins(&pairPart);
    CVeyTriangleBin* empty = scene.grassBins[0][0];
    CVeyTriangleBin* full = scene.grassBins[2][2];
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(full, nullptr);
    // The sliver still creates its bin, but it adds no list because it yields no blade.
    EXPECT_FALSE(empty->HasFaces());
    EXPECT_EQ(empty->lists.count, 0);
    scene.FinishGrassBins();
    nodedata* cell = BSPFindNode(scene.bspRoot, {5, 5, 0}, 0)->contents;
    ASSERT_EQ(cell->grassBins.count, 1);
    EXPECT_EQ(cell->grassBins[0], full);

    scene.CreateGrassBinGrid(1, 1);  // the old bins are deleted: no node may keep one
    // The grid owns the bins and the nodes only refer to them, so making a new grid has to clear
    // these references too.
    EXPECT_EQ(cell->grassBins.count, 0);
    EXPECT_EQ(scene.grassBins[2][2], nullptr);

    BSPVisitAll(scene.bspRoot, DeleteContents, nullptr);
    delete scene.bspRoot;
    scene.bspRoot = nullptr;
    MdlNode::Delete(sliver);
    MdlNode::Delete(pair);
}

TEST_F(Grass, NoDescriptionsBuildNoBins) {
    Scene scene("bareScene");
    scene.CreateGrassBinGrid(2, 2);
    MdlNodeAABB* node = WalkNode(kFaces);
    PartAABB walk(node, nullptr);
    // The faces are the same as before, but the list of descriptions is empty, so surface 3 has no
    // grass either.
    scene.AddMeshToGrassBins(&walk);
    scene.FinishGrassBins();  // no BSP root either
    for (auto& column : scene.grassBins)
        for (CVeyTriangleBin* bin : column) EXPECT_EQ(bin, nullptr);
    MdlNode::Delete(node);
}

}  // namespace
