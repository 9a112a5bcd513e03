// The rubber band between two points: its footprint along the rotated x axis,
// its top raised in steps of 2 until each edge clears a real scene, and a cap
// on the raises over geometry that hits at every height.
#include <gtest/gtest.h>

#include <memory>

#include "areaview/areaoverlays.h"
#include "overlayrecorder.h"
#include "support/groundscene.h"
#include "support/headlessview.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

using overlaytest::Draws;

class RubberBand : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        if (HasFatalFailure()) return;
        view_ = std::make_unique<krtest::HeadlessView>();
        ASSERT_TRUE(view_->Ready());
        overlay::ResetBuffersForTesting();
        overlay::SetDrawObserver(&overlaytest::Record);
        Draws().clear();
        WriteModel("rb_tile", krtest::GroundTileModelText("rb_tile"));
        // A crate 4 high on a 2 x 2 base, and a column far higher than any band.
        WriteModel("rb_crate", krtest::PlacedModelText("rb_crate", krtest::BoxMeshNode("rb_crate_box", "rb_crate",
                                                                                         {-1, -1, 0}, {1, 1, 4})));
        WriteModel("rb_column", krtest::PlacedModelText("rb_column", krtest::BoxMeshNode("rb_column_box", "rb_column",
                                                                                           {-1, -1, 0}, {1, 1, 10000})));
    }
    void TearDown() override {
        overlay::SetDrawObserver(nullptr);
        krtest::PlacedObjectTest::TearDown();
        view_.reset();
    }

    // The height of the band's top: the last corner of its line loop.
    static float TopHeight() { return Draws().at(0).vertices.at(7).z; }

    std::unique_ptr<krtest::HeadlessView> view_;
};

TEST_F(RubberBand, FootprintFollowsTheAngleAndTheLoopOrderIsFixed) {
    krtest::GroundScene ground("rb_tile", 3, 3);
    CHitInfo query(0, kAllWalkSurfaces, 0);
    DrawRubberBandBox({0, 0, 1}, {10, 0, 2}, 45, ground.Get(), &query);
    ASSERT_EQ(Draws().size(), 2u);
    const float h = 5;  // end height + 3, nothing in the way
    const std::vector<Vector> loop = {{0, 0, 0}, {5, 5, 0}, {5, 5, h}, {10, 0, h},
                                      {10, 0, 0}, {5, -5, 0}, {5, -5, h}, {0, 0, h}};
    const std::vector<Vector> segments = {{0, 0, h}, {5, 5, h}, {5, 5, 0}, {10, 0, 0},
                                          {0, 0, 0}, {5, -5, 0}, {5, -5, h}, {10, 0, h}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(Draws()[0].vertices[i].x, loop[i].x, 1e-4f) << i;
        EXPECT_NEAR(Draws()[0].vertices[i].y, loop[i].y, 1e-4f) << i;
        EXPECT_NEAR(Draws()[0].vertices[i].z, loop[i].z, 1e-4f) << i;
        EXPECT_NEAR(Draws()[1].vertices[i].x, segments[i].x, 1e-4f) << i;
        EXPECT_NEAR(Draws()[1].vertices[i].y, segments[i].y, 1e-4f) << i;
        EXPECT_NEAR(Draws()[1].vertices[i].z, segments[i].z, 1e-4f) << i;
    }
    EXPECT_EQ(Draws()[0].primitive, overlay::kLineLoop);
    EXPECT_EQ(Draws()[1].primitive, overlay::kLines);
    EXPECT_EQ(Draws()[0].vertices[0].g, 255);
    EXPECT_EQ(Draws()[0].vertices[0].r, 0);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 2.0f);
}

TEST_F(RubberBand, TopRisesInStepsOfTwoUntilTheEdgesClearAnObject) {
    struct Case {
        const char* what;
        Vector crate;
        float endZ;
        float top;
    };
    const Case cases[] = {
        {"nothing in the way", {25, 25, 0}, 0, 3},
        {"crate under the first edge", {15, 12, 0}, 0, 5},     // 3 hits, 5 clears the top at 4
        {"crate under the last edge", {18, 15, 0}, 0, 5},
        {"crate standing higher", {15, 18, 1.5f}, 0, 7},       // top at 5.5: 3 and 5 hit
        {"end already above it", {15, 12, 0}, 2, 5},
    };
    for (const Case& c : cases) {
        krtest::GroundScene ground("rb_tile", 3, 3);
        Gob* crate = ground.AddObject("rb_crate", c.crate);
        ASSERT_NE(crate, nullptr);
        CHitInfo query(0, kAllWalkSurfaces, 0);
        Draws().clear();
        DrawRubberBandBox({12, 12, 0}, {18, 18, c.endZ}, 0, ground.Get(), &query);
        ASSERT_EQ(Draws().size(), 2u) << c.what;
        EXPECT_FLOAT_EQ(TopHeight(), c.top) << c.what;
        EXPECT_FLOAT_EQ(Draws()[0].vertices[0].z, 0.0f) << c.what;
        delete crate;
    }
}

TEST_F(RubberBand, GeometryHittingAtEveryHeightStopsAtTheCap) {
    krtest::GroundScene ground("rb_tile", 3, 3);
    Gob* column = ground.AddObject("rb_column", {15, 12, 0});
    ASSERT_NE(column, nullptr);
    CHitInfo query(0, kAllWalkSurfaces, 0);
    DrawRubberBandBox({12, 12, 0}, {18, 18, 0}, 0, ground.Get(), &query);
    ASSERT_EQ(Draws().size(), 2u);
    // Only the first edge crosses the column: it is raised the most times allowed.
    EXPECT_FLOAT_EQ(TopHeight(), 3.0f + 2.0f * kRubberBandMaxRaises);
    delete column;
}

// A scene in which every segment hits.
class AlwaysHitScene : public Scene {
public:
    AlwaysHitScene() : Scene("alwayshit") {}
    int HitTest(const float*, const float* end, Vector* hit, CHitInfo*) override {
        ++calls;
        if (hit != nullptr) *hit = {end[0], end[1], end[2]};
        return 1;
    }
    int calls = 0;
};

TEST_F(RubberBand, EveryEdgeIsCappedOverASceneThatAlwaysHits) {
    AlwaysHitScene scene;
    CHitInfo query(0, kAllWalkSurfaces, 0);
    DrawRubberBandBox({0, 0, 0}, {4, 4, 1}, 30, &scene, &query);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(scene.calls, 4 * kRubberBandMaxRaises);
    EXPECT_FLOAT_EQ(TopHeight(), 4.0f + 2.0f * 4 * kRubberBandMaxRaises);
}

TEST_F(RubberBand, WithoutSceneOrSpanTheBoxStillDraws) {
    DrawRubberBandBox({3, 4, 0}, {3, 4, 0}, 0, nullptr, nullptr);  // a vertical line
    ASSERT_EQ(Draws().size(), 2u);
    for (const overlay::Vertex& v : Draws()[0].vertices) {
        EXPECT_FLOAT_EQ(v.x, 3);
        EXPECT_FLOAT_EQ(v.y, 4);
    }
    EXPECT_FLOAT_EQ(TopHeight(), 3.0f);
}

}  // namespace
