// Object and part hit tests: sphere rejection, nearest of overlapping meshes,
// hidden parts, box mode, faint objects, animated meshes and walk meshes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/part.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

using scenetest::SceneTest;

// Casts line segments at small models built from node text and checks which object, part, face and
// point the hit test reports. A test writes its meshes with Square, gets an object from
// MakeObject, sets its options in a CHitInfo and reads the results back from that same struct, so
// options and results share one lifetime. HitCheckBoxExpansion and FaintObjectThreshold are
// globals that some tests change and TearDown puts back. The animated mesh test runs on a GL
// fixture instead, because it edits the mesh's position buffer.
class HitTests : public SceneTest {
protected:
    // The resets belong here and not at the end of a test, because a failed ASSERT returns from
    // the test body early and would leave the changed globals to the next test.
    void TearDown() override {
        HitCheckBoxExpansion = Vector{};
        FaintObjectThreshold = 0.25f;
        SceneTest::TearDown();
    }
};

// A unit square in the plane z = height, facing +z, hung below `parent`.
std::string Square(const std::string& kind, const std::string& name, const std::string& parent, float height,
                   const std::string& extra = "") {
    // The height goes into the vertices themselves, not into a node position, so a child square's
    // height does not add to its parent's.
    const std::string z = std::to_string(height);
    // The two faces split the square along the diagonal from (0,0) to (1,1): face 0 covers x > y,
    // face 1 covers y > x. Both wind counter-clockwise seen from above, which gives the +z normal.
    // The last number of a face row is its surface material, 1 and 4 here. `extra` lands before
    // endnode, so it must consist of whole lines.
    return "node " + kind + " " + name + "\n  parent " + parent + "\n  verts 4\n    0 0 " + z + "\n    1 0 " + z +
           "\n    1 1 " + z + "\n    0 1 " + z + "\n  faces 2\n    0 1 2 1 0 0 0 1\n    0 2 3 1 0 0 0 4\n" + extra +
           "endnode\n";
}

// x = 0.5 and y = 0.25 lie inside face 0 and off the diagonal, so the face that is hit is never in
// doubt.
const Vector kDown{0.5f, 0.25f, 10.0f};
const Vector kBelow{0.5f, 0.25f, -10.0f};

TEST_F(HitTests, TheNearerOfTwoMeshesIsReportedWhicheverComesFirst) {
    const struct {
        const char* model;
        float first, second;
    } cases[] = {{"h_near1", 2.0f, 1.0f}, {"h_near2", 1.0f, 2.0f}};
    for (const auto& c : cases) {
        // The names follow the heights, not the order in the text, so "high" is the right answer
        // in both cases: with heights 1 and 2 the first node is "low" and the second "high".
        const std::string first = c.first > c.second ? "high" : "low";
        const std::string second = c.first > c.second ? "low" : "high";
        Gob* object = MakeObject(c.model, Square("trimesh", first, c.model, c.first) +
                                              Square("trimesh", second, c.model, c.second));
        ASSERT_NE(object, nullptr);
        // The second argument is the mask of walk surfaces that may be hit; the third selects box
        // mode, which is off here.
        CHitInfo info(0, kAllWalkSurfaces, 0);
        Vector hit;
        EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), object) << c.model;
        EXPECT_NEAR(hit.z, 2.0f, 1e-5f) << c.model;
        EXPECT_NEAR(info.hitPoint.z, 2.0f, 1e-5f);
        // The upper square is expected here too, not the crossing of the lower one at z = 1.
        EXPECT_NEAR(info.secondHitPoint.z, 2.0f, 1e-5f);
        EXPECT_STREQ(info.hitPartName, "high");
        // Upwards only back faces are crossed.
        EXPECT_EQ(object->HitTest(kBelow, kDown, &hit, &info), nullptr);
    }
}

TEST_F(HitTests, ObjectsOutsideTheSegmentsReachAndHiddenPartsAreNotHit) {
    Gob* object = MakeObject("h_hide", Square("trimesh", "top", "h_hide", 2.0f) +
                                           Square("trimesh", "under", "top", -1.0f) +
                                           Square("trimesh", "floor", "h_hide", 0.0f));
    ASSERT_NE(object, nullptr);
    CHitInfo info(0, kAllWalkSurfaces, 0);
    Vector hit;
    // At x = y = 5 the segment passes well outside the squares, which span 0 to 1.
    EXPECT_EQ(object->HitTest({5.0f, 5.0f, 10.0f}, {5.0f, 5.0f, -10.0f}, &hit, &info), nullptr);
    ASSERT_TRUE(object->ShowPart("top", false));
    EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), object);
    EXPECT_NEAR(hit.z, 0.0f, 1e-5f);  // neither the hidden part nor its child
    EXPECT_STREQ(info.hitPartName, "floor");
    // The bounding sphere rejects before any part is visited.
    object->sphereRadius = 0.01f;
    // The same segment hit the floor just before, so the shrunken radius alone accounts for the
    // miss.
    EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), nullptr);
}

