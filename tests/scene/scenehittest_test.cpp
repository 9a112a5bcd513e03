// The scene's segment test: walk meshes and static parts filed in the BSP,
// then the scene's objects up to the static hit, with the query's skips and
// exclusions, the console switches and the caller-owned hit record.
#include <gtest/gtest.h>

#include <string>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/scene/bsp.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/nodedata.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// A square of side 2h centred on the node's origin in the plane z = height, facing +z,
// its two faces of surface `surface`, with a walk-mesh tree for the aabb kind.
std::string Square(const std::string& kind, const std::string& name, const std::string& parent, float half,
                   float height, int surface = 1) {
    const std::string h = std::to_string(half);
    const std::string m = std::to_string(-half);
    const std::string z = std::to_string(height);
    const std::string s = std::to_string(surface);
    // The corners run anticlockwise seen from above, and the faces 0 1 2 and 0 2 3 keep that
    // winding, which makes both face +z. The last number of each face line is its surface.
    std::string text = "node " + kind + " " + name + "\n  parent " + parent + "\n  verts 4\n    " + m + " " + m +
                       " " + z + "\n    " + h + " " + m + " " + z + "\n    " + h + " " + h + " " + z + "\n    " + m +
                       " " + h + " " + z + "\n  faces 2\n    0 1 2 1 0 0 0 " + s + "\n    0 2 3 1 0 0 0 " + s + "\n";
    // A small tree: an inner node marked -1 with two leaves for faces 0 and 1. All three use the
    // whole square's box, which is larger than a single triangle needs but is sure to contain it.
    if (kind == "aabb") {
        const std::string box = m + " " + m + " " + z + " " + h + " " + h + " " + z;
        text += "  aabb " + box + " -1\n    " + box + " 0\n    " + box + " 1\n";
    }
    return text + "endnode\n";
}

class SceneHitTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene_ = Scene::Create("hitscene");
        TileSize = 10.0f;
        // Two by two cells of 10 from the origin.
        scene_->bspRoot = BuildAreaBSP({0, 0, -30}, {20, 20, 50}, 2, 2);
        // The nodes of the bare tree get their contents here, which must happen before
        // AddStaticPart files anything in them.
        BSPVisitAll(scene_->bspRoot, Scene::CreateNodeContents, nullptr);
        // Half a side of 5 makes the floor fill one 10-unit cell exactly. Surface 3 is what the
        // surface bit and mask checks rely on.
        walkModel_ = LoadModel("sh_floor", Square("aabb", "sh_floorwalk", "sh_floor", 5.0f, 0.0f, 3));
        ASSERT_NE(walkModel_, nullptr);
        walkNode_ = MdlNode::FindByName(walkModel_->root, "sh_floorwalk");
        ASSERT_NE(walkNode_, nullptr);
    }
    // The console switches outlive a test, so both go back to their defaults of 1 and 0 whatever
    // the test left.
    void TearDown() override {
        delete scene_;
        VeyConsoleExecute("hitcheck_static_bsp_parts 1");
        VeyConsoleExecute("hitcheck_static_trimesh_parts 0");
        SceneTest::TearDown();
    }

    // A walk mesh of the floor model at the centre of a cell, filed as a tile part is.
    void AddFloor(float x, float y, float z) {
        // Each floor is a new part on the shared node and model. The scene takes the part over
        // once it is added, so it isn't deleted here.
        auto* walk = new PartAABB(walkNode_, nullptr);
        walk->position = {x, y, z};
        ASSERT_TRUE(scene_->AddStaticPart(walk, walkModel_));
    }
    // A one-unit square object at a height above (5, 5), in the scene.
    Gob* AddBlock(const std::string& name, float height, const std::string& header = "") {
        // The square lies at height 0 in the model, so the object's z is exactly the height at
        // which a segment meets it. The header carries the classification, when there is one.
        PutModel(name, scenetest::ModelText(name, Square("trimesh", name + "top", name, 0.5f, 0.0f), "", header));
        Gob* object = VeyObjectCreate(name.c_str(), nullptr, nullptr);
        if (object == nullptr) return nullptr;
        object->SetPosition({5.0f, 5.0f, height});
        object->AddToScene(scene_);
        return object;
    }
    // By default the segment drops through (5, 5) from z 10 to z -10, so the highest thing there
    // is met first. Both hit and info may be null; the result is 0 for nothing, 1 for a static
    // part and 2 for an object.
    int Test(CHitInfo* info, Vector* hit = nullptr, Vector start = {5.0f, 5.0f, 10.0f},
             Vector end = {5.0f, 5.0f, -10.0f}) {
        const float s[3] = {start.x, start.y, start.z};
        const float e[3] = {end.x, end.y, end.z};
        return scene_->HitTest(s, e, hit, info);
    }

    Scene* scene_ = nullptr;
    // The model and node are shared by every floor that AddFloor files.
    Model* walkModel_ = nullptr;
    MdlNode* walkNode_ = nullptr;
};