TEST_F(HitTests, BoxModeReportsTheFaceAxisAndObeysTheStartInsideSwitch) {
    Gob* object = MakeObject("h_box", Square("trimesh", "lid", "h_box", 1.0f) + Square("trimesh", "base", "lid", -1.0f));
    ASSERT_NE(object, nullptr);
    Part* lid = object->FindPart("lid");
    ASSERT_NE(lid, nullptr);
    auto* mesh = MdlNode::AsTriMesh(lid->node);
    // The loaded square is flat, so its bounds are replaced by a unit cube that has sides to hit
    // as well as a top.
    mesh->bmin = {0.0f, 0.0f, 0.0f};
    mesh->bmax = {1.0f, 1.0f, 1.0f};
    // The child's box is moved far from the test segments, which leaves the lid's box as the one
    // they can meet.
    MdlNode::AsTriMesh(object->FindPart("base")->node)->bmin = {50.0f, 50.0f, 50.0f};
    MdlNode::AsTriMesh(object->FindPart("base")->node)->bmax = {51.0f, 51.0f, 51.0f};
    // The bounds were changed by hand, so the sphere is made large enough not to reject a segment
    // before the box is tried.
    object->sphereRadius = 100.0f;
    CHitInfo info(0, kAllWalkSurfaces, 1);
    Vector hit;
    const struct {
        Vector start, end;
        // Matters when the segment starts inside the box: 0 reports a hit with a zero normal at
        // the segment's end point, as in the fourth row, and 1 reports no hit. A start outside
        // hits with either value.
        int startInside;
        bool hits;
        Vector normal, point;
    } cases[] = {
        {{0.5f, 0.5f, 5.0f}, {0.5f, 0.5f, -5.0f}, 0, true, {0, 0, 1}, {0.5f, 0.5f, 1.0f}},
        {{-5.0f, 0.5f, 0.5f}, {5.0f, 0.5f, 0.5f}, 0, true, {-1, 0, 0}, {0.0f, 0.5f, 0.5f}},
        {{0.5f, 5.0f, 0.5f}, {0.5f, -5.0f, 0.5f}, 1, true, {0, 1, 0}, {0.5f, 1.0f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 5.0f}, 0, true, {0, 0, 0}, {0.5f, 0.5f, 5.0f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 5.0f}, 1, false, {}, {}},
        {{1.3f, 0.5f, 5.0f}, {1.3f, 0.5f, -5.0f}, 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        info.startInside = c.startInside;
        // Cleared so that a point left by the previous row cannot pass for this row's result.
        hit = {};
        EXPECT_EQ(object->HitTest(c.start, c.end, &hit, &info) != nullptr, c.hits) << c.start.x << " " << c.start.z;
        if (!c.hits) continue;
        EXPECT_NEAR(info.hitNormal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(info.hitNormal.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(info.hitNormal.z, c.normal.z, 1e-5f);
        EXPECT_NEAR(hit.x, c.point.x, 1e-5f);
        EXPECT_NEAR(hit.y, c.point.y, 1e-5f);
        EXPECT_NEAR(hit.z, c.point.z, 1e-5f);
    }
    info.startInside = 0;
    // The box grows by 0.5 on each side, so x = 1.3, a miss in the last row above, now lies within
    // 1.5, and the top is met at 1 + 0.5 = 1.5.
    HitCheckBoxExpansion = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(object->HitTest({1.3f, 0.5f, 5.0f}, {1.3f, 0.5f, -5.0f}, &hit, &info), object);
    EXPECT_NEAR(hit.z, 1.5f, 1e-5f);
}

TEST_F(HitTests, DoorsAndFaintObjectsFollowTheThreshold) {
    PutModel("h_door", scenetest::ModelText("h_door", Square("trimesh", "leaf", "h_door", 0.0f), "",
                                            "classification door\n"));
    Gob* door = VeyObjectCreate("h_door", nullptr, nullptr);
    Gob* ghost = MakeObject("h_ghost", Square("trimesh", "veil", "h_ghost", 0.0f));
    ASSERT_NE(door, nullptr);
    ASSERT_NE(ghost, nullptr);
    // An alpha of 0.2 is below the normal threshold of 0.25. HitTest still reports the ghost,
    // while HitTestPart skips it.
    ghost->colorShift[3] = 0.2f;
    CHitInfo info(0, kAllWalkSurfaces, 0);
    EXPECT_EQ(door->HitTest(kDown, kBelow, nullptr, &info), door);
    EXPECT_EQ(door->HitTestPart(door->rootPart, kDown, kBelow, nullptr, &info), door);
    EXPECT_EQ(ghost->HitTest(kDown, kBelow, nullptr, &info), ghost);
    EXPECT_EQ(ghost->HitTestPart(ghost->rootPart, kDown, kBelow, nullptr, &info), nullptr);
    FaintObjectThreshold = 1.0f;  // the door dialog is open
    EXPECT_EQ(door->HitTest(kDown, kBelow, nullptr, &info), nullptr);
    EXPECT_EQ(door->HitTestPart(door->rootPart, kDown, kBelow, nullptr, &info), nullptr);
    // With the switch off the threshold is ignored, so both objects are hit again although it
    // still stands at 1.
    info.skipFaint = 0;
    EXPECT_EQ(door->HitTest(kDown, kBelow, nullptr, &info), door);
    EXPECT_EQ(ghost->HitTestPart(ghost->rootPart, kDown, kBelow, nullptr, &info), ghost);
    // A null part gives no hit, even though the ghost itself was hit by the same segment a line
    // earlier.
    EXPECT_EQ(ghost->HitTestPart(nullptr, kDown, kBelow, nullptr, &info), nullptr);
}

TEST_F(HitTests, WalkMeshFacesOutsideTheSurfaceMaskArePassedThrough) {
    // A root box with two leaves. The last number is the face index: -1 for the root, then face 0
    // on the left and face 1 on the right.
    const std::string tree = "  aabb 0 0 0 1 1 0 -1\n    0 0 0 1 1 0 0\n    0 0 0 1 1 0 1\n";
    Gob* object = MakeObject("h_walk", Square("aabb", "walk", "h_walk", 0.0f, tree));
    ASSERT_NE(object, nullptr);
    CHitInfo info(0, kAllWalkSurfaces, 0);
    Vector hit;
    const Vector second{0.25f, 0.5f, 10.0f};  // above face 1
    const Vector secondBelow{0.25f, 0.5f, -10.0f};
    EXPECT_EQ(object->HitTest(second, secondBelow, &hit, &info), object);
    EXPECT_EQ(info.faceNumber, 1);
    EXPECT_EQ(info.hitSurfaceBit, 1 << 4);
    EXPECT_NEAR(info.hitNormal.z, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-5f);
    // Face 1 has material 4, so clearing bit 4 lets the segment through it, while face 0 with
    // material 1 can still be hit.
    info.Set(0, kAllWalkSurfaces & ~(1 << 4), 0);
    EXPECT_EQ(object->HitTest(second, secondBelow, &hit, &info), nullptr);
    EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), object);
    EXPECT_EQ(info.faceNumber, 0);
    // The material number wraps at 32: 33 becomes bit 1, which is 2, and -1 becomes bit 31.
    EXPECT_EQ(SurfaceBit(33), 2);
    EXPECT_EQ(SurfaceBit(-1), static_cast<int>(1u << 31));
    // Leaves naming faces the node lacks are not hit.
    MdlNodeAABB* walk = MdlNode::AsAABB(object->FindPart("walk")->node);
    // The node has two faces, so index 7 names none. The left leaf is the one under kDown.
    walk->aabbTree->left->faceIndex = 7;
    info.Set(0, kAllWalkSurfaces, 0);
    EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), nullptr);
    // A very deep tree is walked without exhausting the stack.
    AABB* leaf = walk->aabbTree->right;
    // The leaf is detached before the old tree is deleted, because the chain built below goes on
    // using it.
    walk->aabbTree->right = nullptr;
    AABB* chain = leaf;
    for (int depth = 0; depth < 200000; ++depth) {
        auto* box = new AABB;
        box->bmax = {1.0f, 1.0f, 0.0f};
        // Each new box takes the chain so far as its left child, so the one leaf ends up under
        // 200000 boxes.
        box->left = chain;
        chain = box;
    }
    AABB::DeleteTree(walk->aabbTree);
    // The node's tree now is the chain, whose leaf still names face 1, hence the segment above
    // that face.
    walk->aabbTree = chain;
    EXPECT_EQ(object->HitTest(second, secondBelow, &hit, &info), object);
    EXPECT_EQ(info.faceNumber, 1);
}