TEST_F(SceneHitTest, TheNearerOfWalkMeshAndObjectWinsAndTheStaticHitKeepsATie) {
    AddFloor(5.0f, 5.0f, 0.0f);
    Gob* block = AddBlock("sh_block", 2.0f);
    ASSERT_NE(block, nullptr);
    // From z 10 the floor is 10 units away. The block is 8 away at height 2 and wins, 12 away at
    // -2 and loses, and at height 0 the tie goes to the floor.
    const struct {
        float blockHeight;
        int mode;
        int kind;
        float z;
        bool objectHit;
    } cases[] = {
        {2.0f, 0, 2, 2.0f, true},    // in front of the floor
        {-2.0f, 0, 1, 0.0f, false},  // beyond it
        {0.0f, 0, 1, 0.0f, false},   // at the same height
        {2.0f, 1, 1, 0.0f, false},   // mode 1 tests no object
    };
    for (const auto& c : cases) {
        block->SetPosition({5.0f, 5.0f, c.blockHeight});
        // Each case needs a fresh record, because HitTest doesn't reset the one it is given.
        CHitInfo info(c.mode, kAllWalkSurfaces, 0);
        // Starting from 99 makes the height check fail if the hit point is never written.
        Vector hit{99.0f, 99.0f, 99.0f};
        EXPECT_EQ(Test(&info, &hit), c.kind) << c.blockHeight << " mode " << c.mode;
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_NEAR(hit.z, c.z, 1e-4f) << c.blockHeight;
        EXPECT_NEAR(info.hitPoint.z, c.z, 1e-4f);
        EXPECT_EQ(info.hitObject.Get() != nullptr, c.objectHit) << c.blockHeight;
        if (c.kind == 1) {
            // The surface is reported as a bit, not as a number: surface 3 becomes 8.
            EXPECT_EQ(info.hitSurfaceBit, 1 << 3);
            EXPECT_EQ(info.faceNumber >= 0, true);
        }
    }
}

TEST_F(SceneHitTest, SkippedAndExcludedObjectsAreNeverTheHitObject) {
    AddFloor(5.0f, 5.0f, 0.0f);
    // Going down from z 10, the segment meets the person at 5, the effect at 4, the plain block at
    // 3 and the floor at 0. The effect is never expected, although it lies above the plain block,
    // because objects classified as effects are skipped without being asked for.
    Gob* plain = AddBlock("sh_plain", 3.0f);
    Gob* effect = AddBlock("sh_effect", 4.0f, "classification effect\n");
    Gob* person = AddBlock("sh_person", 5.0f, "classification character\n");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(person, nullptr);
    const struct {
        const char* what;
        bool skipCharacters;
        bool excludePlain;
        float plainAlpha;
        Gob* expected;
    } cases[] = {
        {"characters are tested by default", false, false, 1.0f, person},
        {"characters skipped on request", true, false, 1.0f, plain},
        {"excluded object", true, true, 1.0f, nullptr},
        {"alpha 0", true, false, 0.0f, nullptr},
    };
    for (const auto& c : cases) {
        CHitInfo info(0, kAllWalkSurfaces, 0);
        info.skipCharacters = c.skipCharacters ? 1 : 0;
        if (c.excludePlain) info.excluded.Add(plain);
        // The block is reused by all cases, so its alpha is set every time, not only in the case
        // that needs 0.
        plain->colorShift[3] = c.plainAlpha;
        Vector hit;
        // When no object is left to hit, the answer isn't a miss but the floor, kind 1.
        EXPECT_EQ(Test(&info, &hit), c.expected != nullptr ? 2 : 1) << c.what;
        EXPECT_EQ(info.hitObject.Get(), static_cast<CVeyObject*>(c.expected)) << c.what;
        if (c.expected == nullptr) {
            EXPECT_NEAR(hit.z, 0.0f, 1e-4f) << c.what;
        }
    }
}

TEST_F(SceneHitTest, TheNearerOfTwoObjectsWinsWhateverTheirOrder) {
    Gob* low = AddBlock("sh_low", 1.0f);
    Gob* high = AddBlock("sh_high", 2.0f);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // The first pass tests the objects as they were added, the second with the low one moved to
    // the front. The high block is 8 units from the start and the low one 9, so the answer must
    // not change.
    for (int order = 0; order < 2; ++order) {
        if (order == 1) scene_->MoveObjectToFront(low);
        CHitInfo info(0, kAllWalkSurfaces, 0);
        Vector hit;
        EXPECT_EQ(Test(&info, &hit), 2);
        EXPECT_EQ(info.hitObject.Get(), static_cast<CVeyObject*>(high)) << order;
        EXPECT_NEAR(hit.z, 2.0f, 1e-4f);
    }
}

TEST_F(SceneHitTest, TheConsoleSwitchesChooseWhichStaticPartsStopASegment) {
    // A static mesh (a visible tile mesh) in the cell at (15, 5), a walk mesh in (5, 15).
    Model* slab = LoadModel("sh_slab", Square("trimesh", "sh_slabtop", "sh_slab", 5.0f, 0.0f));
    ASSERT_NE(slab, nullptr);
    auto* mesh = new PartTriMesh(MdlNode::FindByName(slab->root, "sh_slabtop"), nullptr);
    // The part is built by hand, so its world bounds must be filled in by hand too: 5 units either
    // side of (15, 5), and flat at z 1.
    mesh->position = {15.0f, 5.0f, 1.0f};
    mesh->worldBoundsMin = {10.0f, 0.0f, 1.0f};
    mesh->worldBoundsMax = {20.0f, 10.0f, 1.0f};
    ASSERT_TRUE(scene_->AddStaticPart(mesh, slab));
    AddFloor(5.0f, 15.0f, 0.0f);
    // The last two columns are the expected results of a segment over the mesh and one over the
    // walk mesh. Each switch governs one kind of part and must leave the other alone.
    const struct {
        const char* bspParts;
        const char* trimeshParts;
        int overMesh;
        int overWalk;
    } cases[] = {
        {"1", "0", 0, 1},  // the default: only walk meshes
        {"1", "1", 1, 1},
        {"0", "1", 1, 0},
        {"0", "0", 0, 0},
    };
    for (const auto& c : cases) {
        VeyConsoleExecute((std::string("hitcheck_static_bsp_parts ") + c.bspParts).c_str());
        VeyConsoleExecute((std::string("hitcheck_static_trimesh_parts ") + c.trimeshParts).c_str());
        // Mode 1 leaves objects out, so the result depends on the static parts alone.
        CHitInfo info(1, kAllWalkSurfaces, 0);
        Vector hit;
        EXPECT_EQ(Test(&info, &hit, {15.0f, 5.0f, 10.0f}, {15.0f, 5.0f, -10.0f}), c.overMesh)
            << c.bspParts << c.trimeshParts;
        if (c.overMesh != 0) {
            EXPECT_NEAR(hit.z, 1.0f, 1e-4f);
        }
        // Without this the second query could return the first one's result: with "0" and "1" the
        // mesh gives 1, and the miss over the walk mesh would then report 1 again instead of 0.
        info.Reset();
        EXPECT_EQ(Test(&info, &hit, {5.0f, 15.0f, 10.0f}, {5.0f, 15.0f, -10.0f}), c.overWalk)
            << c.bspParts << c.trimeshParts;
    }
}