// Animated meshes keep their current positions in buffers that need a GL view.
using GlHitTests = scenetest::GlSceneTest;

TEST_F(GlHitTests, AnimatedMeshesAreTestedAtTheirCurrentPositions) {
    Gob* object = Make("h_flag", Square("animmesh", "flag", "h_flag", 0.0f, "  sampleperiod 0.5\n"));
    ASSERT_NE(object, nullptr);
    auto* part = object->FindPart("flag")->AsTriMesh();
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->AsAnimMesh(), nullptr);
    ASSERT_NE(part->vertexPrimitive, nullptr);
    VertexPrimitiveAnim* primitive = part->vertexPrimitive->AsAnim();
    ASSERT_NE(primitive, nullptr);
    auto* positions = static_cast<float*>(veyBufferLock(primitive->positionBuffer, 0, 0, 0));
    ASSERT_NE(positions, nullptr);
    // Positions are three floats per vertex, so v * 3 + 2 is the z of vertex v. The node's own
    // vertices stay at 0, which tells the two sources apart.
    for (int v = 0; v < 4; ++v) positions[v * 3 + 2] = 3.0f;
    veyBufferUnlock(primitive->positionBuffer);
    // The vertices were raised after loading, so the sphere is widened to keep it from rejecting
    // the segment.
    object->sphereRadius = 100.0f;
    CHitInfo info(0, kAllWalkSurfaces, 0);
    Vector hit;
    EXPECT_EQ(object->HitTest(kDown, kBelow, &hit, &info), object);
    EXPECT_NEAR(hit.z, 3.0f, 1e-5f);
}

}  // namespace