TEST_F(SceneHitTest, TheNearerCellIsReportedAndSurfaceMasksPassFacesThrough) {
    // Floors in two cells, the far one lower; a slanted segment would meet both.
    AddFloor(5.0f, 5.0f, 0.0f);
    AddFloor(15.0f, 5.0f, -2.0f);
    CHitInfo info(1, kAllWalkSurfaces, 0);
    Vector hit;
    // The segment falls 4 units over 16, so it crosses z 0 at x 6 and would cross z -2 at x 14.
    // Both points lie on a floor, and the first one must be reported.
    EXPECT_EQ(Test(&info, &hit, {2.0f, 5.0f, 1.0f}, {18.0f, 5.0f, -3.0f}), 1);
    EXPECT_NEAR(hit.x, 6.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    info.Reset();
    // A straight drop over the far cell shows that its floor can be hit, so the slanted result
    // came from order and not from a missing floor.
    EXPECT_EQ(Test(&info, &hit, {15.0f, 5.0f, 10.0f}, {15.0f, 5.0f, -10.0f}), 1);
    EXPECT_NEAR(hit.z, -2.0f, 1e-3f);
    // The floors' surface 3 masked out: nothing stops the segment.
    info.Set(1, kAllWalkSurfaces & ~(1 << 3), 0);
    // The same segment meets the floor under the full mask. A result of 0 also shows that Set
    // cleared the kind 1 left by the previous hit.
    EXPECT_EQ(Test(&info, &hit), 0);
}

TEST_F(SceneHitTest, AGivenRecordIsNotResetButAMissingOneIsTheSharedRecord) {
    AddFloor(5.0f, 5.0f, 0.0f);
    CHitInfo info(0, kAllWalkSurfaces, 0);
    // Passing no hit vector is allowed; the result then lives only in the record.
    EXPECT_EQ(Test(&info), 1);
    // A miss with the same record keeps the old kind: the caller resets it.
    EXPECT_EQ(Test(&info, nullptr, {50.0f, 50.0f, 10.0f}, {50.0f, 50.0f, -10.0f}), 1);
    info.Reset();
    EXPECT_EQ(Test(&info, nullptr, {50.0f, 50.0f, 10.0f}, {50.0f, 50.0f, -10.0f}), 0);

    // A stale kind is planted in the shared record. If HitTest didn't reset that record when none
    // is given, the miss at (50, 50), outside the 20 by 20 area, would return 2.
    SharedHitInfo.kind = 2;
    EXPECT_EQ(Test(nullptr, nullptr, {50.0f, 50.0f, 10.0f}, {50.0f, 50.0f, -10.0f}), 0);
    Vector hit;
    EXPECT_EQ(Test(nullptr, &hit), 1);
    EXPECT_EQ(SharedHitInfo.kind, 1);
    EXPECT_NEAR(SharedHitInfo.hitPoint.z, 0.0f, 1e-4f);
    // The shared record is global, so it is left empty for whichever test runs next.
    SharedHitInfo.Reset();
    EXPECT_EQ(StaticHitInfo, nullptr) << "the static query is set only during the walk";
}

TEST_F(SceneHitTest, ASceneWithoutTileGridTestsOnlyItsObjects) {
    // This scene never gets a tree, unlike the fixture's, and Test() only queries scene_, so the
    // segment is passed to HitTest directly.
    Scene* plain = Scene::Create("hitplain");
    PutModel("sh_lone", scenetest::ModelText("sh_lone", Square("trimesh", "sh_lonetop", "sh_lone", 0.5f, 0.0f)));
    Gob* lone = VeyObjectCreate("sh_lone", nullptr, nullptr);
    ASSERT_NE(lone, nullptr);
    lone->SetPosition({5.0f, 5.0f, 1.0f});
    lone->AddToScene(plain);
    CHitInfo info(0, kAllWalkSurfaces, 0);
    const float s[3] = {5.0f, 5.0f, 10.0f};
    const float e[3] = {5.0f, 5.0f, -10.0f};
    Vector hit;
    EXPECT_EQ(plain->HitTest(s, e, &hit, &info), 2);
    EXPECT_NEAR(hit.z, 1.0f, 1e-4f);
    // With objects left out and no static parts to search, nothing remains to be hit. Set must
    // also have dropped the object found by the first query, as the null check below shows.
    info.Set(1, kAllWalkSurfaces, 0);
    EXPECT_EQ(plain->HitTest(s, e, &hit, &info), 0);
    EXPECT_EQ(info.hitObject.Get(), nullptr);
    // The fixture deletes only scene_, so the test has to delete its own scene.
    delete plain;
}

}  // namespace
